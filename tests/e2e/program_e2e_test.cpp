// The program end to end: the real binary in a temporary directory, the
// epoch typed through a pipe or a pseudo-terminal, and every byte compared:
// console, error stream, report, coefficient file afterwards, exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/program_text.h"

namespace {

constexpr int nodes = 381;
constexpr int values = 18;

// A coefficient table given as whole multiples of 1/1024, so that every
// interpolation at a node or halfway between two is exact and the expected
// fields can be written down independently of the program's arithmetic.
using Table = std::function<std::int64_t(int node, int value)>;

// node n holds value v as v/8 + (n - 1)/512: halfway between nodes is a whole 1/1024 too.
const Table ramp = [](int node, int value) -> std::int64_t { return value * 128 + 2 * (node - 1); };
const Table flat = [](int, int value) -> std::int64_t { return value * 128; };

std::string decimal1024(std::int64_t units) {
    // units / 1024 has at most 10 decimals: units * 9765625 / 10^10.
    const bool negative = units < 0;
    const std::int64_t magnitude = negative ? -units : units;
    std::string digits = std::to_string(magnitude / 1024);
    std::string fraction = std::to_string(magnitude % 1024 * 9765625);
    fraction.insert(0, 10 - fraction.size(), '0');
    return (negative ? "-" : "") + digits + "." + fraction;
}

// A value of the file written as given, in place of the table's.
struct Written {
    int node;
    int value;
    std::string text;
};

// The coefficient file: one node per line, CR LF, the values as decimals.
std::string coefficientFile(const Table& table, const std::vector<Written>& written = {}) {
    std::string text;
    for (int n = 1; n <= nodes; ++n) {
        for (int v = 0; v < values; ++v) {
            if (v) text += ' ';
            std::string value = decimal1024(table(n, v));
            for (const Written& w : written) {
                if (w.node == n && w.value == v) value = w.text;
            }
            text += value;
        }
        text += "\r\n";
    }
    return text;
}

// A field of width w with 9 decimals for units/1024, rounded half up, no
// zero before the point, no sign on zero.
std::string field9(std::int64_t units, std::size_t width) {
    const bool negative = units < 0;
    const std::int64_t magnitude = negative ? -units : units;
    const std::int64_t nanos = (magnitude * 9765625 + 5) / 10;  // 10^-9 units, half up
    std::string whole = nanos / 1000000000 ? std::to_string(nanos / 1000000000) : "";
    std::string fraction = std::to_string(nanos % 1000000000);
    fraction.insert(0, 9 - fraction.size(), '0');
    std::string text = (negative && nanos != 0 ? "-" : "") + whole + "." + fraction;
    return std::string(width - text.size(), ' ') + text;
}

const std::string& title = e2e::reportTitle;
const std::string& headingsAfterTime = e2e::reportHeadings;
const std::string& reference = e2e::reportReference;

// The six rows for a set given value by value in 1/1024; errors negated.
std::string rows(const std::function<std::int64_t(int)>& set) {
    auto g = [&](int v) { return field9(set(v), 12); };
    auto e = [&](int v, std::size_t width) { return field9(-set(v), width); };
    return "   0.   0." + g(0) + e(9, 24) + "\r\n" +
           "   1.   0." + g(1) + e(10, 24) + "\r\n" +
           "   1.   1." + g(2) + g(3) + e(11, 12) + e(12, 12) + "\r\n" +
           "   2.   0." + g(4) + e(13, 24) + "\r\n" +
           "   2.   1." + g(5) + g(6) + e(14, 12) + e(15, 12) + "\r\n" +
           "   2.   2." + g(7) + g(8) + e(16, 12) + e(17, 12) + "\r\n";
}

// A table of zeros but for the given values: node (from 1), value (from 0), text.
struct Entry {
    int node;
    int value;
    std::string text;
};
std::string zeroTableWith(const std::vector<Entry>& entries) {
    std::string file;
    for (int n = 1; n <= nodes; ++n) {
        for (int v = 0; v < values; ++v) {
            std::string text = "0";
            for (const Entry& e : entries) {
                if (e.node == n && e.value == v) text = e.text;
            }
            file += (v ? " " : "") + text;
        }
        file += "\r\n";
    }
    return file;
}

// The flat table with nodes 1 and 2 so far apart that their difference is
// beyond the largest double.
std::string overflowTable() {
    std::string file = coefficientFile(flat);
    file.replace(0, file.find(' '), "-1.7e308");
    const std::size_t node2 = file.find('\n') + 1;
    file.replace(node2, file.find(' ', node2) - node2, "1.7e308");
    return file;
}

const std::string prompt = "Give Time (0 to 1900 AD):";
const std::string outOfRange = "Time is between 0 and 1900 AD";
const std::string stop = "Stop - Program terminated.\r\n";

// The console's bytes for `attempts` attempts, the last one accepted; each
// record's line end is written when the next record begins.
std::string dialogue(int attempts) {
    std::string bytes = e2e::consoleBanner;
    for (int i = 0; i < attempts; ++i) {
        bytes += prompt + "\r\n \r\n";
        if (i + 1 < attempts) bytes += outOfRange + "\r\n";
    }
    return bytes;
}

// Each way a case is run: every build of the program, through a pipe and,
// where this build tests it, at a terminal and typed at a terminal with the
// output redirected.
struct Way {
    std::string program;
    e2e::Input mode;
    std::string name;
};

std::vector<Way> everyWay() {
    std::vector<Way> ways;
    for (const e2e::Build& build : e2e::builds(PROGRAM, PROGRAM_WITHOUT_TRAPS, PROGRAM_WITHOUT_FLAGS)) {
        for (e2e::Input mode : e2e::inputModes) ways.push_back({build.program, mode, e2e::describe(mode) + build.name});
    }
    return ways;
}

const std::vector<Way> ways = everyWay();

struct ProgramRun : ::testing::Test {
    std::string dir = e2e::makeDirectory();
    ~ProgramRun() override { e2e::removeDirectory(dir); }

