#include "textio/number_text.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>

#include "textio/nearest_double.h"

namespace textio {

namespace {

constexpr std::int64_t largestRepeatCount = std::numeric_limits<std::int32_t>::max();

// 0-9, then a-z or A-Z for 10 to 35; 36 for any other byte.
unsigned baseDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 10;
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A') + 10;
    return 36;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

constexpr int maxSignificantDigits = DecimalValue::capacity;
// Exponent digits past this magnitude cannot change the outcome: any
// significand of a value text is then far beyond the double range either way.
constexpr std::int64_t exponentCeiling = 1'000'000'000;

// Eight digit bytes from `p` as their number, or false when they are not all
// digits.  On a little-endian machine the first digit is the lowest byte:
// neighbouring digits are joined into pairs, pairs into fours, fours into
// the eight, each step one multiplication over all lanes at once.
bool eightDigits(const char* p, std::uint64_t& value) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, p, sizeof bytes);
    constexpr std::uint64_t highNibbles = 0xF0F0F0F0F0F0F0F0;
    constexpr std::uint64_t zeros = 0x3030303030303030;  // '0' in every byte
    constexpr std::uint64_t sixes = 0x0606060606060606;  // past '9' from 0x3A on
    if ((bytes & highNibbles) != zeros || ((bytes + sixes) & highNibbles) != zeros) return false;
    std::uint64_t lanes = bytes - zeros;
    lanes = (lanes * 10 + (lanes >> 8)) & 0x00FF00FF00FF00FF;
    lanes = (lanes * 100 + (lanes >> 16)) & 0x0000FFFF0000FFFF;
    value = (lanes * 10000 + (lanes >> 32)) & 0xFFFFFFFF;
    return true;
}

// The digits from `p` taken into a significand (wrapping past 19 of them),
// and where they end: eight at a time while eight are there, then one by one.
struct DigitRun {
    const char* end;
    std::uint64_t significand;
};

inline DigitRun accumulateDigits(const char* p, const char* last, std::uint64_t significand) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t eight = 0;
        while (last - p >= 8 && eightDigits(p, eight)) {
            significand = significand * 100'000'000 + eight;
            p += 8;
        }
    }
    for (; p != last; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9) break;
        significand = significand * 10 + digit;
    }
    return {p, significand};
}

constexpr std::array<double, 23> exactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// One number text as the scan finds it at the start of a run of bytes: the
// spans of its integer and fraction digits, all those digits taken into one
// significand (wrapping past 19 of them), and the value of its exponent part.
struct ScannedNumber {
    const char* end = nullptr;  // past the number text; nullptr when the bytes start with none
    bool negative = false;
    const char* integerFirst = nullptr;
    const char* integerLast = nullptr;
    const char* fractionFirst = nullptr;  // empty without a point or digits after it
    const char* fractionLast = nullptr;
    std::uint64_t significand = 0;
    std::int64_t writtenExponent = 0;  // held near exponentCeiling once beyond it

    std::ptrdiff_t fractionCount() const { return fractionLast - fractionFirst; }
    std::ptrdiff_t digitCount() const { return (integerLast - integerFirst) + fractionCount(); }
};

// The exponent part at `p`, taken only when complete: a letter, a sign or
// both, then at least one digit.  Returns where the number text ends.
[[gnu::always_inline]] inline const char* scanExponent(const char* p, const char* last,
                                                      std::int64_t& exponent) {
    const char* q = p;
    const bool letter = q != last && isExponentLetter(*q);
    if (letter) ++q;
    bool negative = false;
    const bool sign = q != last && (*q == '+' || *q == '-');
    if (sign) negative = *q++ == '-';
    if (!(letter || sign) || q == last || !isDigit(*q)) return p;
    std::int64_t written = 0;
    for (; q != last && isDigit(*q); ++q) {
        if (written < exponentCeiling) written = written * 10 + (*q - '0');
    }
    exponent = negative ? -written : written;
    return q;
}

// The one scanner of number text: the longest number text from `first`, up
// to at most `last`.  Inlined into both conversions, so that its result
// stays in registers on the reader's common path.
[[gnu::always_inline]] inline ScannedNumber scanNumberText(const char* first, const char* last) {
    ScannedNumber number;
    const char* p = first;
    if (p != last && (*p == '+' || *p == '-')) {
        number.negative = *p == '-';
        ++p;
    }
    number.integerFirst = p;
    DigitRun run = accumulateDigits(p, last, 0);
    p = run.end;
    number.integerLast = number.fractionFirst = number.fractionLast = p;
    if (p != last && *p == '.') {
        number.fractionFirst = ++p;
        run = accumulateDigits(p, last, run.significand);
        p = number.fractionLast = run.end;
    }
    if (number.digitCount() == 0) return number;  // no significand: no number text
    number.significand = run.significand;
    number.end = scanExponent(p, last, number.writtenExponent);
    return number;
}

