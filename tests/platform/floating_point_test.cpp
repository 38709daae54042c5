// Holding the floating-point traps: nothing traps inside, nothing raised
// inside survives, and the armed traps are back afterwards.
#include <gtest/gtest.h>

#include <cfenv>

#include "platform/floating_point.h"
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

}  // namespace
