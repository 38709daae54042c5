// Repeat counts and number texts, without a unit: the syntax, the 24-digit
// rule, the range limits and the rounding of the conversion, the exact path
// on its own against an exact reference of the test's own.
#include "textio/number_text.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/floating_point_traps.h"

namespace {

using textio::convertNumberText;
using textio::NumberTextStatus;
using textio::readRepeatCount;
using textio::RepeatCountStatus;

std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

// The library's own conversion of a plain decimal text, with the traps as the
// test process has them (disarmed).
double reference(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

TEST(RepeatCount, ReadsEveryForm) {
    struct Row {
        const char* text;
        RepeatCountStatus status;
        std::int32_t count;
    };
    const Row rows[] = {
        {"3", RepeatCountStatus::ok, 3},
        {"+12", RepeatCountStatus::ok, 12},
        {"0012", RepeatCountStatus::ok, 12},
        {"2147483647", RepeatCountStatus::ok, 2147483647},
        {"2#101", RepeatCountStatus::ok, 5},
        {"16#fF", RepeatCountStatus::ok, 255},
        {"#1A", RepeatCountStatus::ok, 26},
        {"36#z", RepeatCountStatus::ok, 35},
        {"+8#17", RepeatCountStatus::ok, 15},
        {"2147483648", RepeatCountStatus::tooLarge, 0},
        {"99999999999999999999", RepeatCountStatus::tooLarge, 0},
        {"16#80000000", RepeatCountStatus::tooLarge, 0},
        {"", RepeatCountStatus::zero, 0},
        {"+", RepeatCountStatus::zero, 0},
        {"0", RepeatCountStatus::zero, 0},
        {"-0", RepeatCountStatus::zero, 0},
        {"16#", RepeatCountStatus::zero, 0},
        {"#", RepeatCountStatus::zero, 0},
        {"-2", RepeatCountStatus::negative, 0},
        {"x", RepeatCountStatus::notInteger, 0},
        {"2.0", RepeatCountStatus::notInteger, 0},
        {"1a", RepeatCountStatus::notInteger, 0},
        {"2#102", RepeatCountStatus::notInteger, 0},
        {"16#-1", RepeatCountStatus::notInteger, 0},
        {"--2", RepeatCountStatus::notInteger, 0},
        {"2#1#1", RepeatCountStatus::secondBaseMark, 0},
        {"##", RepeatCountStatus::secondBaseMark, 0},
        {"1#1", RepeatCountStatus::baseOutOfRange, 0},
        {"37#1", RepeatCountStatus::baseOutOfRange, 0},
        {"0#1", RepeatCountStatus::baseOutOfRange, 0},
        {"99999999999#1", RepeatCountStatus::baseOutOfRange, 0},
        // Left to right: the first fault decides.
        {"2#3#", RepeatCountStatus::notInteger, 0},
        {"40#1#", RepeatCountStatus::baseOutOfRange, 0},
    };
    for (const Row& row : rows) {
        std::int32_t count = -1;
        EXPECT_EQ(readRepeatCount(row.text, count), row.status) << '"' << row.text << '"';
        if (row.status == RepeatCountStatus::ok) {
            EXPECT_EQ(count, row.count) << row.text;
        }
    }
}

TEST(NumberText, ConvertsTheSyntax) {
    const double largest = std::numeric_limits<double>::max();
    const double smallestSubnormal = std::numeric_limits<double>::denorm_min();
    struct Row {
        const char* text;
        double value;
    };
    const Row rows[] = {
        {"1500", 1500.0},        {"1500.", 1500.0},        {"+1500", 1500.0},
        {"001500", 1500.0},      {".5", 0.5},              {"-.5", -0.5},
        {"1.5e3", 1500.0},       {"1.5E3", 1500.0},        {"1.5D3", 1500.0},
        {"1.5d3", 1500.0},       {"15E+2", 1500.0},        {"15e+02", 1500.0},
        {"1.5+3", 1500.0},       {"1+2", 100.0},           {"1.5-3", 0.0015},
        {"15d-1", 1.5},          {"1.e1", 10.0},           {"0.1", 0.1},
        {"-0", -0.0},            {"0", 0.0},               {"-0.0e5", -0.0},
        {"0e99999999999999999999", 0.0},
        {"1e-400", 0.0},         {"-1e-400", -0.0},
        {"1e-99999999999999999999", 0.0},
        {"4.9e-324", smallestSubnormal},
        {"2.4703282292062328e-324", smallestSubnormal},  // just above half of it
        {"2.4703282292062327e-324", 0.0},               // just below half of it
        {"1.7976931348623157e308", largest},
        // Above the largest double but below it plus half its last unit.
        {"1.79769313486231580793728e308", largest},
        {"0.000000000000000000000000000000000001e36", 1.0},
        {"100000000000000000000000000000000000000e-38", 1.0},
    };
    for (const Row& row : rows) {
        double value = 12345.0;
        ASSERT_EQ(convertNumberText(row.text, value), NumberTextStatus::ok) << row.text;
        EXPECT_EQ(bitsOf(value), bitsOf(row.value)) << row.text << " gave " << value;
    }
}

TEST(NumberText, RejectsWhatIsNotANumberAndWhatIsTooLarge) {
    struct Row {
        const char* text;
        NumberTextStatus status;
    };
    const Row rows[] = {
        {"abc", NumberTextStatus::notANumber},     {"1500abc", NumberTextStatus::notANumber},
        {".", NumberTextStatus::notANumber},       {"+", NumberTextStatus::notANumber},
        {"", NumberTextStatus::notANumber},        {"1e", NumberTextStatus::notANumber},
        {"1e+", NumberTextStatus::notANumber},     {"1.5q3", NumberTextStatus::notANumber},
        {"1e1.5", NumberTextStatus::notANumber},   {"0x10", NumberTextStatus::notANumber},
        {"1+", NumberTextStatus::notANumber},      {"1..2", NumberTextStatus::notANumber},
        {"+-1", NumberTextStatus::notANumber},     {"1e+-2", NumberTextStatus::notANumber},
        {"1,5", NumberTextStatus::notANumber},     {"inf", NumberTextStatus::notANumber},
        {"nan", NumberTextStatus::notANumber},     {"1E5x", NumberTextStatus::notANumber},
        {"1ee5", NumberTextStatus::notANumber},    {"e5", NumberTextStatus::notANumber},
        {"1e400", NumberTextStatus::tooLarge},     {"-1e400", NumberTextStatus::tooLarge},
        {"1.8e308", NumberTextStatus::tooLarge},   {"1e999x", NumberTextStatus::tooLarge},
        {"1e99999999999999999999", NumberTextStatus::tooLarge},
        {"1.79769313486231580793729e308", NumberTextStatus::tooLarge},
    };
    for (const Row& row : rows) {
        double value = 12345.0;
        EXPECT_EQ(convertNumberText(row.text, value), row.status) << '"' << row.text << '"';
        EXPECT_EQ(textio::convertNumberTextExactly(row.text, value), row.status) << row.text;
        EXPECT_EQ(value, 12345.0) << row.text;
    }
    // A NUL byte is a character like any other, not the end of the text.
    double value = 0.0;
    EXPECT_EQ(convertNumberText(std::string_view("15\0", 3), value), NumberTextStatus::notANumber);
}

// At most 24 significant digits take part.  2^53 + 1 = 9007199254740993 is a
// tie between two doubles, so a digit that takes part above it would round up.
TEST(NumberText, DigitsPastTheTwentyFourthTakeNoPart) {
    struct Row {
        const char* text;
        const char* sameAs;  // the text with only the digits that take part
    };
    const Row rows[] = {
        // Fraction digits past the 24th are dropped, not rounded into the 24th.
        {"9007199254740993.000000001", "9007199254740992"},
        {"9007199254740993.000000009", "9007199254740992"},
        {"0.00009007199254740993000000009e20", "9007199254740992"},
        // Integer digits past the 24th count as zeros.
        {"9007199254740993000000001e-9", "9007199254740992"},
        {"1234567890123456789012345678", "1234567890123456789012340000"},
        {"-1.2345678901234567890123456789e-300", "-1.23456789012345678901234e-300"},
    };
    for (const Row& row : rows) {
        double value = 0.0;
        ASSERT_EQ(convertNumberText(row.text, value), NumberTextStatus::ok) << row.text;
        EXPECT_EQ(bitsOf(value), bitsOf(reference(row.sameAs))) << row.text;
    }
    // The same value with one more digit taking part rounds up.
    double above = 0.0;
    ASSERT_EQ(convertNumberText("9007199254740993.00000001", above), NumberTextStatus::ok);
    EXPECT_EQ(above, 9007199254740994.0);
}

// Around the hand-over from the exact fast path to the slow one: a
// significand of 2^53 and a power of ten up to 10^22 are decided at once,
// one more in either is not, and both sides give the nearest double.
TEST(NumberText, AgreesAcrossTheFastPathBounds) {
    const char* const texts[] = {
        "9007199254740992",       "9007199254740993",      "9007199254740995",
        "9007199254740992e22",    "9007199254740992e23",   "9007199254740992e-22",
        "9007199254740993e-22",   "9007199254740992e-23",  "1e22",
        "1e23",                   "1e-22",                 "1e-23",
        "-.0000000000000000000001", "0.00000000000000000000001",
        "1234567890123456789",    "1234567890123456789e-5", "12345678901234567890",
        "4503599627370497.5",     "1e0000000000000000000005", "1.7976931348623157e-22",
        "000000000000000000000000000000000123.25",
    };
    for (const char* text : texts) {
        double value = 0.0;
        ASSERT_EQ(convertNumberText(text, value), NumberTextStatus::ok) << text;
        EXPECT_EQ(bitsOf(value), bitsOf(reference(text))) << text;
        double exactly = 0.0;  // the exact conversion alone, past the fast path
        ASSERT_EQ(textio::convertNumberTextExactly(text, exactly), NumberTextStatus::ok);
        EXPECT_EQ(bitsOf(exactly), bitsOf(reference(text))) << text;
    }
}

// The common conversion on its own: where the number text it decides ends,
// or nullptr where it leaves the text to the slow path.
TEST(NumberText, CommonConversionStopsAtTheEndOfItsNumberText) {
    struct Row {
        const char* text;
        int end;  // -1: not decided
        double value;
    };
    const Row rows[] = {
        {"1.5e3 ", 5, 1500.0}, {"1.5e", 3, 1.5},      {"1.5d+", 3, 1.5},    {"1+", 1, 1.0},
        {"5.,", 2, 5.0},       {"1500abc", 4, 1500.0}, {"-0e999/", 6, -0.0}, {"2-1*", 3, 0.2},
        {".", -1, 0.0},        {"+", -1, 0.0},         {"", -1, 0.0},        {"e5", -1, 0.0},
        {"12345678901234567890 ", -1, 0.0},            {"1e23 ", -1, 0.0},   {"1e-23", -1, 0.0},
    };
    for (const Row& row : rows) {
        const std::string text = row.text;
        double value = 12345.0;
        const char* end = textio::convertCommonNumber(text.data(), text.data() + text.size(), value);
        if (row.end < 0) {
            EXPECT_EQ(end, nullptr) << '"' << text << '"';
            continue;
        }
        ASSERT_NE(end, nullptr) << '"' << text << '"';
        EXPECT_EQ(end - text.data(), row.end) << '"' << text << '"';
        EXPECT_EQ(bitsOf(value), bitsOf(row.value)) << '"' << text << '"';
    }
}

// A byte that is no digit inside a run of eight, at each place in it, in the
// integer digits and in the fraction: the digits run eight at a time where
// eight bytes are there, and the bytes just below '0' and just above '9'
// must end the run as any other does.  The number text ends before the byte;
// the text as a whole is no number.
TEST(NumberText, ANonDigitInsideARunOfEightEndsTheDigits) {
    for (const std::string prefix : {"", "-", "0."}) {
        for (const char bad : {'/', ':'}) {
            for (std::size_t place = 0; place < 8; ++place) {
                std::string text = prefix + "12345678" + "9";
                text[prefix.size() + place] = bad;
                SCOPED_TRACE('"' + text + '"');
                double value = 12345.0;
                EXPECT_EQ(convertNumberText(text, value), NumberTextStatus::notANumber);
                EXPECT_EQ(textio::convertNumberTextExactly(text, value), NumberTextStatus::notANumber);
                const std::string number = text.substr(0, prefix.size() + place);
                const char* end = textio::convertCommonNumber(text.data(), text.data() + text.size(), value);
                if (number.find_first_of("0123456789") == std::string::npos) {
                    EXPECT_EQ(end, nullptr) << "no digits before the byte: no number text";
                    continue;
                }
                ASSERT_NE(end, nullptr);
                EXPECT_EQ(end - text.data(), static_cast<std::ptrdiff_t>(number.size()));
                EXPECT_EQ(bitsOf(value), bitsOf(reference(number)));
            }
        }
    }
}

// The traps of the program armed for real: a trapped exception inside the
// conversion would end this test process.  Where the processor cannot trap,
// a flag of the conversion's own would reach the run's checked arithmetic.
TEST(NumberText, RaisesNoTrappedExceptionWhileTheTrapsAreArmed) {
    struct Row {
        const char* text;
        NumberTextStatus status;
        const char* sameAs;
    };
    const Row rows[] = {
        {"1e400", NumberTextStatus::tooLarge, nullptr},
        {"1.8e308", NumberTextStatus::tooLarge, nullptr},
        {"1e999x", NumberTextStatus::tooLarge, nullptr},
        {"1e-400", NumberTextStatus::ok, "0"},
        {"-1e-400", NumberTextStatus::ok, "-0"},
        {"4.9e-324", NumberTextStatus::ok, "4.9e-324"},
        {"2.2250738585072011e-308", NumberTextStatus::ok, "2.2250738585072011e-308"},
        {"1.7976931348623157e308", NumberTextStatus::ok, "1.7976931348623157e308"},
        {"123456789012345678901234", NumberTextStatus::ok, "123456789012345678901234"},
        {"1.23456789012345678901234-250", NumberTextStatus::ok, "1.23456789012345678901234e-250"},
        {"9.87654321d22", NumberTextStatus::ok, "9.87654321e22"},
        {"1234567.25-22", NumberTextStatus::ok, "1234567.25e-22"},
    };
    ASSERT_EQ(support::enableTraps(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), support::processorTraps());
    for (const Row& row : rows) {
        double value = 0.0;
        std::feclearexcept(FE_ALL_EXCEPT);
        const NumberTextStatus status = convertNumberText(row.text, value);
        const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
        support::disableTraps(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
        EXPECT_EQ(raised, 0) << row.text;
        EXPECT_EQ(status, row.status) << row.text;
        if (row.sameAs != nullptr) {
            EXPECT_EQ(bitsOf(value), bitsOf(reference(row.sameAs))) << row.text;
        }
        support::enableTraps(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    }
    const int armed = support::enabledTraps();
    support::disableTraps(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    // The conversion leaves the armed traps as they were.
    EXPECT_EQ(armed, support::processorTraps() ? FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW : 0);
}

// Random decimal texts of up to 17 significant digits over the whole range
// and past it, written in every exponent form, against the library's strtod
// of the same value written plainly.
TEST(NumberText, MatchesAnExactReferenceOnRandomTexts) {
    std::mt19937_64 random(20261218);
    auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    const char* const letters[] = {"E", "e", "D", "d", ""};
    int converted = 0;
    for (int round = 0; round < 200000; ++round) {
        const unsigned digitCount = 1 + below(17);
        std::string digits;
        for (unsigned k = 0; k < digitCount; ++k) digits += static_cast<char>('0' + below(10));
        const unsigned point = below(digitCount + 1);  // digits before the point
        const int exponent = static_cast<int>(below(720)) - 360 - static_cast<int>(point);
        const char* sign = below(3) == 0 ? "-" : (below(2) == 0 ? "+" : "");

        std::string significand = std::string(below(3), '0') + digits.substr(0, point);
        if (point < digitCount || below(2) == 0) significand += '.';
        significand += digits.substr(point);

        // The reader's form: any letter, or none with the sign that then must stand.
        const char* letter = letters[below(5)];
        std::string exponentText = std::to_string(exponent < 0 ? -exponent : exponent);
        if (exponent < 0) {
            exponentText = "-" + exponentText;
        } else if (*letter == '\0' || below(2) == 0) {
            exponentText = "+" + exponentText;
        }
        const std::string text = sign + significand + letter + exponentText;
        const std::string plain = sign + significand + "e" + std::to_string(exponent);

        const double expected = reference(plain);
        double value = 0.0;
        const NumberTextStatus status = convertNumberText(text, value);
        if (std::isinf(expected)) {
            ASSERT_EQ(status, NumberTextStatus::tooLarge) << text;
            continue;
        }
        ASSERT_EQ(status, NumberTextStatus::ok) << text;
        ASSERT_EQ(bitsOf(value), bitsOf(expected)) << text << " against " << plain;
        ++converted;
    }
    EXPECT_GT(converted, 150000);  // most texts are in range, so the comparison has weight
}

// --- The exact path against an exact reference ---------------------------
//
// The reference knows nothing of the conversion: a plain arbitrary-precision
// natural number, exact values n x 2^twos x 5^fives made of it, and the
// definition of the nearest double.  The double at bits b is the one nearest
// to a value v (ties to even) when 2v lies between the sums of b with its
// neighbours b - 1 and b + 1 (the doubles' bits are consecutive), equal to
// one of them only for an even b; the value past the largest double is the
// one at or above the largest plus 2^1024, the bits of infinity read as a
// double of the next binade.

class Natural {
public:
    explicit Natural(std::uint64_t value = 0) {
        for (; value != 0; value >>= 32) limbs_.push_back(static_cast<std::uint32_t>(value));
    }

    void multiplyAdd(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::uint32_t& limb : limbs_) {
            carry += std::uint64_t{limb} * factor;
            limb = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }

    void timesPowerOfTwo(int count) {
        for (; count >= 31; count -= 31) multiplyAdd(std::uint32_t{1} << 31, 0);
        multiplyAdd(std::uint32_t{1} << count, 0);
    }
    void timesPowerOfFive(int count) {
        for (; count >= 13; count -= 13) multiplyAdd(1220703125, 0);  // 5^13
        for (; count > 0; --count) multiplyAdd(5, 0);
    }

    void add(const Natural& other) {
        std::uint64_t carry = 0;
        for (std::size_t k = 0; k < std::max(limbs_.size(), other.limbs_.size()) || carry != 0; ++k) {
            if (k == limbs_.size()) limbs_.push_back(0);
            carry += std::uint64_t{limbs_[k]} + (k < other.limbs_.size() ? other.limbs_[k] : 0);
            limbs_[k] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
    }

    // The decimal digits, most significant first ("0" for zero).
    std::string decimal() const {
        Natural rest = *this;
        std::string digits;
        while (!rest.limbs_.empty()) {
            std::uint64_t remainder = 0;
            for (std::size_t k = rest.limbs_.size(); k-- > 0;) {
                remainder = remainder << 32 | rest.limbs_[k];
                rest.limbs_[k] = static_cast<std::uint32_t>(remainder / 10);
                remainder %= 10;
            }
            while (!rest.limbs_.empty() && rest.limbs_.back() == 0) rest.limbs_.pop_back();
            digits.insert(digits.begin(), static_cast<char>('0' + remainder));
        }
        return digits.empty() ? "0" : digits;
    }

    friend std::strong_ordering operator<=>(const Natural& a, const Natural& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() <=> b.limbs_.size();
        return std::lexicographical_compare_three_way(a.limbs_.rbegin(), a.limbs_.rend(),
                                                      b.limbs_.rbegin(), b.limbs_.rend());
    }

private:
    std::vector<std::uint32_t> limbs_;  // lowest first, no leading zero limb
};

struct Exact {
    Natural n;
    int twos = 0;
    int fives = 0;
};

// Both brought to the smallest powers of two and five they share.
std::strong_ordering compare(Exact a, Exact b) {
    const int twos = std::min(a.twos, b.twos);
    const int fives = std::min(a.fives, b.fives);
    for (Exact* side : {&a, &b}) {
        side->n.timesPowerOfTwo(side->twos - twos);
        side->n.timesPowerOfFive(side->fives - fives);
    }
    return a.n <=> b.n;
}

// The sum of the doubles at two bit patterns (non-negative, infinity read
// as 2^1024), exactly.
Exact sumOfDoubles(std::uint64_t a, std::uint64_t b) {
    auto split = [](std::uint64_t bits, std::uint64_t& m, int& unit) {
        const auto field = static_cast<int>(bits >> 52);
        m = (bits & ((std::uint64_t{1} << 52) - 1)) | (field != 0 ? std::uint64_t{1} << 52 : 0);
        unit = std::max(field, 1) - 1075;
    };
    std::uint64_t ma = 0, mb = 0;
    int ua = 0, ub = 0;
    split(a, ma, ua);
    split(b, mb, ub);
    const int unit = std::min(ua, ub);
    Exact sum{Natural(ma), unit, 0};
    sum.n.timesPowerOfTwo(ua - unit);
    Natural other(mb);
    other.timesPowerOfTwo(ub - unit);
    sum.n.add(other);
    return sum;
}

// A decimal value: digits (no sign) x 10^exponent.
struct Decimal {
    std::string digits;
    int exponent = 0;

    std::string text() const { return digits + "e" + std::to_string(exponent); }
    Exact twice() const {
        Exact value{Natural(0), exponent + 1, exponent};
        for (char digit : digits) value.n.multiplyAdd(10, static_cast<std::uint32_t>(digit - '0'));
        return value;
    }
};

constexpr std::uint64_t largestBits = 0x7FEFFFFFFFFFFFFF;
constexpr std::uint64_t infinityBits = 0x7FF0000000000000;

// Whether the double at `bits` is the nearest to `value`: an assertion
// result that says which bound is broken.
testing::AssertionResult isNearest(const Decimal& value, std::uint64_t bits) {
    const Exact twice = value.twice();
    if (bits > 0) {
        const auto order = compare(twice, sumOfDoubles(bits - 1, bits));
        if (order < 0 || (order == 0 && bits % 2 != 0)) {
            return testing::AssertionFailure() << value.text() << " is below the double at " << bits;
        }
    }
    const auto order = compare(twice, sumOfDoubles(bits, bits + 1));
    if (order > 0 || (order == 0 && bits % 2 != 0)) {
        return testing::AssertionFailure() << value.text() << " is above the double at " << bits;
    }
    return testing::AssertionSuccess();
}

bool roundsPastTheLargest(const Decimal& value) {
    return compare(value.twice(), sumOfDoubles(largestBits, infinityBits)) >= 0;
}

// Far outside the range the answer needs no arithmetic: below 10^-400 every
// value is nearer to zero than to the smallest subnormal (about 4.9e-324),
// from 10^400 on every value is past the largest double (about 1.8e308).
enum class Far { no, belowTheRange, aboveTheRange };
Far farOutside(const Decimal& value) {
    const auto magnitude = static_cast<long long>(value.digits.size()) + value.exponent;
    if (magnitude < -400) return Far::belowTheRange;
    if (magnitude > 400) return Far::aboveTheRange;
    return Far::no;
}

// The exact path's result for `value` (written plainly, with `sign`),
// held against the reference: ok and the nearest double, or tooLarge.
testing::AssertionResult exactPathAgrees(const Decimal& value, bool negative = false) {
    const std::string text = (negative ? "-" : "") + value.text();
    double converted = 0.0;
    const NumberTextStatus status = textio::convertNumberTextExactly(text, converted);
    const Far far = farOutside(value);
    if (far == Far::belowTheRange) {
        if (status == NumberTextStatus::ok && bitsOf(converted) == bitsOf(negative ? -0.0 : 0.0)) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << text << " is not a zero of its sign";
    }
    if (far == Far::aboveTheRange || roundsPastTheLargest(value)) {
        if (status == NumberTextStatus::tooLarge) return testing::AssertionSuccess();
        return testing::AssertionFailure() << text << " is past the largest double, yet converted";
    }
    if (status != NumberTextStatus::ok) return testing::AssertionFailure() << text << " not converted";
    if (std::signbit(converted) != negative) return testing::AssertionFailure() << text << ": wrong sign";
    return isNearest(value, bitsOf(std::fabs(converted)));
}

// The first 24 digits of `digits` take part; the reference gets them alone.
Decimal significantPart(const std::string& digits, int exponent) {
    if (digits.size() <= 24) return {digits, exponent};
    return {digits.substr(0, 24), exponent + static_cast<int>(digits.size()) - 24};
}

TEST(ExactConversion, ConvertsTheHardCasesToTheNearestDouble) {
    struct Row {
        const char* digits;
        int exponent;
    };
    const Row rows[] = {
        // 2^53 + 1, the tie between 2^53 and 2^53 + 2, and one unit of the
        // 24th digit either side of it; 2^52 + 1.5, a tie up to even.
        {"9007199254740993", 0},
        {"900719925474099300000000", -8},
        {"900719925474099300000001", -8},
        {"900719925474099299999999", -8},
        {"45035996273704975", -1},
        // The tie between 1 and the next double, 1 + 2^-53, cut to 24 digits.
        {"100000000000000011102230", -23},
        {"100000000000000011102231", -23},
        // The largest subnormal, the smallest normal and the tie between them.
        {"22250738585072009", -324},
        {"22250738585072014", -324},
        {"222507385850720113605740", -331},
        {"222507385850720113605741", -331},
        // The smallest subnormal, and around half of it.
        {"49406564584124654", -340},
        {"247032822920623272088284", -347},
        {"247032822920623272088285", -347},
        // The largest double, and around the first value past it.
        {"17976931348623157", 292},
        {"179769313486231580793728", 285},
        {"179769313486231580793729", 285},
        // 17, 19, 20, 24 and 25 digits (the 25th takes no part).
        {"12345678901234567", -200},
        {"1234567890123456789", 100},
        {"12345678901234567890", -5},
        {"98765432109876543211", 250},
        {"123456789012345678901234", -320},
        {"999999999999999999999999", 284},
        {"1234567890123456789012345", 10},
        {"9007199254740993000000009", -9},
        // Exponents far outside the range.
        {"1", -400},
        {"999999999999999999999999", -348},
        {"1", 400},
        {"1", -999999999},
        {"1", 999999999},
    };
    for (const Row& row : rows) {
        const Decimal value = significantPart(row.digits, row.exponent);
        EXPECT_TRUE(exactPathAgrees(value));
        EXPECT_TRUE(exactPathAgrees(value, true));
        // The C library's conversion of the digits that take part, as a
        // second reference.
        double converted = 0.0;
        const std::string text = std::string(row.digits) + "e" + std::to_string(row.exponent);
        const NumberTextStatus status = textio::convertNumberTextExactly(text, converted);
        const double expected = reference(value.text());
        EXPECT_EQ(status, std::isinf(expected) ? NumberTextStatus::tooLarge : NumberTextStatus::ok) << text;
        if (status == NumberTextStatus::ok) {
            EXPECT_EQ(bitsOf(converted), bitsOf(expected)) << text;
        }
    }
}

// Random values of 1 to 26 digits over the range and past it, and the
// hardest texts there are: the halfway point between a random double and
// the next, cut to 24 digits, and one unit of the 24th digit above and below.
TEST(ExactConversion, MatchesTheExactReferenceOnRandomAndHalfwayValues) {
    std::mt19937_64 random(20261219);
    for (int round = 0; round < 10000; ++round) {
        std::string digits(1, static_cast<char>('1' + random() % 9));
        const auto more = random() % 26;
        for (std::uint64_t k = 0; k < more; ++k) digits += static_cast<char>('0' + random() % 10);
        const int exponent = static_cast<int>(random() % 700) - 360;
        ASSERT_TRUE(exactPathAgrees(significantPart(digits, exponent)));
    }
    for (int round = 0; round < 5000; ++round) {
        const std::uint64_t bits = random() % largestBits;
        // The halfway point (2m + 1) x 2^(unit - 1), written in decimal.
        const auto field = static_cast<int>(bits >> 52);
        const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (field != 0 ? std::uint64_t{1} << 52 : 0);
        const int twos = std::max(field, 1) - 1076;
        Natural halfway(2 * m + 1);
        int exponent = 0;
        if (twos >= 0) {
            halfway.timesPowerOfTwo(twos);
        } else {
            halfway.timesPowerOfFive(-twos);
            exponent = twos;
        }
        const Decimal cut = significantPart(halfway.decimal(), exponent);
        Natural above(0);
        for (char digit : cut.digits) above.multiplyAdd(10, static_cast<std::uint32_t>(digit - '0'));
        above.multiplyAdd(1, 1);
        std::string lower = cut.digits;  // one unit below: 1000 becomes 0999
        std::size_t k = lower.size();
        while (lower[--k] == '0') lower[k] = '9';
        --lower[k];
        ASSERT_TRUE(exactPathAgrees(cut));
        ASSERT_TRUE(exactPathAgrees({above.decimal(), cut.exponent}));
        ASSERT_TRUE(exactPathAgrees({lower, cut.exponent}));
    }
}

}  // namespace