// The exact fast path, and with it the hand-over to the exact conversion,
// decided here alone: beyond 19 significand digits, leading zeros included
// (the significand may not fit 64 bits), a significand above 2^53 or a power
// of ten beyond 10^22 (either may not be an exact double), the exact
// conversion takes the number.  Below it Clinger's observation holds: one
// correctly rounded multiplication or division of two exact doubles is the
// nearest double to the decimal value, and the bounds keep it far from
// overflow and underflow, so only inexact can be raised.
[[gnu::always_inline]] inline bool decideAtOnce(const ScannedNumber& number, double& value) {
    constexpr std::ptrdiff_t mostFastDigits = 19;
    constexpr std::uint64_t largestExactSignificand = std::uint64_t{1} << 53;
    constexpr std::int64_t largestExactPower = 22;

    if (number.digitCount() > mostFastDigits) return false;
    if (number.significand == 0) {
        value = number.negative ? -0.0 : 0.0;  // a zero significand, whatever the exponent
        return true;
    }
    const std::int64_t exponent = number.writtenExponent - number.fractionCount();
    if (number.significand > largestExactSignificand || exponent < -largestExactPower ||
        exponent > largestExactPower) {
        return false;
    }
    const double exact = static_cast<double>(number.significand);
    const double power =
        exactPowersOfTen[static_cast<std::size_t>(exponent < 0 ? -exponent : exponent)];
    const double magnitudeValue = exponent < 0 ? exact / power : exact * power;
    value = number.negative ? -magnitudeValue : magnitudeValue;
    return true;
}

// The 24-digit rule: leading zeros are passed over, integer digits past the
// 24th count as zeros, fraction digits past it are dropped.
DecimalValue significantDecimal(const ScannedNumber& number) {
    DecimalValue decimal;
    decimal.negative = number.negative;
    for (const char* p = number.integerFirst; p != number.integerLast; ++p) {
        if (decimal.count == 0 && *p == '0') continue;  // leading zero
        if (decimal.count < maxSignificantDigits) {
            decimal.digits[static_cast<std::size_t>(decimal.count++)] = *p;
        } else {
            ++decimal.exponent;
        }
    }
    for (const char* p = number.fractionFirst; p != number.fractionLast; ++p) {
        if (decimal.count >= maxSignificantDigits) break;
        --decimal.exponent;
        if (decimal.count == 0 && *p == '0') continue;
        decimal.digits[static_cast<std::size_t>(decimal.count++)] = *p;
    }
    decimal.exponent += number.writtenExponent;
    return decimal;
}

// The exact conversion: the double nearest to the value the 24-digit rule
// leaves of `number`, or tooLarge.
NumberTextStatus convertExactly(const ScannedNumber& number, double& value) {
    return nearestDouble(significantDecimal(number), value) ? NumberTextStatus::ok
                                                           : NumberTextStatus::tooLarge;
}

}  // namespace

RepeatCountStatus readRepeatCount(std::string_view text, std::int32_t& count) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;  // held at largestRepeatCount + 1 once beyond it
    std::int64_t base = 10;
    bool baseMarkSeen = false;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        if (text[i] == '#') {
            if (baseMarkSeen) return RepeatCountStatus::secondBaseMark;
            base = anyDigit ? value : 16;
            if (base < 2 || base > 36) return RepeatCountStatus::baseOutOfRange;
            baseMarkSeen = true;
            value = 0;
            anyDigit = false;
            continue;
        }
        const unsigned digit = baseDigit(text[i]);
        if (digit >= base) return RepeatCountStatus::notInteger;
        value = value * base + digit;
        if (value > largestRepeatCount) value = largestRepeatCount + 1;
        anyDigit = true;
    }
    if (value == 0) return RepeatCountStatus::zero;
    if (negative) return RepeatCountStatus::negative;
    if (value > largestRepeatCount) return RepeatCountStatus::tooLarge;
    count = static_cast<std::int32_t>(value);
    return RepeatCountStatus::ok;
}

const char* convertCommonNumber(const char* first, const char* last, double& value) {
    const ScannedNumber number = scanNumberText(first, last);
    if (number.end == nullptr || !decideAtOnce(number, value)) return nullptr;
    return number.end;
}

namespace {

// A whole value text, through the fast path or past it.
NumberTextStatus convertWhole(std::string_view text, double& value, bool fastPath) {
    const char* const last = text.data() + text.size();
    const ScannedNumber number = scanNumberText(text.data(), last);
    if (number.end == nullptr) return NumberTextStatus::notANumber;
    double converted = 0.0;
    const NumberTextStatus status = fastPath && decideAtOnce(number, converted)
                                        ? NumberTextStatus::ok
                                        : convertExactly(number, converted);
    if (number.end != last) {
        // Not a number text in full; a number before the fault that is too
        // large is still the failure reported.
        return status == NumberTextStatus::tooLarge ? NumberTextStatus::tooLarge
                                                    : NumberTextStatus::notANumber;
    }
    if (status == NumberTextStatus::ok) value = converted;
    return status;
}

}  // namespace

NumberTextStatus convertNumberText(std::string_view text, double& value) {
    return convertWhole(text, value, true);
}

NumberTextStatus convertNumberTextExactly(std::string_view text, double& value) {
    return convertWhole(text, value, false);
}

}  // namespace textio
