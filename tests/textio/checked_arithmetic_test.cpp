// The run's arithmetic checked through the exception flags, as where the
// processor cannot trap, forced on a test platform whatever this processor
// does: each exception ends the run with the report the trap gives, after
// the records written before it; nothing else counts.
#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_system.h"
#include "textio/checked_arithmetic.h"
#include "textio/free_form_output.h"
#include "textio/number_text.h"
#include "textio/open_close.h"
#include "textio/run.h"

namespace {

using support::exitStatusOf;

volatile double zero = 0.0;
volatile double huge = 1e308;
volatile double tiny = 1e-308;
volatile double sink = 0.0;

// How the test platform's processor reports the exceptions.
enum class Reporting { traps, flags };

// A run started with its arithmetic reported as `reporting` says, one
// record written to a file and one shown, every flag clear.
struct StartedRun {
    support::TestSystem system;
    textio::Runtime run{system};  // the program's own handler: the report, then the end

    explicit StartedRun(Reporting reporting) {
        system.processorTraps = reporting == Reporting::traps;
        textio::startRun(run);
        textio::openUnit(run, 3, "kept.dat", 8);
        textio::writeFreeFormText(run, 3, {{"before", 6}});
        textio::writeFreeFormText(run, textio::consoleOutputUnit, {{"shown", 5}});
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    ~StartedRun() {
        textio::checkArithmeticByTraps();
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
    const std::vector<Case> cases = {
        {"divide", [] { return 1.0 / zero; },
         "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
        {"overflow", [] { return huge * 10.0; },
         "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n"},
        {"invalid", [] { return zero / zero; },
         "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartedRun started(Reporting::flags);
        bool after = false;
        EXPECT_EQ(exitStatusOf([&] {
                      sink = textio::checked(c.operation());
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
    StartedRun started(Reporting::flags);
    // Underflow and inexact are no failure of the run; the result is the operation's.
    EXPECT_EQ(textio::checked(tiny * tiny), 0.0);
    EXPECT_EQ(textio::checked(huge / 3.0), 1e308 / 3.0);
    // One operation's result, checked before the next one runs: an overflow
    // ends the run before an invalid operation after it.
    EXPECT_EQ(exitStatusOf([&] {
                  const double product = textio::checked(huge * 10.0);
                  sink = textio::checked(product - product);
              }),
              1);
    EXPECT_EQ(started.system.errors, "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n");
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
    EXPECT_EQ(textio::checked(value * 1.0), 4.9406564584124654e-324);
    EXPECT_EQ(textio::convertNumberText("1.7976931348623157e308", value),
              textio::NumberTextStatus::ok);
    EXPECT_EQ(textio::checked(value * 0.5), 0.5 * 1.7976931348623157e308);
    EXPECT_EQ(started.system.errors, "");
    EXPECT_EQ(exitStatusOf([&] { textio::stopRun(started.run); }), 0);
    EXPECT_EQ(support::readFile("kept.dat"), " before\r\n");
}

// Where the traps report, a check never reads the flags: a flag raised
// without a trap (none is armed on the test platform) goes unseen.
TEST_F(CheckedArithmetic, WhereTheTrapsReportTheFlagsAreNotRead) {
    StartedRun started(Reporting::traps);
    sink = huge * 10.0;
    EXPECT_EQ(textio::checked(2.0 * 2.0), 4.0);
    EXPECT_EQ(started.system.errors, "");
    EXPECT_EQ(exitStatusOf([&] { textio::stopRun(started.run); }), 0);
}

// A processor that can neither trap nor raise the flags: the start-up
// failure, before anything is written.
TEST_F(CheckedArithmetic, NeitherTrapsNorFlagsIsAStartUpFailure) {
    support::TestSystem system;
    system.processorTraps = false;
    system.flagsUnavailable = true;
    textio::Runtime run{system};
    EXPECT_EQ(exitStatusOf([&] { textio::startRun(run); }), 255);
    EXPECT_EQ(system.errors, "\r\nruntime error R6002\r\n- floating-point support not available\r\n");
    EXPECT_EQ(system.output, "");
}

}  // namespace
