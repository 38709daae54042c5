// Decimal digits of a double and the text of a fixed-point field.
#include <gtest/gtest.h>

#include <fenv.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/floating_point_traps.h"
#include "textio/decimal_digits.h"
#include "textio/fixed_field.h"

namespace {

using textio::DecimalDigits;

double fromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

constexpr std::uint64_t maxDouble = 0x7FEFFFFFFFFFFFFF;
constexpr std::uint64_t minSubnormal = 0x0000000000000001;
constexpr std::uint64_t minNormal = 0x0010000000000000;
constexpr std::uint64_t plusInfinity = 0x7FF0000000000000;
constexpr std::uint64_t minusInfinity = 0xFFF0000000000000;
constexpr std::uint64_t quietNaN = 0x7FF8000000000000;
constexpr std::uint64_t indefinite = 0xFFF8000000000000;  // negative, only the highest fraction bit
constexpr std::uint64_t signallingNaN = 0x7FF0000000000001;
constexpr std::uint64_t minusZero = 0x8000000000000000;

std::string fieldText(double value, int width, int decimals) {
    textio::FieldBuffer buffer{};
    textio::FieldText text = textio::renderFixedField(value, width, decimals, buffer);
    if (!text.built) return "<not built>";
    return std::string(buffer.data(), text.length) + std::string(text.fullStops, '.');
}

// --- toDecimalDigits --------------------------------------------------------

TEST(DecimalDigitsTest, DigitsOfTheExactValue) {
    struct Case {
        std::uint64_t bits;
        char sign;
        int exponent;
        const char* digits;
    };
    const Case cases[] = {
        {std::bit_cast<std::uint64_t>(0.0), ' ', 0, "0"},
        {minusZero, ' ', 0, "0"},
        {std::bit_cast<std::uint64_t>(1.0), ' ', 1, "1"},
        {std::bit_cast<std::uint64_t>(-2.5), '-', 1, "25"},
        {std::bit_cast<std::uint64_t>(0.25), ' ', 0, "25"},
        // Below 0.15: 0.1499999999999999944488848768742172978818416595458984375.
        {std::bit_cast<std::uint64_t>(0.15), ' ', 0, "14999999999999999"},
        // 0.1000000000000000055511151231257827...: the 18th digit 5 rounds the 17th up.
        {std::bit_cast<std::uint64_t>(0.1), ' ', 0, "10000000000000001"},
        // Just below 0.1234567895, but its 18th digit rounds it up to that 5.
        {std::bit_cast<std::uint64_t>(0.1234567895), ' ', 0, "1234567895"},
        {std::bit_cast<std::uint64_t>(99.95), ' ', 2, "99950000000000003"},
        {std::bit_cast<std::uint64_t>(1e23), ' ', 23, "99999999999999992"},
        // Seventeen 9s and then 8 (1e-14) or 7 (1e98): the carry makes a new leading 1.
        {0x3D06849B86A12B9B, ' ', -13, "1"},
        {0x5447688BB5394C25, ' ', 99, "1"},
        {maxDouble, ' ', 309, "17976931348623157"},
        {maxDouble | minusZero, '-', 309, "17976931348623157"},
        {minNormal, ' ', -307, "22250738585072014"},
        {minSubnormal, ' ', -323, "49406564584124654"},
        {0x000FFFFFFFFFFFFF, ' ', -307, "22250738585072009"},  // the largest subnormal
        {std::bit_cast<std::uint64_t>(0x1p127), ' ', 39, "17014118346046923"},  // where the fast path ends
        {std::bit_cast<std::uint64_t>(1e-10), ' ', -9, "1"},
    };
    for (const Case& c : cases) {
        DecimalDigits digits = textio::toDecimalDigits(fromBits(c.bits));
        SCOPED_TRACE(std::to_string(c.bits));
        EXPECT_TRUE(digits.finite);
        EXPECT_EQ(digits.sign, c.sign);
        EXPECT_EQ(digits.exponent, c.exponent);
        EXPECT_EQ(digits.text(), c.digits);
    }
}

TEST(DecimalDigitsTest, MarkersFromTheBitPattern) {
    struct Case {
        std::uint64_t bits;
        const char* marker;
    };
    const Case cases[] = {
        {plusInfinity, "1#INF"},
        {minusInfinity, "1#INF"},
        {signallingNaN, "1#SNAN"},
        {0xFFF0000000000001, "1#SNAN"},  // negative, highest fraction bit clear
        {0x7FF7FFFFFFFFFFFF, "1#SNAN"},
        {indefinite, "1#IND"},
        {quietNaN, "1#QNAN"},  // positive with only the highest bit: not the indefinite
        {0xFFF8000000000001, "1#QNAN"},
        {0x7FFFFFFFFFFFFFFF, "1#QNAN"},
    };
    for (const Case& c : cases) {
        DecimalDigits digits = textio::toDecimalDigits(fromBits(c.bits));
        SCOPED_TRACE(std::to_string(c.bits));
        EXPECT_FALSE(digits.finite);
        EXPECT_EQ(digits.text(), c.marker);
    }
}

// --- roundDecimalDigits -----------------------------------------------------

DecimalDigits makeDigits(char sign, int exponent, std::string_view text) {
    DecimalDigits digits;
    digits.sign = sign;
    digits.exponent = exponent;
    digits.count = text.size();
    std::copy(text.begin(), text.end(), digits.digits.begin());
    return digits;
}

TEST(RoundDecimalDigitsTest, HalfUpWithCarry) {
    struct Case {
        char sign;
        int exponent;
        const char* digits;
        std::size_t n;
        char wantSign;
        int wantExponent;
        const char* wantDigits;
        bool wantCarry;
    };
    const Case cases[] = {
        {' ', 2, "125", 3, ' ', 2, "125", false},   // n digits: unchanged
        {' ', 2, "125", 9, ' ', 2, "125", false},
        {' ', 2, "124", 2, ' ', 2, "12", false},    // cut
        {' ', 2, "125", 2, ' ', 2, "13", false},    // a tie goes up
        {'-', 2, "1999", 3, '-', 2, "200", false},  // 9s become 0 and carry into the digit before
        {'-', 1, "9996", 3, '-', 2, "1000", true},  // carry past the first digit
        {' ', 0, "95", 1, ' ', 1, "10", true},
        {'-', -3, "4", 0, ' ', -3, "", false},      // nothing left: no minus sign
        {'-', -3, "5", 0, '-', -2, "1", true},      // n = 0 rounding up
        {'-', 0, "04", 1, ' ', 0, "0", false},      // only a 0 left: no minus sign
        {'-', 0, "14", 1, '-', 0, "1", false},
    };
    for (const Case& c : cases) {
        DecimalDigits digits = makeDigits(c.sign, c.exponent, c.digits);
        SCOPED_TRACE(std::string(c.digits) + " to " + std::to_string(c.n));
        EXPECT_EQ(textio::roundDecimalDigits(digits, c.n), c.wantCarry);
        EXPECT_EQ(digits.sign, c.wantSign);
        EXPECT_EQ(digits.exponent, c.wantExponent);
        EXPECT_EQ(digits.text(), c.wantDigits);
    }
}

// --- renderFixedField ------------------------------------------------------

TEST(RenderFixedFieldTest, TextOfTheField) {
    struct Case {
        double value;
        int width;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {0.0, 5, 0, "0."},
        {1.0, 5, 0, "1."},
        {2.5, 5, 0, "3."},
        {-0.4, 5, 0, "0."},
        {-0.6, 5, 0, "-1."},
        {0.001, 5, 0, "0."},
        {0.5, 5, 0, "1."},
        {1e4, 5, 0, "10000."},  // wider than the field: the statement makes it asterisks
        {0.0, 7, 1, ".0"},
        {0.25, 7, 1, ".3"},
        {0.15, 7, 1, ".1"},
        {0.95, 7, 1, ".9"},  // the double lies below 0.95: 17 digits 94999999999999996
        {99.95, 7, 1, "100.0"},
        {12.34, 7, 1, "12.3"},
        {-0.05, 7, 1, "-.1"},
        {-0.04, 7, 1, ".0"},
        {1.0, 12, 9, "1.000000000"},
        {0.5, 12, 9, ".500000000"},
        {-0.5, 12, 9, "-.500000000"},
        {-0.05, 12, 9, "-.050000000"},
        {-0.0, 12, 9, ".000000000"},
        {0.1234567895, 12, 9, ".123456790"},
        {-4e-10, 12, 9, ".000000000"},
        {-6e-10, 12, 9, "-.000000001"},
        {-5e-10, 12, 9, "-.000000001"},  // 17 digits 5 then 0s: the tie goes up
        {-4e-11, 12, 9, ".000000000"},   // no digit reaches the last decimal
        {10.5, 12, 9, "10.500000000"},
        {-10.5, 12, 9, "-10.500000000"},
        {-0.0004, 24, 9, "-.000400000"},
        {12345678.123456789, 24, 9, "12345678.123456790"},
        {1e20, 24, 9, "100000000000000000000.000000000"},
        {0.1, 30, 20, ".10000000000000000000"},  // 17 digits end in 1; only 16 are shown
        {1.0 / 3.0, 20, 18, ".333333333333333300"},
        {9999999999999999.0, 20, 0, "10000000000000000."},  // 17 digits round to 16 with a carry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " F" + std::to_string(c.width) + "." +
                     std::to_string(c.decimals));
        EXPECT_EQ(fieldText(c.value, c.width, c.decimals), c.text);
    }
}

