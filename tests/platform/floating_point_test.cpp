// The floating-point control of the native platform: whether it can trap,
// arming the traps, and where the processor cannot trap, the flags that
// tell instead.
#include <gtest/gtest.h>

#include <cfenv>
#include <csignal>
#include <vector>

#include "platform/native_system.h"
#include "tests/support/floating_point_traps.h"

namespace {

volatile double huge = 1e308;
volatile double zero = 0.0;
volatile double sink = 0.0;

constexpr int armed = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

#if defined(__x86_64__) || defined(__i386__)
// Every x86 processor traps; asking arms nothing and leaves armed traps armed.
TEST(FloatingPointControl, AnX86ProcessorCanTrapAndAskingChangesNothing) {
    platform::NativeSystem system;
    EXPECT_TRUE(system.canTrapFloatingPoint());
    EXPECT_EQ(support::enabledTraps(), 0);
    ASSERT_TRUE(support::enableTraps(FE_DIVBYZERO));
    const bool canTrap = system.canTrapFloatingPoint();
    const int stillArmed = support::enabledTraps();
    support::disableTraps(FE_DIVBYZERO);
    EXPECT_TRUE(canTrap);
    EXPECT_EQ(stillArmed, FE_DIVBYZERO);
}
#endif

// Where the processor can trap, the traps are armed; where it cannot, none
// is, and the flags are cleared for reading.
TEST(FloatingPointControl, ArmsTheTrapsWhereTheProcessorCanAndClearsTheFlagsElsewhere) {
    platform::NativeSystem system;
    const bool canTrap = system.canTrapFloatingPoint();
    EXPECT_EQ(canTrap, support::processorTraps());
    std::fesetround(FE_UPWARD);
    sink = huge * 10.0;  // a flag raised before
    const bool ready = canTrap ? system.armFloatingPointTraps([](platform::FloatingPointException) {})
                               : system.clearFloatingPointFlags();
    const int trapping = support::enabledTraps();
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    support::disableTraps(FE_ALL_EXCEPT);
    std::signal(SIGFPE, SIG_DFL);
    EXPECT_TRUE(ready);
    EXPECT_EQ(trapping, canTrap ? armed : 0);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

// The flags read the same wherever the processor traps or not.
TEST(FloatingPointControl, ClearingTheFlagsLeavesNoneRaisedAndRoundsToNearest) {
    platform::NativeSystem system;
    std::fesetround(FE_DOWNWARD);
    sink = zero / zero;
    EXPECT_TRUE(system.clearFloatingPointFlags());
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(FloatingPointControl, ReadsTheRaisedFlagInTheOrderTheExceptionsTrap) {
    using platform::FloatingPointException;
    struct Case {
        const char* name;
        void (*operations)();
        bool raised;
        FloatingPointException exception;
    };
    const std::vector<Case> cases = {
        {"nothing", [] { sink = huge / 3.0; }, false, {}},
        {"underflow", [] { sink = 1e-308 * static_cast<double>(zero + 1e-308); }, false, {}},
        {"overflow", [] { sink = huge * 10.0; }, true, FloatingPointException::overflow},
        {"divide", [] { sink = 1.0 / zero; }, true, FloatingPointException::divideByZero},
        {"invalid", [] { sink = zero / zero; }, true, FloatingPointException::invalid},
        {"overflow, then divide", [] { sink = huge * 10.0; sink = 1.0 / zero; }, true,
         FloatingPointException::divideByZero},
        {"overflow, divide, then invalid", [] { sink = huge * 10.0; sink = 1.0 / zero; sink = zero / zero; },
         true, FloatingPointException::invalid},
    };
    platform::NativeSystem system;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::feclearexcept(FE_ALL_EXCEPT);
        c.operations();
        FloatingPointException exception = FloatingPointException::overflow;
        const bool raised = system.raisedFloatingPointException(exception);
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(raised, c.raised);
        if (c.raised) {
            EXPECT_EQ(exception, c.exception);
        }
    }
}

}  // namespace
