// The run's arithmetic checked through the exception flags, as where the
// processor cannot trap, and by the values, as where there are no flags
// either (WebAssembly), each forced on a test platform whatever this
// processor does: each exception ends the run with the report the trap
// gives, after the records written before it; nothing else counts.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_system.h"
#include "textio/checked_arithmetic.h"
#include "textio/free_form_output.h"
#include "textio/number_text.h"
#include "textio/io_api.h"
#include "textio/run.h"

namespace {

using support::exitStatusOf;

volatile double zero = 0.0;
volatile double huge = 1e308;
volatile double tiny = 1e-308;
volatile double sink = 0.0;

// How the test platform's processor reports the exceptions.
enum class Reporting { traps, flags, values };
// The two ways without traps, each checked alike.
constexpr Reporting withoutTraps[] = {Reporting::flags, Reporting::values};
const char* nameOf(Reporting reporting) {
    return reporting == Reporting::flags ? "by the flags" : "by the values";
}

// A run started with its arithmetic reported as `reporting` says, one
// record written to a file and one shown, every flag clear.
struct StartedRun {
    support::TestSystem system;
    textio::Runtime run{system};  // the program's own handler: the report, then the end

    explicit StartedRun(Reporting reporting) {
        system.processorTraps = reporting == Reporting::traps;
        system.flagsUnavailable = reporting == Reporting::values;
        textio::startRun(run);
        textio::openUnit(run, 3, "kept.dat", 8);
        textio::writeFreeFormText(run, 3, {{"before", 6}});
        textio::writeFreeFormText(run, textio::consoleOutputUnit, {{"shown", 5}});
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    ~StartedRun() {
        textio::checkArithmetic(textio::ArithmeticCheck::byTraps);
        std::feclearexcept(FE_ALL_EXCEPT);
    }
};

struct CheckedArithmetic : ::testing::Test {
    support::TempDir dir;
};

TEST_F(CheckedArithmetic, EachExceptionEndsTheRunWithTheTrapsReportAfterTheRecordsBefore) {
    struct Case {
        const char* name;
        double (*operation)();
        std::string report;
    };
    const std::string divide = "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n";
    const std::string overflow = "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n";
    const std::string invalid = "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n";
    const std::vector<Case> cases = {
        {"divide", [] { return textio::checkedQuotient(1.0, zero); }, divide},
        {"divide a negative", [] { return textio::checkedQuotient(-huge, -zero); }, divide},
        {"overflow of a product", [] { return textio::checkedProduct(huge, 10.0); }, overflow},
        {"overflow of a sum", [] { return textio::checkedSum(huge, huge); }, overflow},
        {"overflow of a difference", [] { return textio::checkedDifference(-huge, huge); }, overflow},
        {"overflow of a quotient", [] { return textio::checkedQuotient(huge, 0.5); }, overflow},
        {"invalid: zero by zero", [] { return textio::checkedQuotient(zero, zero); }, invalid},
        {"invalid: an infinity less itself",
         [] { return textio::checkedDifference(huge * 10.0, huge * 10.0); }, invalid},
        {"invalid: zero times an infinity", [] { return textio::checkedProduct(zero, huge * 10.0); },
         invalid},
    };
    for (const Reporting reporting : withoutTraps)
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + nameOf(reporting));
        StartedRun started(reporting);
        bool after = false;
        EXPECT_EQ(exitStatusOf([&] {
                      sink = c.operation();
                      after = true;
                  }),
                  1);
        EXPECT_FALSE(after) << "the run ends at the operation";
        EXPECT_EQ(started.system.errors, c.report);
        EXPECT_EQ(started.system.output, "shown\r\n");
        EXPECT_EQ(support::readFile("kept.dat"), " before\r\n");
    }
}

