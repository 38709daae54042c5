// The layer in a real process: a scripted driver run in a temporary
// directory, its standard input from a pipe or a pseudo-terminal, every byte
// it writes compared.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using namespace std::string_literals;

// The framework builds a new fixture for each test, so tests share no files. Runs within one test
// do share the directory: what one drive leaves, such as out.dat, is there when the next one
// starts.
struct LayerRun : ::testing::Test {
    std::string dir = e2e::makeDirectory();
    ~LayerRun() override { e2e::removeDirectory(dir); }

    void put(const std::string& name, const std::string& bytes) { e2e::writeFile(dir, name, bytes); }
    std::string get(const std::string& name) { return e2e::readFile(dir, name); }
    // The driver opens "script" by that bare name, so the file has to be written before the run
    // and the process has to start in dir. A second call replaces the script but leaves the other
    // files alone.
    e2e::Result drive(const std::string& script, const std::string& input, e2e::Input mode,
                      const e2e::Options& options = {}) {
        put("script", script);
        return e2e::run(driver, dir, input, mode, options);
    }
    // A member rather than a constant so that a test can point drive at another build; the next
    // test's fixture starts from LAYER_DRIVER again.
    std::string driver = LAYER_DRIVER;
};

// Unit 0 is a file and -34000 the console. The driver strips one blank after the unit number, so
// the last but one write passes no items and gives an empty record.
const std::string banner =
    "open 0 out.dat\n"
    "write 0 title\n"
    "write -34000 first\n"
    "write -34000 0second\n"
    "write -34000\n"
    "write -34000 last\n";

TEST_F(LayerRun, RedirectedOutputGetsTheScreensBytes) {
    // Each record starts with a blank that the console takes as carriage control and does not
    // show. The 0 of "0second" is therefore the record's second character and appears as text
    // instead of asking for a blank line.
    const std::string shown = "first\r\n0second\r\n\r\nlast\r\nStop - Program terminated.\r\n";
    for (e2e::Input mode : e2e::inputModes) {
        e2e::Result result = drive(banner + "close 0 KEEP\nstop\n", "", mode);
        EXPECT_EQ(result.output, shown);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.status, 0);
        // A file keeps the leading blank the console drops. The title stands there once although
        // each mode reuses the directory, so a run must not add to the file of the run before.
        EXPECT_EQ(get("out.dat"), " title\r\n");
    }
}

TEST_F(LayerRun, ArithmeticTrapsReportAndStillWriteTheBufferedRecords) {
    struct Case {
        std::string operation;
        std::string report;
    };
    const std::vector<Case> cases = {
        {"divide", "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
        {"overflow", "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n"},
        {"invalid", "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n"},
    };
    // The reports must not depend on how a build detects the error, so every build gets the same
    // expected bytes.
    for (const e2e::Build& build : e2e::builds(LAYER_DRIVER, LAYER_DRIVER_WITHOUT_TRAPS, LAYER_DRIVER_WITHOUT_FLAGS)) {
        driver = build.program;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.operation + build.name);
            e2e::Result result = drive(banner + c.operation + "\nstop\n", "", e2e::Input::pipe);
            EXPECT_EQ(result.errors, c.report);
            EXPECT_EQ(result.status, 1);
            // No Stop line, since the script ends at the failing operation, yet "last" has its
            // line end: the failure still completes the pending console record.
            EXPECT_EQ(result.output, "first\r\n0second\r\n\r\nlast\r\n");
            // The script never closes unit 0; the title reaches the file only because the failing
            // run writes out its buffers.
            EXPECT_EQ(get("out.dat"), " title\r\n");
        }
        // 1e-308 times itself is far below the smallest double and gives zero. That must count as
        // a result, not a failure, so the script goes on to its stop.
        e2e::Result quiet = drive(banner + "underflow\nstop\n", "", e2e::Input::pipe);
        EXPECT_EQ(quiet.status, 0) << quiet.errors << build.name;
        EXPECT_EQ(quiet.errors, "") << build.name;
        EXPECT_EQ(quiet.output, "first\r\n0second\r\n\r\nlast\r\nStop - Program terminated.\r\n") << build.name;
    }
}

