#include "textio/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/floating_point.h"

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

constexpr int maxSignificantDigits = 24;
// Exponent digits past this magnitude cannot change the outcome: any
// significand of a value text is then far beyond the double range either way.
constexpr std::int64_t exponentCeiling = 1'000'000'000;

// A number text reduced to its decimal value: digits × 10^exponent.
struct DecimalValue {
    bool negative = false;
    std::array<char, maxSignificantDigits> digits{};  // no leading zero
    int count = 0;
    std::int64_t exponent = 0;
};

// Scans the longest number text at the start of `text` into `decimal` and
// returns its length; 0 when the text does not start with one.
std::size_t scanNumber(std::string_view text, DecimalValue& decimal) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        decimal.negative = text[i] == '-';
        ++i;
    }
    std::size_t significandDigits = 0;
    for (; i < n && isDigit(text[i]); ++i, ++significandDigits) {
        if (decimal.count == 0 && text[i] == '0') continue;  // leading zero
        if (decimal.count < maxSignificantDigits) {
            decimal.digits[static_cast<std::size_t>(decimal.count++)] = text[i];
        } else {
            ++decimal.exponent;  // an integer digit past the 24th counts as a zero
        }
    }
    if (i < n && text[i] == '.') {
        std::size_t j = i + 1;
        for (; j < n && isDigit(text[j]); ++j, ++significandDigits) {
            if (decimal.count >= maxSignificantDigits) continue;  // dropped
            --decimal.exponent;
            if (decimal.count == 0 && text[j] == '0') continue;
            decimal.digits[static_cast<std::size_t>(decimal.count++)] = text[j];
        }
        if (significandDigits > 0) i = j;
    }
    if (significandDigits == 0) return 0;

    // The exponent: a letter, a sign or both, then at least one digit.
    std::size_t j = i;
    const bool letter = j < n && isExponentLetter(text[j]);
    if (letter) ++j;
    bool exponentNegative = false;
    const bool sign = j < n && (text[j] == '+' || text[j] == '-');
    if (sign) exponentNegative = text[j++] == '-';
    if ((letter || sign) && j < n && isDigit(text[j])) {
        std::int64_t exponent = 0;
        for (; j < n && isDigit(text[j]); ++j) {
            if (exponent < exponentCeiling) exponent = exponent * 10 + (text[j] - '0');
        }
        decimal.exponent += exponentNegative ? -exponent : exponent;
        i = j;
    }
    return i;
}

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

