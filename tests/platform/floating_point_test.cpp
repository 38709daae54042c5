// The floating-point control of the native platform: whether it can trap,
// and holding the traps (nothing traps inside, nothing raised inside
// survives, and the armed traps are back afterwards).
#include <gtest/gtest.h>

#include <cfenv>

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

TEST(FloatingPointControl, NothingTrapsWhileHeldAndTheTrapsAreBackAfterwards) {
    platform::NativeSystem system;
    std::feclearexcept(FE_ALL_EXCEPT);
    ASSERT_TRUE(support::enableTraps(armed));
    system.holdFloatingPointTraps();
    sink = huge * 10.0;   // overflow
    sink = 1.0 / zero;    // divide by zero
    sink = zero / zero;   // invalid
    long double wide = static_cast<long double>(huge);
    sink = static_cast<double>(wide * wide);  // through the x87 unit as well
    system.releaseFloatingPointTraps();
    const int stillArmed = support::enabledTraps();
    const int raised = std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT);
    support::disableTraps(armed);
    EXPECT_EQ(stillArmed, armed);
    EXPECT_EQ(raised, 0) << "flags raised while held are dropped";
}

TEST(FloatingPointControl, AFlagRaisedBeforeTheHoldIsKept) {
    platform::NativeSystem system;
    std::feclearexcept(FE_ALL_EXCEPT);
    sink = 1e-308 * static_cast<double>(zero + 1e-308);  // underflow, untrapped
    system.holdFloatingPointTraps();
    sink = huge * 10.0;
    system.releaseFloatingPointTraps();
    EXPECT_NE(std::fetestexcept(FE_UNDERFLOW), 0);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW), 0);
}

// The rounding direction is part of what the hold puts back.
TEST(FloatingPointControl, TheReleaseRestoresTheRoundingDirection) {
    platform::NativeSystem system;
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    system.holdFloatingPointTraps();
    std::fesetround(FE_TONEAREST);
    system.releaseFloatingPointTraps();
    const int rounding = std::fegetround();
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(rounding, FE_UPWARD);
}

}  // namespace
