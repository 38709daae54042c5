#include "textio/nearest_double.h"

#include <algorithm>
#include <bit>
#include <compare>
#include <cstddef>

#include "textio/big_integer.h"

namespace textio {

namespace {

// --- 128-bit integers ------------------------------------------------------

struct Uint128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 NativeUint128;

Uint128 multiply(std::uint64_t a, std::uint64_t b) {
    const NativeUint128 product = NativeUint128{a} * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
}
#else
// Where the compiler has no 128-bit integer (32-bit targets): the product
// from four products of 32-bit halves.
Uint128 multiply(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t half = 0xFFFFFFFF;
    const std::uint64_t lowLow = (a & half) * (b & half);
    const std::uint64_t highLow = (a >> 32) * (b & half);
    const std::uint64_t lowHigh = (a & half) * (b >> 32);
    const std::uint64_t highHigh = (a >> 32) * (b >> 32);
    const std::uint64_t middle = (lowLow >> 32) + (highLow & half) + (lowHigh & half);
    return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & half)};
}
#endif

// a + b; false when the sum does not fit 128 bits.
bool add(Uint128 a, Uint128 b, Uint128& sum) {
    sum.low = a.low + b.low;
    const std::uint64_t carry = sum.low < a.low ? 1 : 0;
    sum.high = a.high + b.high + carry;
    return sum.high > a.high || (sum.high == a.high && (b.high | carry) == 0);
}

int bitLength(Uint128 n) {
    return n.high != 0 ? 128 - std::countl_zero(n.high) : 64 - std::countl_zero(n.low);
}

// n >> count for count from 1 to 128.
std::uint64_t shiftedDown(Uint128 n, int count) {
    if (count >= 128) return 0;
    if (count >= 64) return n.high >> (count - 64);
    return n.low >> count | n.high << (64 - count);
}

bool bitAt(Uint128 n, int position) {
    return (position >= 64 ? n.high >> (position - 64) : n.low >> position) & 1;
}

// Whether any of the `count` lowest bits (0 to 127) is set.
bool anyBelow(Uint128 n, int count) {
    if (count >= 64) {
        return n.low != 0 || (count > 64 && (n.high << (128 - count)) != 0);
    }
    return count > 0 && (n.low << (64 - count)) != 0;
}

// --- Powers of five ---------------------------------------------------------
//
// Each power 5^q from the smallest to the largest that a decimal value of
// the double range needs (digits of at most 19 with the value from 1e-324
// to 1e309), as its first 128 bits T: 5^q lies in [T, T + 1) x 2^shift with
// 2^127 <= T < 2^128, and is T x 2^shift exactly for q from 0 to 55.  Built
// at compile time: the positive powers by multiplying, the negative ones as
// floor(2^1024 / 5^-q) by dividing step by step (the floors nest).

constexpr int smallestPower = -342;
constexpr int largestPower = 308;

struct PowerOfFive {
    std::uint64_t high;
    std::uint64_t low;
    int shift;
};

constexpr PowerOfFive firstBits(const BigInteger& n, int scale) {
    const int position = n.bitLength() - 128;
    return {n.bitsFrom(position + 64), n.bitsFrom(position), position + scale};
}

constexpr auto powersOfFive = [] {
    std::array<PowerOfFive, largestPower - smallestPower + 1> powers{};
    BigInteger power(1);
    for (int q = 0; q <= largestPower; ++q) {
        powers[static_cast<std::size_t>(q - smallestPower)] = firstBits(power, 0);
        power.multiply(5);
    }
    constexpr int reciprocalScale = 1024;  // 2^1024 / 5^342 is still above 2^128
    BigInteger reciprocal(1);
    reciprocal.shiftLeft(reciprocalScale);
    for (int q = -1; q >= smallestPower; --q) {
        reciprocal.divide(5);
        powers[static_cast<std::size_t>(q - smallestPower)] = firstBits(reciprocal, -reciprocalScale);
    }
    return powers;
}();

// --- Rounding to a double ---------------------------------------------------

constexpr std::uint64_t infinityBits = 0x7FF0000000000000;
constexpr std::uint64_t signBit = std::uint64_t{1} << 63;
constexpr std::uint64_t hiddenBit = std::uint64_t{1} << 52;
constexpr int smallestUnit = -1074;  // the exponent of the smallest subnormal

enum class Rounding { nearest, down };

// The bits of the double that m x 2^exponent rounds to (m at least 2^64),
// to nearest with ties to even or down, or an infinity's past the largest.
// The kept bits added to the unit's place in the exponent field give the
// bits of a normal double and of a subnormal alike, and consecutive doubles
// have consecutive bits: a carry out of the 53 kept bits moves to the next
// binade, and one out of the subnormals to the smallest normal.
std::uint64_t doubleBits(Uint128 m, int exponent, Rounding rounding) {
    const int leading = bitLength(m) - 1 + exponent;  // m x 2^exponent in [2^leading, 2^(leading+1))
    const int unit = std::max(leading - 52, smallestUnit);  // the exponent of the last bit kept
    const int dropped = unit - exponent;                     // at least 12
    std::uint64_t kept = shiftedDown(m, dropped);
    if (rounding == Rounding::nearest && dropped <= 128 && bitAt(m, dropped - 1) &&
        (anyBelow(m, dropped - 1) || (kept & 1) != 0)) {
        ++kept;
    }
    const std::uint64_t bits = (static_cast<std::uint64_t>(unit - smallestUnit) << 52) + kept;
    return std::min(bits, infinityBits);
}