// The double nearest to `decimal`, or tooLarge.
NumberTextStatus toDouble(const DecimalValue& decimal, double& value) {
    const double zero = decimal.negative ? -0.0 : 0.0;
    if (decimal.count == 0) {
        value = zero;  // a zero significand, whatever the exponent
        return NumberTextStatus::ok;
    }
    // The value lies in [10^(magnitude-1), 10^magnitude).  The largest double
    // is below 1.8e308 and half the smallest subnormal above 2.4e-324.
    const std::int64_t magnitude = decimal.count + decimal.exponent;
    if (magnitude > 309) return NumberTextStatus::tooLarge;
    if (magnitude < -323) {
        value = zero;
        return NumberTextStatus::ok;
    }

    // Fast path: a significand and a power of ten that are both exact doubles
    // give the nearest double with one rounded operation, which can neither
    // overflow nor underflow, so no trapped exception is possible.
    if (decimal.count <= 15 && decimal.exponent >= -22 && decimal.exponent <= 22) {
        std::uint64_t significand = 0;
        for (int k = 0; k < decimal.count; ++k) {
            significand = significand * 10 + static_cast<std::uint64_t>(
                                                 decimal.digits[static_cast<std::size_t>(k)] - '0');
        }
        const double exact = static_cast<double>(significand);
        const double power = exactPowersOfTen[static_cast<std::size_t>(
            decimal.exponent < 0 ? -decimal.exponent : decimal.exponent)];
        const double magnitudeValue = decimal.exponent < 0 ? exact / power : exact * power;
        value = decimal.negative ? -magnitudeValue : magnitudeValue;
        return NumberTextStatus::ok;
    }

    // Every other value: the library's correctly rounded conversion of the
    // canonical text "digits e exponent", with the traps held around it.
    std::array<char, maxSignificantDigits + 8> canonical{};
    std::size_t length = 0;
    for (int k = 0; k < decimal.count; ++k) {
        canonical[length++] = decimal.digits[static_cast<std::size_t>(k)];
    }
    canonical[length++] = 'e';
    const auto written = std::to_chars(canonical.data() + length,
                                       canonical.data() + canonical.size(), decimal.exponent);
    double converted = 0.0;
    std::errc outcome;
    {
        platform::TrapsHeld held;
        outcome = std::from_chars(canonical.data(), written.ptr, converted).ec;
    }
    if (outcome == std::errc::result_out_of_range) {
        // Rounded to an infinity or to zero: the magnitude tells which.
        if (magnitude > 0) return NumberTextStatus::tooLarge;
        value = zero;
        return NumberTextStatus::ok;
    }
    value = decimal.negative ? -converted : converted;
    return NumberTextStatus::ok;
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

// Hand-over point to the exact slow path (scanNumber and toDouble, which go
// on to the library's conversion): more than 19 significand digits, leading
// zeros included (the significand may not fit 64 bits), a significand above
// 2^53 or a power of ten beyond 10^22 (either may not be an exact double), or
// a text that is not a number text.  Below it Clinger's observation holds:
// one correctly rounded multiplication or division of two exact doubles is
// the nearest double to the decimal value, and the bounds keep it far from
// overflow and underflow, so only inexact can be raised.
const char* convertCommonNumber(const char* first, const char* last, double& value) {
    constexpr std::uint64_t largestExactSignificand = std::uint64_t{1} << 53;
    constexpr int largestExactPower = 22;
    constexpr std::ptrdiff_t mostCommonDigits = 19;
    constexpr int exponentCap = 100'000;  // far beyond every decided exponent

    const char* p = first;
    bool negative = false;
    if (p != last && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* const integerStart = p;
    DigitRun run = accumulateDigits(p, last, 0);
    p = run.end;
    std::ptrdiff_t digitCount = p - integerStart;
    std::int64_t exponent = 0;
    if (p != last && *p == '.') {
        const char* const fractionStart = ++p;
        run = accumulateDigits(p, last, run.significand);
        p = run.end;
        exponent = fractionStart - p;
        digitCount += p - fractionStart;
    }
    if (digitCount == 0) return nullptr;  // no significand: not a number text
    if (digitCount > mostCommonDigits) return nullptr;
    const std::uint64_t significand = run.significand;

    // The exponent part, taken only when complete: a letter, a sign or both,
    // then at least one digit.
    if (p != last && (isExponentLetter(*p) || *p == '+' || *p == '-')) {
        const char* q = p;
        if (isExponentLetter(*q)) ++q;
        bool exponentNegative = false;
        if (q != last && (*q == '+' || *q == '-')) exponentNegative = *q++ == '-';
        if (q != last && isDigit(*q)) {
            int written = 0;
            for (; q != last && isDigit(*q); ++q) {
                if (written < exponentCap) written = written * 10 + (*q - '0');
            }
            exponent += exponentNegative ? -written : written;
            p = q;
        }
    }

    if (significand == 0) {
        value = negative ? -0.0 : 0.0;  // a zero significand, whatever the exponent
        return p;
    }
    if (significand > largestExactSignificand || exponent < -largestExactPower ||
        exponent > largestExactPower) {
        return nullptr;
    }
    const double exact = static_cast<double>(significand);
    const double power =
        exactPowersOfTen[static_cast<std::size_t>(exponent < 0 ? -exponent : exponent)];
    const double magnitudeValue = exponent < 0 ? exact / power : exact * power;
    value = negative ? -magnitudeValue : magnitudeValue;
    return p;
}

NumberTextStatus convertNumberText(std::string_view text, double& value) {
    const char* const last = text.data() + text.size();
    double common = 0.0;
    const char* const end = convertCommonNumber(text.data(), last, common);
    if (end != nullptr && end == last) {
        value = common;
        return NumberTextStatus::ok;
    }
    DecimalValue decimal;
    const std::size_t length = scanNumber(text, decimal);
    if (length > 0 && length == text.size()) return toDouble(decimal, value);
    // Not a number text in full; a number before the fault that is too large
    // is still the failure reported.
    double ignored = 0.0;
    if (length > 0 && toDouble(decimal, ignored) == NumberTextStatus::tooLarge) {
        return NumberTextStatus::tooLarge;
    }
    return NumberTextStatus::notANumber;
}

}  // namespace textio
