// The interpolation between two nodes, bit for bit: each operation rounded
// to double on its own, in the program's order.
#include "app/coefficients.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using talvorin::CoefficientSet;
using talvorin::CoefficientTable;
using talvorin::NodePlace;

std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

// Epochs and values where the order of the operations shows in the last bit.
// The expected bits were worked out in exact rational arithmetic, each step
// rounded to the nearest double (ties to even), in the program's order:
//   q = epoch / 5, position = q + 1, fraction = position - base node,
//   d = next - base, step = fraction x d, value = step + base.
//
// 159.72: q is the double nearest 31.944 and q + 1 rounds to the position
// 32.944 = 0x404078d4fdf3b646, node 32; its fraction is 0.9440000000000026
// (the subtraction is exact).  The fraction q - 31 would be 0.9439999999999997
// and give ...0009.  d = -0.009400702 (rounded), the step rounds to
// -0.008874262688000024, and the sum with 0.027481665 rounds to
// 0x3f930dd1a1930000.  Rounding the product and the sum only once (a fused
// multiply-add) gives ...192ffff, and so do (1 - f) x base + f x next,
// f x next - f x base + base and next - (1 - f) x d.
//
// 1019.9: q + 1 rounds to 204.98 = 0x40699f5c28f5c28f, node 204, fraction
// 0.9799999999999898; the value is 0xbf9aeaefce8ab71e.  (1019.9 + 5) / 5, the
// same position in one division fewer, rounds to another double and gives
// ...ab752; a fused multiply-add and the other orders above give ...ab71d.
TEST(Interpolation, EachOperationRoundsInTheProgramsOrder) {
    struct Case {
        double epoch;
        double base;  // every value of the base node
        double next;  // every value of the node after it
        std::uint64_t nodePosition;
        double baseNode;
        std::uint64_t value;  // every value of the set
    };
    const std::vector<Case> cases = {
        {159.72, 0.027481665, 0.018080963, 0x404078d4fdf3b646, 32.0, 0x3f930dd1a1930000},
        {1019.9, -0.019938327, -0.026416399, 0x40699f5c28f5c28f, 204.0, 0xbf9aeaefce8ab71e},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.epoch);
        auto table = std::make_unique<CoefficientTable>();
        const auto base = static_cast<std::size_t>(c.baseNode);
        table->nodes[base - 1].fill(c.base);
        table->nodes[base].fill(c.next);
        NodePlace place;
        CoefficientSet set{};
        talvorin::interpolateCoefficients(*table, c.epoch, place, set);
        EXPECT_EQ(bitsOf(place.nodePosition), c.nodePosition) << place.nodePosition;
        EXPECT_EQ(place.baseNode, c.baseNode);
        for (double value : set) EXPECT_EQ(bitsOf(value), c.value) << std::hexfloat << value;
    }
}

}  // namespace