// --- The two steps ------------------------------------------------------------

// The first 19 digits, and whether a digit after them is not 0.
struct LeadingDigits {
    std::uint64_t significand = 0;
    int count = 0;
    bool restNotZero = false;
};

LeadingDigits leadingDigits(const DecimalValue& decimal) {
    LeadingDigits leading;
    leading.count = std::min(decimal.count, 19);
    for (int k = 0; k < decimal.count; ++k) {
        const auto digit = static_cast<unsigned>(decimal.digits[static_cast<std::size_t>(k)] - '0');
        if (k < leading.count) {
            leading.significand = leading.significand * 10 + digit;
        } else if (digit != 0) {
            leading.restNotZero = true;
        }
    }
    return leading;
}

// The bounded step.  With w the first 19 digits normalised to 64 bits (W =
// w x 2^z) and T the power of five, the value x 2^z lies between W x T and
// (W + 2^z) x (T + 1) (W alone when no digit after the 19 is set, T alone
// when the power is exact), in units of 2^(shift + q).  H, the first 128
// bits of the 192-bit W x T, bounds it from below; H + 2 (+ 2^(z+64) + 1
// for the digits after the 19) from above, in units 2^64 times larger.
// Rounding is monotonic: where both bounds round to the same double, so
// does the value.  Otherwise `bits` is the double at or below the lower
// bound, the bounds being far closer together than one unit of it.
bool boundedBits(const DecimalValue& decimal, std::uint64_t& bits) {
    const LeadingDigits leading = leadingDigits(decimal);
    const int q = static_cast<int>(decimal.exponent) + (decimal.count - leading.count);
    const PowerOfFive& power = powersOfFive[static_cast<std::size_t>(q - smallestPower)];
    const int zeros = std::countl_zero(leading.significand);
    const std::uint64_t normalised = leading.significand << zeros;

    const Uint128 lowPart = multiply(normalised, power.low);
    const Uint128 highPart = multiply(normalised, power.high);
    Uint128 lower;
    add(highPart, {0, lowPart.high}, lower);  // W x T < 2^192: no carry out
    const bool exactPower = q >= 0 && power.shift <= 0;
    Uint128 slack{0, exactPower && lowPart.low == 0 ? 0u : 2u};
    if (leading.restNotZero) slack = {std::uint64_t{1} << zeros, slack.low + 1};
    const int exponent = 64 + power.shift + q - zeros;

    bits = doubleBits(lower, exponent, Rounding::nearest);
    Uint128 upper;
    if (add(lower, slack, upper) && doubleBits(upper, exponent, Rounding::nearest) == bits) {
        return true;
    }
    bits = doubleBits(lower, exponent, Rounding::down);
    return false;
}

// The compared step: the digits x 10^exponent against the halfway point
// (2m + 1) x 2^(unit - 1) between the double m x 2^unit at `below` and the
// next, both sides made integers by moving the powers of two and five.
std::uint64_t comparedBits(const DecimalValue& decimal, std::uint64_t below) {
    if (below >= infinityBits) return infinityBits;
    const std::uint64_t field = below >> 52;
    const std::uint64_t m = field == 0 ? below : (below & (hiddenBit - 1)) | hiddenBit;
    const int unit = field == 0 ? smallestUnit : static_cast<int>(field) + smallestUnit - 1;

    BigInteger digits(0);
    for (int k = 0; k < decimal.count; ++k) {
        digits.multiplyAdd(10, static_cast<std::uint32_t>(decimal.digits[static_cast<std::size_t>(k)] - '0'));
    }
    BigInteger halfway(2 * m + 1);
    const int exponent = static_cast<int>(decimal.exponent);
    int digitsTwos = 0;
    int halfwayTwos = unit - 1;
    if (exponent >= 0) {
        digits.multiplyByPowerOfFive(exponent);
        digitsTwos = exponent;
    } else {
        halfway.multiplyByPowerOfFive(-exponent);
        halfwayTwos -= exponent;
    }
    if (digitsTwos > halfwayTwos) {
        digits.shiftLeft(digitsTwos - halfwayTwos);
    } else {
        halfway.shiftLeft(halfwayTwos - digitsTwos);
    }
    const std::strong_ordering order = digits <=> halfway;
    return order > 0 || (order == 0 && (below & 1) != 0) ? below + 1 : below;
}

}  // namespace

bool nearestDouble(const DecimalValue& decimal, double& value) {
    const std::uint64_t sign = decimal.negative ? signBit : 0;
    // The value lies in [10^(magnitude-1), 10^magnitude).  The largest double
    // is below 1.8e308 and half the smallest subnormal above 2.4e-324.
    const std::int64_t magnitude = decimal.count + decimal.exponent;
    if (decimal.count == 0 || magnitude < -323) {
        value = std::bit_cast<double>(sign);  // a zero significand, or too small for any subnormal
        return true;
    }
    if (magnitude > 309) return false;
    std::uint64_t bits = 0;
    if (!boundedBits(decimal, bits)) bits = comparedBits(decimal, bits);
    if (bits >= infinityBits) return false;
    value = std::bit_cast<double>(bits | sign);
    return true;
}

}  // namespace textio