    void put(const std::string& name, const std::string& bytes) { e2e::writeFile(dir, name, bytes); }
    std::string get(const std::string& name) { return e2e::readFile(dir, name); }
    bool exists(const std::string& name) {
        struct stat info {};
        return ::stat((dir + "/" + name).c_str(), &info) == 0;
    }
    e2e::Result start(const std::string& typed, e2e::Input mode, const e2e::Options& options = {}) {
        return e2e::run(PROGRAM, dir, typed, mode, options);
    }
    e2e::Result start(const std::string& typed, const Way& way, const e2e::Options& options = {}) {
        return e2e::run(way.program, dir, typed, way.mode, options);
    }
};

TEST_F(ProgramRun, AcceptedEpochsGiveTheFullReport) {
    struct Case {
        std::string typed;
        int attempts;
        std::string time;  // record 4 between "Time: " and "AD"
        const Table* table;
        int halfNode;  // the set: node value at this many half-nodes from 0 AD (ramp)
    };
    const std::vector<Case> cases = {
        {"0\n", 1, "     .0", &ramp, 0},
        {"1900\n", 1, " 1900.0", &ramp, 760},
        {"5\n", 1, "    5.0", &ramp, 2},
        {"2.5\n", 1, "    2.5", &ramp, 1},
        {"1897.5\n", 1, " 1897.5", &ramp, 759},
        {"-0\n", 1, "     .0", &ramp, 0},
        {",\n", 1, "     .0", &ramp, 0},  // a null value: the epoch keeps its 0
        {"-0.001\n1900.001\n  1500  \n", 3, " 1500.0", &ramp, 600},
        {"-5\n,\n10\n", 3, "   10.0", &ramp, 4},  // a null value keeps the rejected -5
        {"12.34\n", 1, "   12.3", &flat, 0},
        // The decimal separator is a point; a comma ends the epoch, the value
        // after it is left unread, and the run goes on without a word.
        {"1500,5\n", 1, " 1500.0", &ramp, 600},
        {"1234,75\n", 1, " 1234.0", &flat, 0},
        {"1899.95\n", 1, " 1900.0", &flat, 0},
    };
    const std::string coefficients = coefficientFile(ramp);
    const std::string flatCoefficients = coefficientFile(flat);
    for (const Case& c : cases) {
        for (const Way& way : ways) {
            const std::string& file = c.table == &ramp ? coefficients : flatCoefficients;
            put("KVR_coeff_00.inp", file);
            put("coeff_talvorin-7.dat", std::string(5000, '#'));  // an older, longer report
            e2e::Result result = start(c.typed, way);
            SCOPED_TRACE(c.typed + way.name);
            EXPECT_EQ(result.output, dialogue(c.attempts) + stop);
            EXPECT_EQ(result.errors, "");
            EXPECT_EQ(result.status, 0);
            const Table& table = *c.table;
            const int half = c.halfNode;
            std::string expected = title + "Time: " + c.time + "AD\r\n" + headingsAfterTime +
                                   rows([&](int v) { return table(1, v) + half; }) + reference;
            EXPECT_EQ(get("coeff_talvorin-7.dat"), expected);
            EXPECT_EQ(get("KVR_coeff_00.inp"), file);
        }
    }
}

TEST_F(ProgramRun, WorkedExampleRows) {
    // The example set, in 1/1024 where exact; written to node 301 (1500 AD).
    const std::vector<std::string> set = {"1", "-0.05", "0.125", "0.5", "0", "-0.75", "2.5", "0.001",
                                          "-0.002", "0", "0.004", "-0.004", "0.0125", "0.25", "0.5",
                                          "-1", "0.03", "0.0001"};
    std::string file;
    for (int n = 1; n <= nodes; ++n) {
        for (int v = 0; v < values; ++v) file += (v ? " " : "") + (n == 301 ? set[static_cast<std::size_t>(v)] : "0");
        file += "\n";
    }
    put("KVR_coeff_00.inp", file);
    e2e::Result result = start("1500\n", e2e::Input::pipe);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(get("coeff_talvorin-7.dat"),
              title + "Time:  1500.0AD\r\n" + headingsAfterTime +
                  "   0.   0. 1.000000000              .000000000\r\n"
                  "   1.   0. -.050000000             -.004000000\r\n"
                  "   1.   1.  .125000000  .500000000  .004000000 -.012500000\r\n"
                  "   2.   0.  .000000000             -.250000000\r\n"
                  "   2.   1. -.750000000 2.500000000 -.500000000 1.000000000\r\n"
                  "   2.   2.  .001000000 -.002000000 -.030000000 -.000100000\r\n" +
                  reference);
}

// Where the epoch falls on a node and where it falls just beside one, over
// tables whose values are not exact in binary or whose neighbours are beyond
// each other's reach: only the program's own order of operations gives these
// fields.
TEST_F(ProgramRun, NodePositionsOnAndBesideANode) {
    const std::string zeroRow = "  .000000000              .000000000\r\n";
    const std::string zeroRows =
        "   1.   0." + zeroRow +
        "   1.   1.  .000000000  .000000000  .000000000  .000000000\r\n"
        "   2.   0." + zeroRow +
        "   2.   1.  .000000000  .000000000  .000000000  .000000000\r\n"
        "   2.   2.  .000000000  .000000000  .000000000  .000000000\r\n";
    struct Case {
        std::string name;
        std::string coefficients;
        std::string typed;
        std::string time;  // record 4 between "Time: " and "AD"
        std::string rows;
    };
    const std::vector<Case> cases = {
        // 5 AD is node 2 itself: its value, not 1 x (node 2 - node 1) + node 1,
        // which loses the 1e-9 against the 1e10.
        {"epoch 5 on a node beside a far larger one",
         zeroTableWith({{1, 0, "1e10"}, {2, 0, "1e-9"}}), "5\n", "    5.0",
         "   0.   0.  .000000001              .000000000\r\n" + zeroRows},
        // Node 2 itself again: its value, too large for the field, and no
        // difference with node 1 taken, which would overflow.
        {"epoch 5 on a node next to its opposite", overflowTable(), "5\n", "    5.0",
         "   0.   0.************            -1.125000000\r\n"
         "   1.   0.  .125000000            -1.250000000\r\n"
         "   1.   1.  .250000000  .375000000-1.375000000-1.500000000\r\n"
         "   2.   0.  .500000000            -1.625000000\r\n"
         "   2.   1.  .625000000  .750000000-1.750000000-1.875000000\r\n"
         "   2.   2.  .875000000 1.000000000-2.000000000-2.125000000\r\n"},
        // 1020.07 / 5 + 1 is 205.014, a hair from (1020.07 + 5) / 5, and the
        // steep error value of node 206 shows the hair in the last digit.
        {"epoch 1020.07 beside node 205", zeroTableWith({{206, 9, "1e6"}}), "1020.07\n", " 1020.1",
         "   0.   0.  .000000000        -14000.000000010\r\n" + zeroRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("KVR_coeff_00.inp", c.coefficients);
        e2e::Result result = start(c.typed, e2e::Input::pipe);
        EXPECT_EQ(result.output, e2e::demoDialogue);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(get("coeff_talvorin-7.dat"),
                  title + "Time: " + c.time + "AD\r\n" + headingsAfterTime + c.rows + reference);
    }
}

TEST_F(ProgramRun, FailuresEndTheRunAndKeepWhatWasWritten) {
    std::string shortFile;
    for (int i = 0; i < 100; ++i) shortFile += "0.5\r\n";
    const std::string overflowFile = overflowTable();
    // Every value there, but the lines end in CR alone: the file's input
    // ends at its first line end.
    std::string carriageReturnsAlone = coefficientFile(ramp);
    for (std::size_t at = carriageReturnsAlone.find("\r\n"); at != std::string::npos;
         at = carriageReturnsAlone.find("\r\n", at + 1)) {
        carriageReturnsAlone.erase(at + 1, 1);
    }

    const std::string afterDialogue = dialogue(1);
    struct Case {
        std::string name;
        std::string coefficients;  // "" : no coefficient file
        std::string typed;
        std::string errors;
        std::string report;
    };
    const std::string readFailure = "\r\nrun-time error F6501: READ(KVR_coeff_00.inp)\r\n- end of data\r\n";
    const std::vector<Case> cases = {
        {"missing coefficient file", "", "1500\n", readFailure, title},
        {"too few values", shortFile, "1500\n", readFailure, title},
        {"line ends of CR alone", carriageReturnsAlone, "1500\n", readFailure, title},
        {"a heading word", "g00 g10\n" + coefficientFile(ramp), "1500\n",
         "\r\nrun-time error F6103: READ(KVR_coeff_00.inp)\r\n- not a valid number\r\n", title},
        {"overflow in the interpolation", overflowFile, "2.5\n",
         "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n",
         title + "Time:     2.5AD\r\n" + headingsAfterTime},
    };
    for (const Case& c : cases) {
        for (const Way& way : ways) {
            SCOPED_TRACE(c.name + way.name);
            e2e::removeDirectory(dir);
            dir = e2e::makeDirectory();
            if (!c.coefficients.empty()) put("KVR_coeff_00.inp", c.coefficients);
            e2e::Result result = start(c.typed, way);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.errors, c.errors);
            EXPECT_EQ(result.output, afterDialogue);
            EXPECT_EQ(get("coeff_talvorin-7.dat"), c.report);
            EXPECT_TRUE(exists("KVR_coeff_00.inp"));
            EXPECT_EQ(get("KVR_coeff_00.inp"), c.coefficients);
        }
    }
}

// Two nodes so far apart that the difference of one value is beyond the
// largest double: the run ends at that value with the overflow, the report
// holding its first ten records.  A set that takes no difference shows the
// values, too large for their fields, and the run succeeds.
TEST_F(ProgramRun, AnOverflowInTheInterpolationEndsTheRunWhereverItArises) {
    constexpr int g00 = 0, g21 = 5, eh22 = 17;  // values of a node, in the file's order
    const std::string overflow = "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n";
    auto apart = [](int node, int value) {
        return coefficientFile(flat, {{node, value, "-1.7e308"}, {node + 1, value, "1.7e308"}});
    };
    // Node 381 as the flat table has it, but its last error too large for its field.
    std::string lastNode = rows([](int v) { return flat(381, v); });
    lastNode.replace(lastNode.size() - 14, 12, std::string(12, '*'));
    struct Case {
        std::string name;
        std::string coefficients;
        std::string typed;
        std::string time;  // record 4 between "Time: " and "AD"
        std::string errors;
        std::string rest;  // the report after the headings
    };
    const std::vector<Case> cases = {
        {"the first value at the first node", apart(1, g00), "0\n", "     .0", overflow, ""},
        {"the first value at a whole epoch", apart(2, g00), "5\n", "    5.0", overflow, ""},
        {"the last value between the last two nodes", apart(380, eh22), "1897.5\n", " 1897.5", overflow, ""},
        {"a middle value", apart(150, g21), "748.2\n", "  748.2", overflow, ""},
        {"the last node, no difference", apart(380, eh22), "1900\n", " 1900.0", "", lastNode + reference},
    };
    for (const Case& c : cases) {
        for (const Way& way : ways) {
            SCOPED_TRACE(c.name + way.name);
            put("KVR_coeff_00.inp", c.coefficients);
            put("coeff_talvorin-7.dat", std::string(5000, '#'));
            e2e::Result result = start(c.typed, way);
            const bool fails = !c.errors.empty();
            EXPECT_EQ(result.status, fails ? 1 : 0);
            EXPECT_EQ(result.errors, c.errors);
            EXPECT_EQ(result.output, dialogue(1) + (fails ? "" : stop));
            EXPECT_EQ(get("coeff_talvorin-7.dat"),
                      title + "Time: " + c.time + "AD\r\n" + headingsAfterTime + c.rest);
        }
    }
}

// The console's data end at the prompt: nothing more to read, or Ctrl-Z
// last on a line, which ends them whether the line was typed or comes
// through a pipe.
TEST_F(ProgramRun, ConsoleInputEndingAtThePrompt) {
    const std::string report = "\r\nrun-time error F6501: READ(CON)\r\n- end of data\r\n";
    struct Case {
        std::string name;
        e2e::Input mode;
        std::string typed;
    };
    const std::vector<Case> cases = {
        {"nothing through a pipe", e2e::Input::pipe, ""},
        {"nothing at a terminal", e2e::Input::terminal, ""},
        {"nothing typed, the output redirected", e2e::Input::terminalToPipe, ""},
        {"Ctrl-Z alone on a line of a pipe", e2e::Input::pipe, "\x1a\r\n"},
        {"Ctrl-Z after digits on a line of a pipe", e2e::Input::pipe, "12\x1a\r\n"},
        {"Ctrl-Z through a pipe, shown at a terminal", e2e::Input::pipeToTerminal, "12\x1a\r\n"},
        {"Ctrl-Z typed after digits", e2e::Input::terminal, "12\x1a\n"},
        {"Ctrl-Z typed after digits, the output redirected", e2e::Input::terminalToPipe, "12\x1a\n"},
    };
    for (const Case& c : cases) {
        if (!e2e::available(c.mode)) continue;
        SCOPED_TRACE(c.name);
        put("KVR_coeff_00.inp", coefficientFile(ramp));
        e2e::Result result = start(c.typed, c.mode);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, report);
        // At a terminal the read has ended the prompt's line already, and the
        // end of the run ends it once more, as nothing typed ended it.  With
        // the output redirected the read writes nothing: the bytes are a pipe's.
        EXPECT_EQ(result.output,
                  e2e::consoleBanner + prompt + "\r\n" + (c.mode == e2e::Input::terminal ? "\r\n" : ""));
        EXPECT_EQ(get("coeff_talvorin-7.dat"), title);
    }
}