TEST(RenderFixedFieldTest, MarkersFillTheWidthWithFullStops) {
    struct Case {
        std::uint64_t bits;
        int width;
        const char* text;
    };
    const Case cases[] = {
        {plusInfinity, 12, "1#INF......."},
        {minusInfinity, 8, "1#INF..."},  // no sign
        {signallingNaN, 6, "1#SNAN"},
        {indefinite, 3, "1#I"},  // cut short
        {quietNaN, 1, "1"},
        {quietNaN, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fieldText(fromBits(c.bits), c.width, 9), c.text);
    }
    // A very wide marker field is not limited by the field buffer.
    EXPECT_EQ(fieldText(fromBits(plusInfinity), 1000, 2), "1#INF" + std::string(995, '.'));
}

TEST(RenderFixedFieldTest, TextsUpToTheBufferSizeAreBuilt) {
    // max double: 309 digits before the point, 16 significant then 0s.
    const std::string maxInteger = "1797693134862316" + std::string(293, '0');
    struct Case {
        double value;
        int decimals;
        std::string text;  // empty: not built
    };
    const Case cases[] = {
        {fromBits(maxDouble), 210, maxInteger + "." + std::string(210, '0')},  // 520 characters
        {-fromBits(maxDouble), 209, "-" + maxInteger + "." + std::string(209, '0')},
        {-fromBits(maxDouble), 210, ""},  // 521 characters
        {fromBits(maxDouble), 211, ""},
        {0.0, 519, "." + std::string(519, '0')},
        {0.0, 520, ""},
        {1.0, 2147483647, ""},
        {fromBits(minSubnormal), 300, "." + std::string(300, '0')},
        {fromBits(minSubnormal), 330, "." + std::string(323, '0') + "4940656"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.decimals));
        EXPECT_EQ(fieldText(c.value, 600, c.decimals), c.text.empty() ? "<not built>" : c.text);
    }
}

