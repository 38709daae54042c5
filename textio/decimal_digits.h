// The decimal form of a double as the fixed-point fields use it: at most 17
// significant digits taken from the exact value of the double, rounded half
// up, and the second rounding to the digits a field shows.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace textio {

// value = sign 0.D1D2D3... x 10^exponent.  The digits carry no trailing
// zeros except after a carry in roundDecimalDigits, and the first is not 0;
// zero of either sign is the single digit 0 with exponent 0 and a blank sign.
// An infinity or a NaN is not finite; its digits are then its marker text.
struct DecimalDigits {
    static constexpr std::size_t capacity = 17;

    char sign = ' ';  // '-' or ' '
    int exponent = 0;
    bool finite = true;
    std::size_t count = 0;
    std::array<char, capacity> digits{};  // characters '0' to '9', or the marker

    std::string_view text() const { return {digits.data(), count}; }
};

// The first 18 significant digits of the exact value, without rounding, then
// half up to 17.  Works on the bits of the value alone: no floating-point
// operation or comparison happens, so no trap can fire for any double.
// Markers: "1#INF" for an infinity, "1#SNAN" for a NaN whose highest fraction
// bit is clear, "1#IND" for the negative NaN whose fraction holds only that
// bit, "1#QNAN" for every other NaN.
DecimalDigits toDecimalDigits(double value);

// Rounds the digits half up to the first `n`.  Returns true on a carry: the
// digits have become a 1 followed by n zeros (just 1 when n is 0) and the
// exponent has risen by 1.  A minus sign left with no digit other than 0
// becomes a blank.  Digits beyond `n` that round down are dropped; n at or
// above the count changes nothing.
bool roundDecimalDigits(DecimalDigits& digits, std::size_t n);

}  // namespace textio