// A typed line holds at most 130 characters before its line end: the 132
// bytes of the console's window with CR LF.  One more is no epoch at all
// but the failure F6407, whether the output is shown at the terminal or
// redirected; through a pipe a line has no limit, and that one is read as
// an epoch out of range.
TEST_F(ProgramRun, ATypedLineHoldsAtMost130Characters) {
    const std::string tooLong = "\r\nrun-time error F6407: READ(CON)\r\n- console line too long\r\n";
    const std::string consoleEnd = "\r\nrun-time error F6501: READ(CON)\r\n- end of data\r\n";
    struct Case {
        e2e::Input mode;
        std::size_t digits;
        bool fits;
    };
    const std::vector<Case> cases = {
        {e2e::Input::terminal, 130, true},        {e2e::Input::terminal, 131, false},
        {e2e::Input::terminalToPipe, 130, true},  {e2e::Input::terminalToPipe, 131, false},
        {e2e::Input::pipe, 131, true},            {e2e::Input::pipe, 200, true},
    };
    put("KVR_coeff_00.inp", coefficientFile(ramp));
    for (const Case& c : cases) {
        if (!e2e::available(c.mode)) continue;
        SCOPED_TRACE(std::to_string(c.digits) + " digits" + e2e::describe(c.mode));
        e2e::Result result = start(std::string(c.digits, '1') + "\n", c.mode);
        // What the read ended at a shared terminal, the end of the run ends once more.
        const std::string again = c.mode == e2e::Input::terminal ? "\r\n" : "";
        std::string output = dialogue(2);
        output.resize(output.size() - 3);  // the second prompt's read meets the end of the data
        EXPECT_EQ(result.output, c.fits ? output + again : e2e::consoleBanner + prompt + "\r\n" + again);
        EXPECT_EQ(result.errors, c.fits ? consoleEnd : tooLong);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(get("coeff_talvorin-7.dat"), title);
    }
}

