// Holding the floating-point traps: nothing traps inside, nothing raised
// inside survives, and the armed traps are back afterwards.  The native
// platform's arming, by traps where the processor can trap, by the flags
// elsewhere, and its reading of the flags.
#include <gtest/gtest.h>

#include <cfenv>
#include <csignal>
#include <vector>

#include "platform/floating_point.h"
#include "platform/native_system.h"
#include "tests/support/floating_point_traps.h"

namespace {

volatile double huge = 1e308;
volatile double zero = 0.0;
volatile double sink = 0.0;

constexpr int armed = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Where the processor cannot trap, the flags tell what would have trapped.
TEST(TrapsHeld, NothingTrapsInsideAndTheTrapsAreBackAfterwards) {
    std::feclearexcept(FE_ALL_EXCEPT);
    ASSERT_EQ(support::enableTraps(armed), support::processorTraps());
    {
        platform::TrapsHeld held;
        sink = huge * 10.0;   // overflow
        sink = 1.0 / zero;    // divide by zero
        sink = zero / zero;   // invalid
        long double wide = static_cast<long double>(huge);
        sink = static_cast<double>(wide * wide);  // through the x87 unit as well
    }
    const int stillArmed = support::enabledTraps();
    const int raised = std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT);
    support::disableTraps(armed);
    EXPECT_EQ(stillArmed, support::processorTraps() ? armed : 0);
    EXPECT_EQ(raised, 0) << "flags raised while held are dropped";
}

TEST(TrapsHeld, AFlagRaisedBeforeIsKept) {
    std::feclearexcept(FE_ALL_EXCEPT);
    sink = 1e-308 * static_cast<double>(zero + 1e-308);  // underflow, untrapped
    {
        platform::TrapsHeld held;
        sink = huge * 10.0;
    }
    EXPECT_NE(std::fetestexcept(FE_UNDERFLOW), 0);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW), 0);
}

TEST(NativeFloatingPoint, ArmsTheTrapsWhereTheProcessorCanAndReportsByTheFlagsElsewhere) {
    platform::NativeSystem system;
    const platform::FloatingPointReporting reporting =
        system.armFloatingPointTraps([](platform::FloatingPointException) {});
    const int trapping = support::enabledTraps();
    support::disableTraps(FE_ALL_EXCEPT);
    std::signal(SIGFPE, SIG_DFL);
    if (support::processorTraps()) {
        EXPECT_EQ(reporting, platform::FloatingPointReporting::traps);
        EXPECT_EQ(trapping, armed);
    } else {
        EXPECT_EQ(reporting, platform::FloatingPointReporting::flags);
        EXPECT_EQ(trapping, 0) << "no exception half armed";
    }
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(NativeFloatingPoint, ReadsTheRaisedFlagInTheOrderTheExceptionsTrap) {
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