TEST_F(CheckedArithmetic, TheFirstRaisedExceptionDecidesAndTheOthersAreNoFailure) {
    for (const Reporting reporting : withoutTraps) {
        SCOPED_TRACE(nameOf(reporting));
        StartedRun started(reporting);
        // Underflow and inexact are no failure of the run; the result is the operation's.
        EXPECT_EQ(textio::checkedProduct(tiny, tiny), 0.0);
        EXPECT_EQ(textio::checkedQuotient(huge, 3.0), 1e308 / 3.0);
        EXPECT_EQ(textio::checkedDifference(0.1, 0.3), 0.1 - 0.3);
        // One operation's result, checked before the next one runs: an overflow
        // ends the run before an invalid operation after it.
        EXPECT_EQ(exitStatusOf([&] {
                      const double product = textio::checkedProduct(huge, 10.0);
                      sink = textio::checkedDifference(product, product);
                  }),
                  1);
        EXPECT_EQ(started.system.errors,
                  "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n");
    }
}

// By the values, an operation on an infinity or a NaN that the traps would
// let pass is no failure: only a NaN made from numbers, or an infinity made
// from finite numbers, is one.
TEST_F(CheckedArithmetic, ByTheValuesWhatTheTrapsLetPassIsNoFailure) {
    StartedRun started(Reporting::values);
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(textio::checkedSum(infinity, 1.0), infinity);
    EXPECT_EQ(textio::checkedProduct(infinity, -2.0), -infinity);
    EXPECT_EQ(textio::checkedQuotient(infinity, zero), infinity);
    EXPECT_EQ(textio::checkedQuotient(1.0, infinity), 0.0);
    EXPECT_TRUE(std::isnan(textio::checkedSum(nan, 1.0)));
    EXPECT_TRUE(std::isnan(textio::checkedDifference(infinity, nan)));
    EXPECT_EQ(started.system.errors, "");
    EXPECT_EQ(exitStatusOf([&] { textio::stopRun(started.run); }), 0);
    EXPECT_EQ(support::readFile("kept.dat"), " before\r\n");
}

// The number conversion at the ends of the range, past its fast path,
// leaves no flag of its own for the next check to find.
TEST_F(CheckedArithmetic, TheNumberConversionKeepsItsFlagsOut) {
    StartedRun started(Reporting::flags);
    double value = 0.0;
    EXPECT_EQ(textio::convertNumberText("1e400", value), textio::NumberTextStatus::tooLarge);
    EXPECT_EQ(textio::convertNumberText("1.79769313486231580793729e308", value),
              textio::NumberTextStatus::tooLarge);
    EXPECT_EQ(textio::convertNumberText("2.47032822920623272088285e-324", value),
              textio::NumberTextStatus::ok);
    EXPECT_EQ(textio::checkedProduct(value, 1.0), 4.9406564584124654e-324);
    EXPECT_EQ(textio::convertNumberText("1.7976931348623157e308", value),
              textio::NumberTextStatus::ok);
    EXPECT_EQ(textio::checkedProduct(value, 0.5), 0.5 * 1.7976931348623157e308);
    EXPECT_EQ(started.system.errors, "");
    EXPECT_EQ(exitStatusOf([&] { textio::stopRun(started.run); }), 0);
    EXPECT_EQ(support::readFile("kept.dat"), " before\r\n");
}

// Where the traps report, a check never reads the flags: a flag raised
// without a trap (none is armed on the test platform) goes unseen.
TEST_F(CheckedArithmetic, WhereTheTrapsReportTheFlagsAreNotRead) {
    StartedRun started(Reporting::traps);
    sink = huge * 10.0;
    EXPECT_EQ(textio::checkedProduct(2.0, 2.0), 4.0);
    EXPECT_EQ(textio::checkedQuotient(1.0, zero), huge * 10.0);
    EXPECT_EQ(started.system.errors, "");
    EXPECT_EQ(exitStatusOf([&] { textio::stopRun(started.run); }), 0);
}

// A processor that can neither trap nor raise the flags starts the run, its
// arithmetic then judged by the values: the flags are never read, so a flag
// raised is no failure, and an overflow still is.
TEST_F(CheckedArithmetic, NeitherTrapsNorFlagsChecksByTheValues) {
    StartedRun started(Reporting::values);
    sink = huge * 10.0;  // raises the overflow flag, unchecked
    EXPECT_EQ(textio::checkedProduct(2.0, 2.0), 4.0);
    EXPECT_EQ(started.system.errors, "");
    EXPECT_EQ(exitStatusOf([&] { sink = textio::checkedProduct(huge, 2.0); }), 1);
    EXPECT_EQ(started.system.errors, "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n");
}

}  // namespace