// Input from a pipe is read in blocks, and several lines may come in one:
// a console shown at a terminal but fed from a pipe is not one window, and
// each statement goes on where the one before left the block.
TEST_F(ProgramRun, LinesThatComeInOneReadFromAPipeAreAllRead) {
    put("KVR_coeff_00.inp", coefficientFile(ramp));
    for (e2e::Input mode : {e2e::Input::pipe, e2e::Input::pipeToTerminal}) {
        if (!e2e::available(mode)) continue;
        SCOPED_TRACE(mode == e2e::Input::pipe ? "output through a pipe" : "output at a terminal");
        e2e::Result result = start("2000\n1500\n", mode);  // one write, so one read
        EXPECT_EQ(result.output, dialogue(2) + stop);
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(get("coeff_talvorin-7.dat"),
                  title + "Time:  1500.0AD\r\n" + headingsAfterTime +
                      rows([](int v) { return ramp(1, v) + 600; }) + reference);
    }
}

// A line of the console's input whose third byte from its end is Ctrl-Z
// ends the data where it begins, however the writer split the lines into
// writes: the lines before it are read, nothing after it.  Each case runs
// through a pipe in one write and with each byte a write of its own, from
// a redirected file, and typed at a terminal.
TEST_F(ProgramRun, ACtrlZLineEndsTheConsoleDataHoweverItsLinesAreSplit) {
    const std::string consoleEnd = "\r\nrun-time error F6501: READ(CON)\r\n- end of data\r\n";
    const std::string notANumber = "\r\nrun-time error F6103: READ(CON)\r\n- not a valid number\r\n";
    const std::string accepted = title + "Time:  1500.0AD\r\n" + headingsAfterTime +
                                 rows([](int v) { return ramp(1, v) + 600; }) + reference;
    struct Case {
        std::string name;
        std::string typed;
        int attempts;        // prompts shown
        std::string errors;  // "" : the run is accepted
    };
    const std::vector<Case> cases = {
        {"a Ctrl-Z line after the epoch", "1500\r\n\x1a\r\n", 1, ""},
        {"a Ctrl-Z line before the epoch", "\x1a\r\n1500\r\n", 1, consoleEnd},
        {"digits before the Ctrl-Z on its line", "1500\x1a\r\n", 1, consoleEnd},
        {"a Ctrl-Z line after an epoch out of range", "2000\r\n\x1a\r\n1500\r\n", 2, consoleEnd},
        {"lines before and after", "-1\r\n7000\r\n\x1a\r\n1500\r\n", 3, consoleEnd},
    };
    struct Feed {
        std::string name;
        e2e::Input mode;
        bool byteByByte;
    };
    const std::vector<Feed> feeds = {
        {"through a pipe in one write", e2e::Input::pipe, false},
        {"through a pipe a byte at a time", e2e::Input::pipe, true},
        {"from a redirected file", e2e::Input::file, false},
        {"at a terminal", e2e::Input::terminal, false},
        {"typed at a terminal, the output redirected", e2e::Input::terminalToPipe, false},
    };
    put("KVR_coeff_00.inp", coefficientFile(ramp));
    for (const Case& c : cases) {
        for (const Feed& feed : feeds) {
            if (!e2e::available(feed.mode)) continue;
            SCOPED_TRACE(c.name + ", " + feed.name);
            e2e::Options options;
            if (feed.byteByByte) options.inputWrites.assign(c.typed.size(), 1);
            e2e::Result result = start(c.typed, feed.mode, options);
            const bool terminal = feed.mode == e2e::Input::terminal;
            std::string output = dialogue(c.attempts);
            if (c.errors.empty()) {
                output += stop;
            } else {
                // The last prompt's read ended its line; nothing typed ended it
                // again at a terminal, so the end of the run does.
                output.resize(output.size() - 3);
                if (terminal) output += "\r\n";
            }
            EXPECT_EQ(result.output, output);
            EXPECT_EQ(result.errors, c.errors);
            EXPECT_EQ(result.status, c.errors.empty() ? 0 : 1);
            EXPECT_EQ(get("coeff_talvorin-7.dat"), c.errors.empty() ? accepted : title);
        }
    }
    // Ctrl-Z with a line feed alone after it is not the third byte from the
    // line's end: through a pipe it is a character of the value.
    for (const bool byteByByte : {false, true}) {
        SCOPED_TRACE(byteByByte ? "a byte at a time" : "in one write");
        e2e::Options options;
        if (byteByByte) options.inputWrites.assign(10, 1);
        e2e::Result result = start("\x1a\n1500\r\n", e2e::Input::pipe, options);
        EXPECT_EQ(result.output, e2e::consoleBanner + prompt + "\r\n");
        EXPECT_EQ(result.errors, notANumber);
        EXPECT_EQ(result.status, 1);
    }
}

