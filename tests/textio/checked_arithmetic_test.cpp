// The run's arithmetic checked through the exception flags, as where the
// processor cannot trap, forced on a test platform whatever this processor
// does: each exception ends the run with the report the trap gives, after
// the records written before it; nothing else counts.
#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <vector>

#include "platform/floating_point.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_system.h"
#include "textio/checked_arithmetic.h"
#include "textio/free_form_output.h"
#include "textio/number_text.h"
#include "textio/open_close.h"
#include "textio/run.h"

namespace {

using platform::FloatingPointReporting;
using support::exitStatusOf;

volatile double zero = 0.0;
volatile double huge = 1e308;
volatile double tiny = 1e-308;
volatile double sink = 0.0;

// A run started with its arithmetic reported as `reporting` says, one
// record written to a file and one shown, every flag clear.
struct StartedRun {
    support::TestSystem system;
    textio::Runtime run{system};  // the program's own handler: the report, then the end

    explicit StartedRun(FloatingPointReporting reporting) {
        system.floatingPoint = reporting;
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
        StartedRun started(FloatingPointReporting::flags);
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
    StartedRun started(FloatingPointReporting::flags);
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

TEST_F(CheckedArithmetic, TheHeldLibraryRoutinesKeepTheirFlagsOut) {
    StartedRun started(FloatingPointReporting::flags);
    {
        platform::TrapsHeld held;
        sink = huge * 10.0;
        sink = zero / zero;
    }
    double value = 0.0;
    EXPECT_EQ(textio::convertNumberText("1e400", value), textio::NumberTextStatus::tooLarge);
    EXPECT_EQ(textio::convertNumberText("1.7976931348623157e308", value), textio::NumberTextStatus::ok);
    EXPECT_EQ(textio::checked(value * 0.5), 0.5 * 1.7976931348623157e308);
    EXPECT_EQ(started.system.errors, "");
    EXPECT_EQ(exitStatusOf([&] { textio::stopRun(started.run); }), 0);
    EXPECT_EQ(support::readFile("kept.dat"), " before\r\n");
}

// Where the traps report, a check never reads the flags: a flag raised
// without a trap (none is armed on the test platform) goes unseen.
TEST_F(CheckedArithmetic, WhereTheTrapsReportTheFlagsAreNotRead) {
    StartedRun started(FloatingPointReporting::traps);
    sink = huge * 10.0;
    EXPECT_EQ(textio::checked(2.0 * 2.0), 4.0);
    EXPECT_EQ(started.system.errors, "");
    EXPECT_EQ(exitStatusOf([&] { textio::stopRun(started.run); }), 0);
}

}  // namespace