// --- An independent exact reference ---------------------------------------
//
// The exact decimal expansion of the double by schoolbook arithmetic in base
// 10^9, the two roundings done on decimal strings, and the field laid out
// from the rounded integer.

// |value| = 0.digits x 10^exponent, digits without leading zeros.
struct ExactDecimal {
    std::string digits;
    int exponent;
};

ExactDecimal exactDecimal(std::uint64_t bits) {
    int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased != 0) m |= std::uint64_t{1} << 52;
    int q = (biased == 0 ? 1 : biased) - 1075;

    const std::uint64_t base = 1000000000;
    std::vector<std::uint64_t> limbs{m % base, m / base % base, m / base / base};
    auto multiply = [&](std::uint64_t factor) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs) {
            std::uint64_t x = limb * factor + carry;
            limb = x % base;
            carry = x / base;
        }
        while (carry != 0) {
            limbs.push_back(carry % base);
            carry /= base;
        }
    };
    int scale = 0;
    if (q >= 0) {
        for (int left = q; left > 0; left -= 20) multiply(std::uint64_t{1} << std::min(left, 20));
    } else {
        scale = -q;
        for (int left = scale; left > 0; left -= 12) {
            std::uint64_t power = 1;
            for (int k = 0; k < std::min(left, 12); ++k) power *= 5;
            multiply(power);
        }
    }
    std::string text;
    for (auto limb = limbs.rbegin(); limb != limbs.rend(); ++limb) {
        char chunk[16];
        std::snprintf(chunk, sizeof chunk, "%09llu", static_cast<unsigned long long>(*limb));
        text += chunk;
    }
    text.erase(0, text.find_first_not_of('0'));
    return {text, static_cast<int>(text.size()) - scale};
}