// The standard output and the error stream sent to one place: the report
// of a failure comes before the line end that the last console record still
// owes, which the end of the run writes after it.
TEST_F(ProgramRun, AFailureReportComesBeforeThePendingLineEnd) {
    const std::string fileEnd = "\r\nrun-time error F6501: READ(KVR_coeff_00.inp)\r\n- end of data\r\n";
    const std::string overflow = "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n";
    const std::string consoleEnd = "\r\nrun-time error F6501: READ(CON)\r\n- end of data\r\n";
    struct Case {
        std::string name;
        std::string coefficients;  // "" : no coefficient file
        std::string typed;
        // After the banner: the input through a pipe, and at a terminal,
        // where the read of the epoch has ended the prompt's line already.
        std::string pipeOutput;
        std::string terminalOutput;
    };
    const std::vector<Case> cases = {
        {"no coefficient file", "", "1500\n", prompt + "\r\n " + fileEnd + "\r\n",
         prompt + "\r\n " + fileEnd + "\r\n"},
        {"overflow in the interpolation", overflowTable(), "2.5\n", prompt + "\r\n " + overflow + "\r\n",
         prompt + "\r\n " + overflow + "\r\n"},
        {"the console's data end at the prompt", coefficientFile(ramp), "", prompt + consoleEnd + "\r\n",
         prompt + "\r\n" + consoleEnd + "\r\n"},
    };
    e2e::Options merged;
    merged.errorsToOutput = true;
    for (const Case& c : cases) {
        for (const Way& way : ways) {
            SCOPED_TRACE(c.name + way.name);
            e2e::removeDirectory(dir);
            dir = e2e::makeDirectory();
            if (!c.coefficients.empty()) put("KVR_coeff_00.inp", c.coefficients);
            e2e::Result result = start(c.typed, way, merged);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.errors, "");
            EXPECT_EQ(result.output, e2e::consoleBanner + (way.mode == e2e::Input::terminal
                                                               ? c.terminalOutput
                                                               : c.pipeOutput));
        }
    }
}

