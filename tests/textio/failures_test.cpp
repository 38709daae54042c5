// The report of a failure, the end of the run and the normal stop, through
// the program's own failure handler on a test platform whose exit unwinds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_system.h"
#include "textio/edited_output.h"
#include "textio/terminator.h"
#include "textio/free_form_output.h"
#include "textio/free_form_reader.h"
#include "textio/run.h"
#include "textio/io_api.h"

namespace {

using support::exitStatusOf;
using textio::StatementKind;

// Checks what a run leaves behind when it fails or stops: the bytes of the report, the console
// output, the files and the exit status. A Runtime built from the system alone uses the program's
// own failure handler, which reports and then exits; exitStatusOf catches that exit and returns
// its status. The tests go from the parts, report layout and the mapping of platform failures, to
// whole statements, then to the end of a run and its start. A normal stop gives status 0, a
// failure during the run 1, and a failure to start 255.
TEST(FailureReport, LayoutForEveryStatementKind) {
    struct Case {
        textio::RunTimeError failure;
        std::string bytes;
    };
    // The statement kind shapes the first line: file statements show the file in parentheses,
    // arithmetic shows MATH without one, and none stops after the number. An empty phrase drops
    // its "- " as well but keeps the line end, so that report closes with an empty line.
    const std::vector<Case> cases = {
        {{'F', 6501, StatementKind::read, "KVR_coeff_00.inp", "end of data"},
         "\r\nrun-time error F6501: READ(KVR_coeff_00.inp)\r\n- end of data\r\n"},
        {{'F', 6421, StatementKind::write, "r.dat", "no access"},
         "\r\nrun-time error F6421: WRITE(r.dat)\r\n- no access\r\n"},
        {{'F', 6422, StatementKind::close, "r.dat", "full"},
         "\r\nrun-time error F6422: CLOSE(r.dat)\r\n- full\r\n"},
        {{'F', 6416, StatementKind::open, "x", ""}, "\r\nrun-time error F6416: OPEN(x)\r\n\r\n"},
        {{'M', 6103, StatementKind::arithmetic, "", "floating-point error: divide by zero"},
         "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
        {{'F', 6700, StatementKind::none, "", "no memory"},
         "\r\nrun-time error F6700\r\n- no memory\r\n"},
    };
    for (const Case& c : cases) {
        support::TestSystem system;
        textio::writeFailureReport(system, c.failure);
        EXPECT_EQ(system.errors, c.bytes);
    }
}

// Statements that fail, each of another kind and cause, through the
// program's own handler: the report's bytes, with the phrase that states
// the failure, and the end of the run with status 1.
TEST(FailureReport, FailingStatementsReportWhatFailed) {
    struct Case {
        std::string name;
        std::string input;  // the coefficient file "in.dat", opened on unit 7 first
        std::function<void(textio::Runtime&)> statements;
        std::string errors;
    };
    // Builds a statement that reads count reals from unit 7. A case asks for just enough values to
    // reach its fault: "1 2" with read(3) fails on the third, "1 g10" with read(2) on the second.
    auto read = [](int count) {
        return [count](textio::Runtime& run) {
            double value = 0.0;
            textio::FreeFormReader& reader = textio::beginFreeFormInput(run, 7);
            for (int i = 0; i < count; ++i) textio::inputReal(reader, value);
            textio::end(reader);
        };
    };
    auto edit = [](std::string format, std::vector<double> values, int unit = 7) {
        // Captured by value, because the parameters of edit are gone by the time the case runs;
        // the format pointer handed over below points into the closure's own copy.
        return [format, values, unit](textio::Runtime& run) {
            textio::EditedOutput& edited =
                textio::beginEditedOutput(run, unit, format.c_str(), static_cast<int>(format.size()));
            for (double value : values) textio::outputReal(edited, value);
            textio::end(edited);
        };
    };
    const std::vector<Case> cases = {
        {"a word for a number", "1 g10\n", read(2),
         "\r\nrun-time error F6103: READ(in.dat)\r\n- not a valid number\r\n"},
        {"the data end first", "1 2\n", read(3), "\r\nrun-time error F6501: READ(in.dat)\r\n- end of data\r\n"},
        {"a repeat count of zero", "0*5\n", read(1),
         "\r\nrun-time error F6502: READ(in.dat)\r\n- repeat count zero or missing\r\n"},
        {"a number beyond a double", "1e999\n", read(1),
         "\r\nrun-time error F6102: READ(in.dat)\r\n- number too large for a real value\r\n"},
        {"a value of 260 characters", std::string(260, '1') + "\n", read(1),
         "\r\nrun-time error F6505: READ(in.dat)\r\n- value longer than 259 characters\r\n"},
        {"a value left without a field", "", edit("('x')", {1.0}),
         "\r\nrun-time error F6206: WRITE(in.dat)\r\n- values left over and no field in the format\r\n"},
        {"a format without its parenthesis", "", edit("F5.1)", {1.0}),
         "\r\nrun-time error F6981: WRITE(in.dat)\r\n- format: text does not begin with (\r\n"},
        {"a unit number out of range", "", edit("(F5.1)", {1.0}, 40000),
         "\r\nrun-time error F6314\r\n- unit number out of range\r\n"},
        {"one file on two units", "", [](textio::Runtime& run) {
             // Unit 7 already holds in.dat, so the name is the conflict here, not the unit number.
             textio::openUnit(run, 8, "in.dat", 6);
         }, "\r\nrun-time error F6413: OPEN(in.dat)\r\n- file already connected to another unit\r\n"},
        {"a unit more than the table holds", "", [](textio::Runtime& run) {
             // Opens units 8 to 68 while unit 7 stays connected. The report names u68.dat, which
             // shows that the first 60 of these 61 opens succeeded and only the last found no
             // slot.
             for (int unit = 8; unit < 8 + 61; ++unit) {
                 std::string name = "u";
                 name += std::to_string(unit);
                 name += ".dat";
                 textio::openUnit(run, unit, name.data(), name.size());
             }
         }, "\r\nrun-time error F6418: OPEN(u68.dat)\r\n- all unit slots in use\r\n"},
    };
    // Each case gets its own directory, system and runtime, since a failure ends the run and
    // leaves its report in the system. The input file must exist before unit 7 is opened on it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        support::writeFile("in.dat", c.input);
        support::TestSystem system;
        textio::Runtime run(system);
        textio::openUnit(run, 7, "in.dat", 6);
        EXPECT_EQ(exitStatusOf([&] { c.statements(run); }), 1);
        EXPECT_EQ(system.errors, c.errors);
        // The report goes to the error stream alone, and with no console line pending the end of
        // the run adds nothing here.
        EXPECT_EQ(system.output, "");
    }
}

// The one mapping of a platform failure to what a failing statement reports.
TEST(FailureReport, PlatformFailuresBecomeANumberAndAPhrase) {
    using platform::Failure;
    using textio::FileOperation;
    struct Case {
        FileOperation operation;
        Failure failure;
        int errorNumber;
        std::string message;
    };
    // The number depends on the operation as well as the failure: noSpace is 6414 at an open but
    // 6422 at a write. Several open failures share 6414, and there the phrase tells them apart.
    // The phrase can depend on the operation too: accessDenied speaks of write access only for a
    // write.
    const std::vector<Case> cases = {
        {FileOperation::open, Failure::notFound, 6416, "file not found"},
        {FileOperation::open, Failure::exists, 6415, "file already exists"},
        {FileOperation::open, Failure::tooManyOpen, 6417, "too many files open"},
        {FileOperation::open, Failure::invalidName, 6412, "invalid file name or setting"},
        {FileOperation::open, Failure::accessDenied, 6414, "access to the file denied"},
        {FileOperation::open, Failure::locked, 6414, "access to the file denied"},
        {FileOperation::open, Failure::ioError, 6414, "input/output error on the device"},
        {FileOperation::open, Failure::noSpace, 6414, "no space left on the device"},
        {FileOperation::open, Failure::noMemory, 6414, "not enough memory"},
        {FileOperation::open, Failure::inUse, 6414, "the file is in use by another program"},
        {FileOperation::read, Failure::readFailed, 6500, "read failed"},
        {FileOperation::read, Failure::ioError, 6500, "input/output error on the device"},
        {FileOperation::write, Failure::noSpace, 6422, "no space left on the device"},
        {FileOperation::write, Failure::accessDenied, 6421, "write access to the file denied"},
        {FileOperation::write, Failure::locked, 6421, "write access to the file denied"},
        {FileOperation::write, Failure::ioError, 6421, "input/output error on the device"},
        {FileOperation::write, Failure::fileTooLarge, 6422, "file size limit exceeded"},
        {FileOperation::write, Failure::readerGone, 6421, "reader of the pipe has gone"},
    };
    for (const Case& c : cases) {
        // The kind is write even for the open and read operations, which shows that it is passed
        // through as given and not derived from the operation.
        const textio::RunTimeError failure =
            textio::fileFailure(c.operation, c.failure, StatementKind::write, "r.dat");
        EXPECT_EQ(failure.prefix, 'F');
        EXPECT_EQ(failure.errorNumber, c.errorNumber) << c.message;
        EXPECT_EQ(failure.message, c.message) << c.errorNumber;
        EXPECT_EQ(failure.fileName, "r.dat");
        EXPECT_EQ(failure.kind, StatementKind::write);
    }
}

// The runtime is built without a handler of the test's own, so failures end the run through the
// program's handler. It refers to system, which must therefore be declared before it.
struct EndOfRun : ::testing::Test {
    support::TempDir dir;
    support::TestSystem system;
    textio::Runtime run{system};
};

TEST_F(EndOfRun, NormalStopEndsThePendingLineThenShowsTheClosingLine) {
    textio::openUnit(run, 0, "r.dat", 5);
    textio::writeFreeFormText(run, 0, {{"kept", 4}});
    // The console line stays open after this text; its line end is owed until more output or the
    // end of the run.
    textio::writeFreeFormText(run, textio::consoleOutputUnit, {{"last", 4}});
    EXPECT_EQ(exitStatusOf([&] { textio::stopRun(run); }), 0);
    EXPECT_EQ(system.output, "last\r\nStop - Program terminated.\r\n");
    // No unit was closed by the test, so the complete record shows that the stop closed the file.
    EXPECT_EQ(support::readFile("r.dat"), " kept\r\n");
    EXPECT_EQ(system.errors, "");
}

TEST_F(EndOfRun, AFailureReportsThenWritesEveryFileAndEndsWithStatusOne) {
    textio::openUnit(run, 0, "r.dat", 5);
    textio::writeFreeFormText(run, 0, {{"title", 5}});
    textio::writeFreeFormText(run, textio::consoleOutputUnit, {{"banner", 6}});
    // Nothing was written to this file, so the first character asked of it below already meets the
    // end of the data.
    textio::openUnit(run, 7, "empty.inp", 9);
    int status = exitStatusOf([&] {
        textio::Unit& unit = run.units().startInputStatement(7);
        unit.nextChar(run);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(system.errors, "\r\nrun-time error F6501: READ(empty.inp)\r\n- end of data\r\n");
    // A failed run completes the open console line but does not show the closing line of a normal
    // stop.
    EXPECT_EQ(system.output, "banner\r\n") << "the pending line end comes at the end of the run";
    EXPECT_EQ(support::readFile("r.dat"), " title\r\n");
}

TEST_F(EndOfRun, AFailureWhileEndingSkipsTheRestAndIsNotASuccess) {
    textio::openUnit(run, 1, "a.dat", 5);
    textio::openUnit(run, 2, "b.dat", 5);
    textio::writeFreeFormText(run, 1, {{"a", 1}});
    textio::writeFreeFormText(run, 2, {{"b", 1}});
    textio::writeFreeFormText(run, textio::consoleOutputUnit, {{"shown", 5}});
    // Set only after the statements have run, so the shortage first shows when the end of the run
    // closes the files; the report accordingly names CLOSE.
    system.fileWriteBudget = 0;
    // The stop set out to end with 0, but the failure met on the way replaces that status with 1.
    EXPECT_EQ(exitStatusOf([&] { textio::stopRun(run); }), 1);
    EXPECT_EQ(system.errors, "\r\nrun-time error F6422: CLOSE(a.dat)\r\n- " +
                                 std::string(textio::messageText(6422)) + "\r\n");
    // The console is finished before the files are closed, so the closing line stands although the
    // run then fails.
    EXPECT_EQ(system.output, "shown\r\nStop - Program terminated.\r\n");
    EXPECT_EQ(support::readFile("b.dat"), "") << "units after the failing one are not closed";
}

TEST_F(EndOfRun, TheEndOfTheRunRunsOnce) {
    textio::openUnit(run, 3, "once.dat", 8);
    textio::writeFreeFormText(run, 3, {{"x", 1}});
    EXPECT_EQ(exitStatusOf([&] { textio::endRun(run, 1); }), 1);
    // A second end is possible here only because the test system's exit unwinds instead of ending
    // the process. It still shows the closing line and returns its own status, but once.dat keeps
    // its single record.
    EXPECT_EQ(exitStatusOf([&] { textio::stopRun(run); }), 0);
    EXPECT_EQ(support::readFile("once.dat"), " x\r\n");
    EXPECT_EQ(system.output, "Stop - Program terminated.\r\n");
}

TEST(StartUp, AFailureBeforeTheProgramHasItsOwnForm) {
    support::TestSystem system;
    // Needs only the system, no Runtime, so it can report before one exists. The form differs from
    // a failure during the run: "runtime error" with the prefix R, and no statement or file.
    EXPECT_EQ(exitStatusOf([&] { textio::failStartUp(system, 6002, "no floating point"); }), 255);
    EXPECT_EQ(system.errors, "\r\nruntime error R6002\r\n- no floating point\r\n");
}

// Each failure that the start of the run can meet: its report alone, and
// exit status 255; a start that fails at the traps goes no further.
TEST(StartUp, EachFailureOfTheStartEndsTheProcessWith255) {
    struct Case {
        bool trapsUnavailable;
        bool exitRoutineRefused;
        std::string errors;
    };
    // The last case sets both faults and expects only R6002: the traps are tried first, and their
    // failure ends the start before the exit routine is registered.
    const std::vector<Case> cases = {
        {true, false, "\r\nruntime error R6002\r\n- floating-point support not available\r\n"},
        {false, true, "\r\nruntime error R6008\r\n- cannot register the end of the run\r\n"},
        {true, true, "\r\nruntime error R6002\r\n- floating-point support not available\r\n"},
    };
    for (const Case& c : cases) {
        support::TestSystem system;
        system.trapsUnavailable = c.trapsUnavailable;
        system.exitRoutineRefused = c.exitRoutineRefused;
        textio::Runtime run(system);
        EXPECT_EQ(exitStatusOf([&] { textio::startRun(run); }), 255) << c.errors;
        EXPECT_EQ(system.errors, c.errors);
        EXPECT_EQ(system.output, "");
    }
}

TEST(StartUp, AStartThatMeetsNoFailureWritesNothing) {
    support::TestSystem system;
    textio::Runtime run(system);
    // Called outside exitStatusOf, because a good start returns to its caller instead of exiting.
    textio::startRun(run);
    EXPECT_EQ(system.errors, "");
    EXPECT_EQ(system.output, "");
}

TEST(StartUp, NoMemoryForTheProgramsDataIsAStartUpFailure) {
    support::TestSystem system;
    // This overload takes a named start-up failure, which supplies both the number and the phrase;
    // the test above passes the two itself.
    EXPECT_EQ(exitStatusOf([&] { textio::failStartUp(system, textio::startUp::noMemory); }), 255);
    EXPECT_EQ(system.errors, "\r\nruntime error R6009\r\n- not enough memory\r\n");
}

TEST_F(EndOfRun, AFileThatFailsAtItsCloseIsNoSuccess) {
    textio::openUnit(run, 0, "r.dat", 5);
    textio::writeFreeFormText(run, 0, {{"kept", 4}});
    // Here the writes succeed and only the close fails. The text has reached the file, as the last
    // check shows, yet the run must end with 1, because a failed close can mean that data were not
    // stored.
    system.closeFault = platform::Failure::noSpace;
    EXPECT_EQ(exitStatusOf([&] { textio::stopRun(run); }), 1);
    EXPECT_EQ(system.output, "Stop - Program terminated.\r\n");
    EXPECT_EQ(system.errors,
              "\r\nrun-time error F6422: CLOSE(r.dat)\r\n- no space left on the device\r\n");
    EXPECT_EQ(support::readFile("r.dat"), " kept\r\n");
}

TEST(FailureReport, ArithmeticAndInputFailuresShareNumbersNotPhrases) {
    // The prefix is part of the key: 6103 is a division by zero under M, but an invalid number
    // when the prefix is left to its default. A caller reporting an arithmetic failure must
    // therefore pass M, or it gets the phrase for bad input.
    EXPECT_EQ(textio::messageText(6101, 'M'), "floating-point error: invalid");
    EXPECT_EQ(textio::messageText(6103, 'M'), "floating-point error: divide by zero");
    EXPECT_EQ(textio::messageText(6104, 'M'), "floating-point error: overflow");
    EXPECT_EQ(textio::messageText(6101), "repeat count is not an integer");
    EXPECT_EQ(textio::messageText(6103), "not a valid number");
}

}  // namespace
