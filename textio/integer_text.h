// Decimal text of a whole number, for messages built without any library
// formatting (they are written from a signal handler too).
#pragma once

#include <cstddef>

namespace textio {

// Writes `value` in decimal, with at least `minimumDigits` digits (leading
// zeros), a minus sign first when negative; returns the count of characters.
// `out` must have room for 12 characters.  Usable in constant expressions.
constexpr std::size_t formatInteger(int value, std::size_t minimumDigits, char* out) {
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    char digits[10] = {};
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count < minimumDigits && count < sizeof digits) digits[count++] = '0';
    std::size_t length = 0;
    if (value < 0) out[length++] = '-';
    while (count > 0) out[length++] = digits[--count];
    return length;
}

}  // namespace textio