TEST_F(LayerRun, EndOfTheConsoleInputIsEndOfData) {
    const std::string script = "open 0 out.dat\nwrite 0 title\nwrite -34000 Prompt:\nreadline -33000\nstop\n";
    const std::string report = "\r\nrun-time error F6501: READ(CON)\r\n- end of data\r\n";
    struct Case {
        e2e::Input mode;
        std::string input;
    };
    // A typed line ends in LF here, a piped one needs CR LF for its Ctrl-Z to end the data. The 12
    // before it is dropped with it: no "got:" line is expected.
    for (const Case& c : {Case{e2e::Input::pipe, ""}, Case{e2e::Input::terminal, ""},
                          Case{e2e::Input::terminal, "12\x1a\n"}, Case{e2e::Input::pipe, "12\x1a\r\n"},
                          Case{e2e::Input::terminalToPipe, ""},
                          Case{e2e::Input::terminalToPipe, "12\x1a\n"}}) {
        if (!e2e::available(c.mode)) continue;
        SCOPED_TRACE(e2e::describe(c.mode));
        e2e::Result result = drive(script, c.input, c.mode);
        EXPECT_EQ(result.errors, report);
        EXPECT_EQ(result.status, 1);
        // At a terminal the read has ended the prompt line already; its flag
        // stays set until a typed line ends, so the end of the run adds one more.
        EXPECT_EQ(result.output, c.mode == e2e::Input::terminal ? "Prompt:\r\n\r\n" : "Prompt:\r\n");
        EXPECT_EQ(get("out.dat"), " title\r\n");
    }
}

TEST_F(LayerRun, ATerminalLineHoldsAtMost130Characters) {
    const std::string script = "write -34000 Prompt:\nreadline -33000\nstop\n";
    e2e::Result piped = drive(script, std::string(300, '7') + "\n", e2e::Input::pipe);
    EXPECT_EQ(piped.output, "Prompt:\r\ngot:" + std::string(300, '7') + "\r\nStop - Program terminated.\r\n");
    EXPECT_EQ(piped.status, 0) << "a pipe has no line limit";
    // The pipe's half is checked by now, so a build without terminal cases still tests something.
    if (!e2e::terminalCases) return;
    // Typed at a terminal, whether the output is shown there or redirected.
    for (e2e::Input mode : {e2e::Input::terminal, e2e::Input::terminalToPipe}) {
        SCOPED_TRACE(e2e::describe(mode));
        e2e::Result fits = drive(script, std::string(130, '7') + "\n", mode);
        EXPECT_EQ(fits.output, "Prompt:\r\ngot:" + std::string(130, '7') + "\r\nStop - Program terminated.\r\n");
        EXPECT_EQ(fits.status, 0);
        // One character over the limit fails the whole read; the line is not cut to 130.
        e2e::Result tooLong = drive(script, std::string(131, '7') + "\n", mode);
        EXPECT_EQ(tooLong.errors, "\r\nrun-time error F6407: READ(CON)\r\n- console line too long\r\n");
        EXPECT_EQ(tooLong.status, 1);
    }
}

TEST_F(LayerRun, AReadOnlyFileFailsAtTheFirstOutputAndIsUntouched) {
    if (!e2e::outsideCases) GTEST_SKIP() << e2e::noOutsideCases;
    put("out.dat", "old report\r\n");
    ::chmod((dir + "/out.dat").c_str(), 0444);
    e2e::Options options;
    // The superuser may write to a file of mode 0444, so the run needs a user whom the mode binds.
    options.unprivileged = true;
    e2e::Result result = drive(banner + "stop\n", "", e2e::Input::pipe, options);
    EXPECT_EQ(result.errors,
              "\r\nrun-time error F6421: WRITE(out.dat)\r\n- write access to the file denied\r\n");
    EXPECT_EQ(result.status, 1);
    // The banner writes to unit 0 before the console, so a failure at that first write leaves the
    // console empty.
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(get("out.dat"), "old report\r\n");
}

