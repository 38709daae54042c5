// Repeat counts and number texts, without a unit: the syntax, the 24-digit
// rule, the range limits and the rounding of the conversion.
#include "textio/number_text.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/native_system.h"
#include "tests/support/floating_point_traps.h"
#include "textio/platform_trap_hold.h"

namespace {

using textio::convertNumberText;
using textio::NumberTextStatus;
using textio::readRepeatCount;
using textio::RepeatCountStatus;

textio::NoTrapsArmed noTraps;  // the test process has its traps disarmed but where a test arms them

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
        ASSERT_EQ(convertNumberText(row.text, value, noTraps), NumberTextStatus::ok) << row.text;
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
        EXPECT_EQ(convertNumberText(row.text, value, noTraps), row.status) << '"' << row.text << '"';
        EXPECT_EQ(textio::convertNumberTextExactly(row.text, value, noTraps), row.status) << row.text;
        EXPECT_EQ(value, 12345.0) << row.text;
    }
    // A NUL byte is a character like any other, not the end of the text.
    double value = 0.0;
    EXPECT_EQ(convertNumberText(std::string_view("15\0", 3), value, noTraps), NumberTextStatus::notANumber);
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
        ASSERT_EQ(convertNumberText(row.text, value, noTraps), NumberTextStatus::ok) << row.text;
        EXPECT_EQ(bitsOf(value), bitsOf(reference(row.sameAs))) << row.text;
    }
    // The same value with one more digit taking part rounds up.
    double above = 0.0;
    ASSERT_EQ(convertNumberText("9007199254740993.00000001", above, noTraps), NumberTextStatus::ok);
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
        ASSERT_EQ(convertNumberText(text, value, noTraps), NumberTextStatus::ok) << text;
        EXPECT_EQ(bitsOf(value), bitsOf(reference(text))) << text;
        double exactly = 0.0;  // the exact conversion alone, past the fast path
        ASSERT_EQ(textio::convertNumberTextExactly(text, exactly, noTraps), NumberTextStatus::ok);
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
                EXPECT_EQ(convertNumberText(text, value, noTraps), NumberTextStatus::notANumber);
                EXPECT_EQ(textio::convertNumberTextExactly(text, value, noTraps), NumberTextStatus::notANumber);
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
    platform::NativeSystem system;
    textio::PlatformTrapHold traps(system);  // the platform's own hold, as the reader's
    ASSERT_EQ(support::enableTraps(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), support::processorTraps());
    for (const Row& row : rows) {
        double value = 0.0;
        std::feclearexcept(FE_ALL_EXCEPT);
        const NumberTextStatus status = convertNumberText(row.text, value, traps);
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
    // Held traps are back after each call.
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
        const NumberTextStatus status = convertNumberText(text, value, noTraps);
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

}  // namespace
