#include "textio/decimal_digits.h"

#include "textio/big_integer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace textio {

namespace {

#if defined(__SIZEOF_INT128__)
// The fast path's 128-bit integers; where the compiler has none (32-bit
// targets) every value takes the big-integer path, which gives the same digits.
#define TALVORIN_FAST_DIGITS 1
__extension__ typedef unsigned __int128 Uint128;
#else
#define TALVORIN_FAST_DIGITS 0
#endif

constexpr std::uint64_t tenTo17 = 100000000000000000ULL;
constexpr std::uint64_t tenTo18 = 1000000000000000000ULL;

constexpr std::uint64_t fractionMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t highestFractionBit = std::uint64_t{1} << 51;
constexpr std::uint64_t signBit = std::uint64_t{1} << 63;

// floor(x * log10(2)), exact for |x| <= 1650, which covers every binary
// exponent of a double.
constexpr int floorLog10Pow2(int x) { return (x * 78913) >> 18; }

constexpr std::array<std::uint64_t, 28> powersOfFive = [] {
    std::array<std::uint64_t, 28> powers{};
    std::uint64_t power = 1;
    for (auto& entry : powers) {
        entry = power;
        power *= 5;
    }
    return powers;
}();

#if TALVORIN_FAST_DIGITS
constexpr std::array<Uint128, 23> powersOfTen = [] {
    std::array<Uint128, 23> powers{};
    Uint128 power = 1;
    for (auto& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();
#endif

// The first 18 significant digits of a positive value m x 2^q, truncated:
// 10^17 <= leading < 10^18 and the value lies in [0.leading, 0.leading + 1e-18)
// x 10^exponent.
struct Leading18 {
    std::uint64_t leading;
    int exponent;
};

// --- The fast exact path --------------------------------------------------
//
// With e the decimal exponent of the value (10^(e-1) <= v < 10^e) and
// p = 18 - e, the leading digits are floor(v x 10^p).
//   p >= 0: floor(m x 5^p x 2^(p+q)); m x 5^p < 2^53 x 5^27 < 2^116.
//   p <  0: floor(m x 2^q / 10^-p);   m x 2^q < 2^127 when q <= 74.
// So 128-bit integers give the exact digits for every value from about 1e-10
// up to 2^127 (about 1.7e38): every value that a report holds.  Outside that
// range, and for subnormals, the big-integer path below takes over.
// e is estimated from the binary exponent as at most one too small; a result
// of 19 digits then loses its last one, floor(floor(x) / 10) = floor(x / 10).
#if TALVORIN_FAST_DIGITS
bool leadingDigitsFast(std::uint64_t m, int q, Leading18& result) {
    int bits = 64 - std::countl_zero(m) + q;  // v in [2^(bits-1), 2^bits)
    int exponent = floorLog10Pow2(bits - 1) + 1;
    int p = 18 - exponent;
    Uint128 digits;
    if (p >= 0) {
        if (p >= static_cast<int>(powersOfFive.size())) return false;
        Uint128 scaled = Uint128{m} * powersOfFive[static_cast<std::size_t>(p)];
        int shift = p + q;
        digits = shift >= 0 ? scaled << shift : scaled >> -shift;
    } else {
        if (q > 74) return false;
        digits = (Uint128{m} << q) / powersOfTen[static_cast<std::size_t>(-p)];
    }
    if (digits >= tenTo18) {
        digits /= 10;
        ++exponent;
    }
    result = {static_cast<std::uint64_t>(digits), exponent};
    return true;
}
#else
bool leadingDigitsFast(std::uint64_t, int, Leading18&) { return false; }
#endif

// --- The big-integer exact path -----------------------------------------
//
// v = m x 2^q is the integer B = m x 2^q when q >= 0, else B / 10^-q with
// B = m x 5^-q.  B is at most 2^53 x 5^1074 < 2^2548, within BigInteger.
Leading18 leadingDigitsExact(std::uint64_t m, int q) {
    BigInteger number(m);
    int scale = 0;  // v = number / 10^scale
    if (q >= 0) {
        number.shiftLeft(q);
    } else {
        scale = -q;
        number.multiplyByPowerOfFive(scale);
    }

    // Base 10^9 chunks of the number, lowest first.
    std::array<std::uint32_t, 88> chunks{};
    std::size_t chunkCount = 0;
    do {
        chunks[chunkCount++] = number.divide(1000000000u);
    } while (!number.isZero());

    std::uint32_t top = chunks[chunkCount - 1];
    int topDigits = 1;
    for (std::uint32_t rest = top / 10; rest != 0; rest /= 10) ++topDigits;
    int totalDigits = static_cast<int>(9 * (chunkCount - 1)) + topDigits;

    // The first 18 digits, zeros after the last digit of the number.
    std::uint64_t leading = top;
    int taken = topDigits;
    for (std::size_t k = chunkCount - 1; taken < 18;) {
        std::uint32_t chunk = k > 0 ? chunks[--k] : 0;
        int wanted = std::min(9, 18 - taken);
        std::uint32_t dropped = 1;
        for (int j = wanted; j < 9; ++j) dropped *= 10;
        std::uint64_t scaleUp = 1;
        for (int j = 0; j < wanted; ++j) scaleUp *= 10;
        leading = leading * scaleUp + chunk / dropped;
        taken += wanted;
    }
    return {leading, totalDigits - scale};
}

// The two-digit pairs "00" to "99", for writing digits two at a time.
constexpr std::array<char, 200> digitPairs = [] {
    std::array<char, 200> pairs{};
    for (int k = 0; k < 100; ++k) {
        pairs[static_cast<std::size_t>(2 * k)] = static_cast<char>('0' + k / 10);
        pairs[static_cast<std::size_t>(2 * k + 1)] = static_cast<char>('0' + k % 10);
    }
    return pairs;
}();

// Writes the 17 decimal digits of `value` (leading zeros included) to `out`.
void write17Digits(std::uint64_t value, char* out) {
    for (std::size_t end = 17; end > 1; end -= 2) {
        std::size_t pair = 2 * static_cast<std::size_t>(value % 100);
        value /= 100;
        out[end - 2] = digitPairs[pair];
        out[end - 1] = digitPairs[pair + 1];
    }
    out[0] = static_cast<char>('0' + value);
}

void setMarker(DecimalDigits& result, std::string_view marker) {
    result.finite = false;
    result.count = marker.size();
    std::memcpy(result.digits.data(), marker.data(), marker.size());
}

}  // namespace

DecimalDigits toDecimalDigits(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & fractionMask;
    const bool negative = (bits & signBit) != 0;

    DecimalDigits result;
    if (biasedExponent == 0x7FF) {
        if (fraction == 0) {
            setMarker(result, "1#INF");
        } else if ((fraction & highestFractionBit) == 0) {
            setMarker(result, "1#SNAN");
        } else if (negative && fraction == highestFractionBit) {
            setMarker(result, "1#IND");
        } else {
            setMarker(result, "1#QNAN");
        }
        result.sign = negative ? '-' : ' ';
        return result;
    }
    if (biasedExponent == 0 && fraction == 0) {
        result.count = 1;
        result.digits[0] = '0';
        return result;
    }

    const std::uint64_t m = biasedExponent == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int q = (biasedExponent == 0 ? 1 : biasedExponent) - 1075;
    Leading18 first18;
    if (!leadingDigitsFast(m, q, first18)) first18 = leadingDigitsExact(m, q);

    // Half up from 18 digits to 17.
    std::uint64_t digits = first18.leading / 10;
    int exponent = first18.exponent;
    if (first18.leading % 10 >= 5 && ++digits == tenTo17) {
        digits = tenTo17 / 10;
        ++exponent;
    }

    result.sign = negative ? '-' : ' ';
    result.exponent = exponent;
    write17Digits(digits, result.digits.data());
    result.count = DecimalDigits::capacity;
    while (result.digits[result.count - 1] == '0') --result.count;
    return result;
}

bool roundDecimalDigits(DecimalDigits& digits, std::size_t n) {
    if (digits.count <= n) return false;
    if (digits.digits[n] < '5') {
        digits.count = n;
        bool allZero = std::all_of(digits.digits.begin(),
                                   digits.digits.begin() + static_cast<std::ptrdiff_t>(n),
                                   [](char digit) { return digit == '0'; });
        if (allZero) digits.sign = ' ';
        return false;
    }
    if (n == 0) {
        digits.count = 1;
        digits.digits[0] = '1';
        ++digits.exponent;
        return true;
    }
    digits.count = n;
    for (std::size_t k = n; k-- > 0;) {
        if (digits.digits[k] != '9') {
            ++digits.digits[k];
            return false;
        }
        digits.digits[k] = '0';
    }
    // The carry passed the first digit: 1 followed by n zeros.
    digits.digits[0] = '1';
    std::fill_n(digits.digits.begin() + 1, n, '0');
    digits.count = n + 1;
    ++digits.exponent;
    return true;
}

}  // namespace textio