// A standard input closed before the start is the null device: its data
// ends at once, as a pipe's does, and the run fails at the prompt, whether
// the output goes to a pipe or is shown at a terminal.
TEST_F(ProgramRun, AClosedStandardInputIsTheEndOfTheData) {
    put("KVR_coeff_00.inp", coefficientFile(ramp));
    e2e::Options options;
    options.closedDescriptors = {0};
    for (e2e::Input mode : {e2e::Input::pipe, e2e::Input::pipeToTerminal}) {
        if (!e2e::available(mode)) continue;
        SCOPED_TRACE(e2e::describe(mode));
        e2e::Result result = start("", mode, options);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, "\r\nrun-time error F6501: READ(CON)\r\n- end of data\r\n");
        EXPECT_EQ(result.output, e2e::consoleBanner + prompt + "\r\n");
        EXPECT_EQ(get("coeff_talvorin-7.dat"), title);
    }
}

// No memory for the program's own data before its first statement: a
// failure of the start-up, reported alone, status 255, no report opened.
TEST_F(ProgramRun, NoMemoryAtTheStartIsAStartUpFailure) {
    for (e2e::Input mode : e2e::inputModes) {
        for (const bool oldReport : {false, true}) {
            SCOPED_TRACE(std::string(oldReport ? "an old report" : "no report") + e2e::describe(mode));
            e2e::removeDirectory(dir);
            dir = e2e::makeDirectory();
            put("KVR_coeff_00.inp", coefficientFile(ramp));
            if (oldReport) put("coeff_talvorin-7.dat", "an old report\r\n");
            e2e::Result result = e2e::run(PROGRAM_WITHOUT_MEMORY, dir, "1500\n", mode);
            EXPECT_EQ(result.status, 255);
            EXPECT_EQ(result.errors, "\r\nruntime error R6009\r\n- not enough memory\r\n");
            EXPECT_EQ(result.output, "");
            if (oldReport) EXPECT_EQ(get("coeff_talvorin-7.dat"), "an old report\r\n");
            else EXPECT_FALSE(exists("coeff_talvorin-7.dat"));
        }
    }
}

TEST_F(ProgramRun, AReadOnlyReportIsNeverWrittenAndTheBannerNeverShown) {
    if (!e2e::outsideCases) GTEST_SKIP() << e2e::noOutsideCases;
    put("KVR_coeff_00.inp", coefficientFile(ramp));
    put("coeff_talvorin-7.dat", "an old report\r\n");
    ::chmod((dir + "/coeff_talvorin-7.dat").c_str(), 0444);
    e2e::Options options;
    options.unprivileged = true;
    e2e::Result result = start("1500\n", e2e::Input::pipe, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors,
              "\r\nrun-time error F6421: WRITE(coeff_talvorin-7.dat)\r\n- write access to the file denied\r\n");
    EXPECT_EQ(get("coeff_talvorin-7.dat"), "an old report\r\n");
}

}  // namespace
