#include "textio/fixed_field.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "textio/decimal_digits.h"

namespace textio {

namespace {

// No field shows more significant digits than this; positions beyond show 0.
constexpr std::int64_t shownDigits = 16;

}  // namespace

FieldText renderFixedField(double value, int width, int decimals, FieldBuffer& buffer) {
    DecimalDigits digits = toDecimalDigits(value);
    FieldText result;
    const auto w = static_cast<std::size_t>(std::max(width, 0));

    if (!digits.finite) {
        result.marker = true;
        result.length = std::min(w, digits.count);
        std::memcpy(buffer.data(), digits.digits.data(), result.length);
        result.fullStops = w - result.length;
        return result;
    }

    // Every text holds its full stop and its decimals; more than the buffer
    // cannot be built (and keeps the counts below far from overflow).
    const std::int64_t d = std::max(decimals, 0);
    if (d + 1 > static_cast<std::int64_t>(fieldBufferSize)) {
        result.built = false;
        return result;
    }

    // i: digits before the point (0 or negative below 1); t: digits to show.
    const bool zero = digits.count == 1 && digits.digits[0] == '0';
    std::int64_t i = zero ? 0 : digits.exponent;
    std::int64_t t = zero ? d : digits.exponent + d;
    if (i < -d) {
        // Even rounded, no digit of the value reaches the last decimal.
        i = -d;
        t = 0;
        digits.sign = ' ';
        digits.count = 0;
    } else if (roundDecimalDigits(digits, static_cast<std::size_t>(std::min(shownDigits, t)))) {
        ++i;
        ++t;
    }

    const bool minus = digits.sign == '-';
    const bool leadingZero = i == 0 && t == 0;
    const std::int64_t length = (minus ? 1 : 0) + (leadingZero ? 1 : 0) + std::max<std::int64_t>(i, 0) + 1 + d;
    if (length > static_cast<std::int64_t>(fieldBufferSize)) {
        result.built = false;
        return result;
    }

    char* out = buffer.data();
    std::size_t next = 0;  // the next digit to take
    auto takeDigits = [&](std::int64_t count) {
        auto wanted = static_cast<std::size_t>(count);
        std::size_t fromDigits = std::min(wanted, digits.count - next);
        std::memcpy(out, digits.digits.data() + next, fromDigits);
        std::memset(out + fromDigits, '0', wanted - fromDigits);
        next += fromDigits;
        out += wanted;
    };

    if (minus) *out++ = '-';
    if (leadingZero) *out++ = '0';
    if (i > 0) takeDigits(i);
    *out++ = '.';
    if (i < 0) {
        std::memset(out, '0', static_cast<std::size_t>(-i));
        out += -i;
    }
    takeDigits(i > 0 ? t - i : t);

    result.length = static_cast<std::size_t>(length);
    return result;
}

}  // namespace textio