TEST_F(LayerRun, LackOfSpaceIsReportedAtTheClose) {
    e2e::Result result =
        drive("open 3 /dev/full\nwrite 3 lost\nwrite -34000 shown\nclose 3\nstop\n", "", e2e::Input::pipe);
    EXPECT_EQ(result.errors,
              "\r\nrun-time error F6422: CLOSE(/dev/full)\r\n- no space left on the device\r\n");
    EXPECT_EQ(result.output, "shown\r\n");
    EXPECT_EQ(result.status, 1);
}

// A failure while the run ends skips the rest of the ending: the next
// file's records and the console's pending line end are not written, and
// the run ends with status 1.
TEST_F(LayerRun, AFailureWhileTheRunEndsEndsItThere) {
    // The failing file has the lower unit and is opened first; were next.dat ended before it,
    // "held" would be written and the last check would fail.
    e2e::Result result = drive(
        "open 3 /dev/full\nwrite 3 lost\nopen 4 next.dat\nwrite 4 held\nwrite -34000 shown\nreturn\n",
        "", e2e::Input::pipe);
    EXPECT_EQ(result.errors,
              "\r\nrun-time error F6422: CLOSE(/dev/full)\r\n- no space left on the device\r\n");
    EXPECT_EQ(result.output, "shown");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(get("next.dat"), "");
}

// Opening a unit again on the file it is connected to keeps the connection.
TEST_F(LayerRun, OpeningAUnitAgainOnItsOwnFileKeepsIt) {
    e2e::Result result =
        drive("open 3 a.dat\nwrite 3 one\nopen 3 a.dat\nwrite 3 two\nclose 3\nstop\n", "", e2e::Input::pipe);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, "Stop - Program terminated.\r\n");
    EXPECT_EQ(result.status, 0);
    // Both records show that the second open neither emptied the file nor went back to its start.
    EXPECT_EQ(get("a.dat"), " one\r\n two\r\n");
}

// A name with a NUL in it is no name the platform can take: the opening
// fails, and no file is made from the part before the NUL.
TEST_F(LayerRun, ANameWithANulIsInvalid) {
    // The s suffix keeps the whole literal; converted from a plain one, the script would end at
    // the NUL.
    e2e::Result result = drive("open 3 a\0b\nwrite 3 lost\nstop\n"s, "", e2e::Input::pipe);
    EXPECT_EQ(result.errors,
              "\r\nrun-time error F6412: OPEN(a\0b)\r\n- invalid file name or setting\r\n"s);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/a"));
}

TEST_F(LayerRun, AnOrderlyExitWithoutTheStopStillWritesTheFiles) {
    e2e::Result result = drive("open 4 kept.dat\nwrite 4 kept\nwrite -34000 bye\nreturn\n", "", e2e::Input::pipe);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(get("kept.dat"), " kept\r\n");
    EXPECT_EQ(result.output, "bye\r\n");
}

TEST_F(LayerRun, ABlankNameIsTakenFromTheCommandLineOrAskedFor) {
    e2e::Options options;
    options.arguments = {"fromargs.dat"};
    // Two blanks after the 5 leave a name of one blank once the driver strips the first. The name
    // then comes from the command line and nothing is asked.
    e2e::Result fromArguments = drive("open 5  \nwrite 5 a\nstop\n", "", e2e::Input::pipe, options);
    EXPECT_EQ(fromArguments.status, 0);
    EXPECT_EQ(get("fromargs.dat"), " a\r\n");
    if (!e2e::terminalCases) return;

    // Here the name is empty and there are no arguments. The first typed line is blank too, so the
    // question comes twice before typed.dat is taken.
    e2e::Result asked = drive("open 6 \nwrite 6 b\nstop\n", "  \ntyped.dat\n", e2e::Input::terminal);
    EXPECT_EQ(asked.output,
              "File name missing or blank - please enter file name\r\nUNIT 6? "
              "File name missing or blank - please enter file name\r\nUNIT 6? "
              "Stop - Program terminated.\r\n");
    EXPECT_EQ(get("typed.dat"), " b\r\n");
}

}  // namespace