// Adds 1 to a string of decimal digits; true if it grew a digit.
bool incrementDigits(std::string& digits) {
    for (auto k = digits.size(); k-- > 0;) {
        if (digits[k] != '9') {
            ++digits[k];
            return false;
        }
        digits[k] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

std::string referenceText(std::uint64_t bits, int decimals) {
    bool negative = (bits >> 63) != 0;
    if ((bits & ~(std::uint64_t{1} << 63)) == 0) bits = 0;
    std::string digits = "0";
    int exponent = 0;
    if (bits != 0) {
        ExactDecimal exact = exactDecimal(bits);
        // First rounding: 18 truncated digits, half up to 17.
        std::string first = (exact.digits + std::string(18, '0')).substr(0, 18);
        digits = first.substr(0, 17);
        exponent = exact.exponent;
        if (first[17] >= '5' && incrementDigits(digits)) {
            digits.pop_back();
            ++exponent;
        }
    }
    // Second rounding, at the place 10^c: the last decimal, or the 16th
    // significant digit if that comes first.  Z = the rounded value x 10^d.
    int c = bits == 0 ? -decimals : std::max(-decimals, exponent - 16);
    // The digits of the value at places 10^c and above, as an integer.
    int kept = exponent - c;  // how many of the digits reach down to 10^c
    std::string integer;
    char next = '0';
    if (kept > 0) {
        std::string padded = digits + std::string(static_cast<std::size_t>(std::max(0, kept + 1)), '0');
        integer = padded.substr(0, static_cast<std::size_t>(kept));
        next = padded[static_cast<std::size_t>(kept)];
    } else if (kept == 0) {
        next = digits[0];
    }
    if (integer.empty()) integer = "0";
    if (next >= '5') incrementDigits(integer);
    std::string z = integer + std::string(static_cast<std::size_t>(c + decimals), '0');
    z.erase(0, std::min(z.find_first_not_of('0'), z.size()));

    const auto d = static_cast<std::size_t>(decimals);
    std::string whole = z.size() > d ? z.substr(0, z.size() - d) : "";
    std::string fraction = std::string(d - std::min(d, z.size()), '0') + z.substr(z.size() - std::min(d, z.size()));
    if (whole.empty() && d == 0) whole = "0";
    return (negative && !z.empty() ? "-" : "") + whole + "." + fraction;
}

TEST(RenderFixedFieldTest, AgreesWithExactReferenceOnRandomValues) {
    std::mt19937_64 random(20240611);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    auto randomDigits = [&](int count) {
        std::string text;
        for (int k = 0; k < count; ++k) text += static_cast<char>('0' + pick(0, 9));
        return text;
    };

    std::vector<std::uint64_t> values;
    for (int k = 0; k < 3000; ++k) values.push_back(random());  // every magnitude
    for (int k = 0; k < 2000; ++k) values.push_back(random() >> 12);  // subnormals
    for (int k = 0; k < 4000; ++k) {
        // Decimal ties and their neighbours: at the 18th digit, at the 17th,
        // at a few decimals, and exact binary ties such as 2.5 and 0.25.
        std::string text;
        switch (k % 4) {
        case 0: text = randomDigits(17) + "5e" + std::to_string(pick(-40, 40)); break;
        case 1: text = randomDigits(16) + "5e" + std::to_string(pick(-25, 25)); break;
        case 2: text = randomDigits(pick(1, 6)) + "." + randomDigits(pick(0, 9)) + "5"; break;
        case 3: text = std::to_string(pick(0, 1 << 20)) + "e0"; break;
        }
        double value = std::strtod(text.c_str(), nullptr);
        if (k % 4 == 3) value = std::ldexp(value, -pick(0, 20));
        if (pick(0, 1) == 1) value = -value;
        double below = std::nextafter(value, 0.0);
        double above = std::nextafter(value, value < 0 ? -1e308 : 1e308);
        for (double v : {value, below, above}) values.push_back(std::bit_cast<std::uint64_t>(v));
    }

    int checked = 0;
    for (std::uint64_t bits : values) {
        if (((bits >> 52) & 0x7FF) == 0x7FF) continue;  // markers are tested above
        int decimals = pick(0, 5) == 0 ? pick(0, 400) : pick(0, 20);
        std::string want = referenceText(bits, decimals);
        if (want.size() > textio::fieldBufferSize) want = "<not built>";
        std::string got = fieldText(fromBits(bits), 24, decimals);
        if (got != want) {
            ADD_FAILURE() << "bits " << std::hex << bits << std::dec << " F24." << decimals
                          << "\n  got  " << got << "\n  want " << want;
            if (++checked > 10) break;
        }
    }
}

// --- No floating-point trap ---------------------------------------------------

TEST(RenderFixedFieldTest, NoTrapForExtremeValuesWhileTrapsAreArmed) {
    const std::uint64_t values[] = {
        maxDouble, maxDouble | minusZero, minSubnormal, minSubnormal | minusZero, minNormal,
        plusInfinity, minusInfinity, quietNaN, indefinite, signallingNaN, 0xFFF0000000000001,
        minusZero, 0, std::bit_cast<std::uint64_t>(0.5), std::bit_cast<std::uint64_t>(1e-300),
    };
    struct Field {
        int width;
        int decimals;
    };
    const Field fields[] = {{5, 0}, {12, 9}, {24, 9}, {1, 0}, {0, 0}, {520, 210}, {600, 519}, {3, 2000}};

    std::vector<std::string> texts;
    texts.reserve(std::size(values) * std::size(fields));
    std::feclearexcept(FE_ALL_EXCEPT);
    ASSERT_EQ(support::enableTraps(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), support::processorTraps());
    for (std::uint64_t bits : values) {
        for (const Field& field : fields) {
            texts.push_back(fieldText(fromBits(bits), field.width, field.decimals));
        }
    }
    support::disableTraps(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);

    // Spot checks that the fields were really rendered.
    const std::size_t perValue = std::size(fields);
    EXPECT_EQ(texts[0 * perValue + 2].substr(0, 18), "179769313486231600");
    EXPECT_EQ(texts[9 * perValue + 1], "1#SNAN......");
    EXPECT_EQ(texts[8 * perValue + 2], "1#IND" + std::string(19, '.'));
    EXPECT_EQ(texts[11 * perValue + 1], ".000000000");
}

}  // namespace
