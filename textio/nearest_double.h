// The exact half of the number conversion: the double nearest to a decimal
// value of at most 24 significant digits, found with integer arithmetic
// alone.  The number text's scan and its 24-digit rule are number_text's;
// this takes the digits that rule leaves.
#pragma once

#include <array>
#include <cstdint>

namespace textio {

// digits x 10^exponent, the digits read as one integer.
struct DecimalValue {
    static constexpr int capacity = 24;

    bool negative = false;
    std::array<char, capacity> digits{};  // '0' to '9', the first not '0'; none for zero
    int count = 0;
    std::int64_t exponent = 0;
};

// The double nearest to `decimal`, ties to even: a subnormal or a zero of
// the value's sign where the value is that small.  False where the nearest
// is past the largest double (the value rounds to an infinity); `value` is
// then left alone.  Integer arithmetic and bit assembly only: no
// floating-point operation happens, so no exception is raised for any value.
//
// Two steps, the first handing over only what it cannot decide: the value
// is bounded by 128-bit products of its first 19 digits and the power of
// five, and where both bounds round to the same double that is the result;
// where a halfway point between two doubles lies between the bounds, the
// digits, all of them, are compared with that halfway point in big-integer
// arithmetic.
bool nearestDouble(const DecimalValue& decimal, double& value);

}  // namespace textio
