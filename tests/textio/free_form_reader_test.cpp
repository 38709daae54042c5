// The free-form reader through the console (typed lines at a terminal and
// redirected input) and through real files in a temporary directory.
#include "textio/free_form_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_system.h"
#include "textio/free_form_output.h"
#include "textio/run.h"
#include "textio/io_api.h"

namespace {

using textio::consoleInputUnit;

constexpr double unchanged = 777.0;  // what a variable holds before the read

// One value, or the run-time error that ended the statement (0 for none).
struct Outcome {
    double value = unchanged;
    int error = 0;
};

std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

// One statement of `variables.size()` variables on `unit`; values stored
// before a failure stay in `variables`.
int readStatement(textio::Runtime& run, int unit, std::vector<double>& variables) {
    try {
        textio::FreeFormReader& reader = textio::beginFreeFormInput(run, unit);
        for (double& variable : variables) textio::inputReal(reader, variable);
        textio::end(reader);
    } catch (const support::RaisedError& raised) {
        return raised.errorNumber;
    }
    return 0;
}

Outcome readOne(textio::Runtime& run, int unit) {
    std::vector<double> variable{unchanged};
    const int error = readStatement(run, unit, variable);
    return {variable[0], error};
}

// The lines typed at the epoch prompt.  Each line is followed by the line
// "42"; a second statement then shows where the first one left the console.
TEST(ConsoleLine, TypedAtThePrompt) {
    struct Row {
        std::string line;
        Outcome first;
        Outcome second{42.0};
        bool terminalOnly = false;
    };
    const std::string longLine(131, '1');
    const Outcome endOfData{unchanged, 6501};
    const std::vector<Row> rows = {
        {"1500", {1500.0}},
        {" 1500. ", {1500.0}},
        {"1.5e3", {1500.0}},
        {"1.5E3", {1500.0}},
        {"1.5D3", {1500.0}},
        {"1.5d3", {1500.0}},
        {"15E+2", {1500.0}},
        {"15e+02", {1500.0}},
        {"1.5+3", {1500.0}},
        {"+1500", {1500.0}},
        {"001500", {1500.0}},
        {"1500,", {1500.0}},
        {"1500/", {1500.0}},
        {"1500 900", {1500.0}},
        {"1500 abc", {1500.0}},
        {"1,500", {1.0}},
        {"1 500", {1.0}},
        {"1,5", {1.0}},
        {"1,5e", {1.0}},
        {",", {unchanged}},
        {"/", {unchanged}},
        {"''", {unchanged}},
        {"2*750", {750.0}},
        {"3*,", {unchanged}},
        {"-0", {-0.0}},
        {"1e-400", {0.0}},
        {"\t1500\t", {1500.0}},
        // Nothing but blanks: the line is passed over and the next one read.
        {"", {42.0}, endOfData},
        {"  \t ", {42.0}, endOfData},
        {"abc", {unchanged, 6103}},
        {"1500abc", {unchanged, 6103}},
        {".", {unchanged, 6103}},
        {"+", {unchanged, 6103}},
        {"1e", {unchanged, 6103}},
        {"1e+", {unchanged, 6103}},
        {"1.5q3", {unchanged, 6103}},
        {"0x10", {unchanged, 6103}},
        {"1e400", {unchanged, 6102}},
        {"1e999x", {unchanged, 6102}},
        {"'1500'", {unchanged, 6504}},
        {"\"1500\"", {unchanged, 6504}},
        {"(1500)", {unchanged, 6504}},
        {"0*5", {unchanged, 6502}},
        {"*5", {unchanged, 6502}},
        {"2*3*4", {unchanged, 6503}},
        {"x*5", {unchanged, 6101}},
        {"2.0*5", {unchanged, 6101}},
        {"\x1a", {unchanged, 6501}, {}, true},
        {longLine, {unchanged, 6407}, {}, true},
    };
    for (const bool terminal : {true, false}) {
        for (const Row& row : rows) {
            if (row.terminalOnly && !terminal) continue;
            SCOPED_TRACE((terminal ? "terminal: \"" : "redirected: \"") + row.line + '"');
            support::TestSystem sys;
            sys.inputTerminal = terminal;
            sys.outputTerminal = terminal;
            sys.input = row.line + "\n42\n";
            textio::Runtime run(sys, support::throwRaisedError);

            const Outcome first = readOne(run, consoleInputUnit);
            EXPECT_EQ(first.error, row.first.error);
            EXPECT_EQ(bitsOf(first.value), bitsOf(row.first.value)) << first.value;
            if (first.error != 0) continue;
            const Outcome second = readOne(run, consoleInputUnit);
            EXPECT_EQ(second.error, row.second.error);
            EXPECT_EQ(bitsOf(second.value), bitsOf(row.second.value)) << second.value;
        }
    }
}

TEST(ConsoleLine, FailureNamesTheConsole) {
    support::TestSystem sys;
    sys.input = "abc\n";
    textio::Runtime run(sys, support::throwRaisedError);
    double epoch = 0.0;
    const support::RaisedError raised = support::expectFailure([&] {
        textio::FreeFormReader& reader = textio::beginFreeFormInput(run, consoleInputUnit);
        textio::inputReal(reader, epoch);
    });
    EXPECT_EQ(raised.prefix, 'F');
    EXPECT_EQ(raised.errorNumber, 6103);
    EXPECT_EQ(raised.kind, textio::StatementKind::read);
    EXPECT_EQ(raised.fileName, "CON");
}

// At a terminal the prompt's line end goes out when the read begins, and the
// typed line's own line end ends the console line: nothing is pending after.
TEST(ConsoleLine, TheTypedLineEndsThePromptLine) {
    support::TestSystem sys;
    sys.inputTerminal = true;
    sys.outputTerminal = true;
    sys.input = "1500\n";
    textio::Runtime run(sys, support::throwRaisedError);
    const std::string prompt = "Give Time (0 to 1900 AD):";
    textio::writeFreeFormText(run, textio::consoleOutputUnit, {{prompt.data(), prompt.size()}});
    const Outcome epoch = readOne(run, consoleInputUnit);
    EXPECT_EQ(epoch.value, 1500.0);
    EXPECT_EQ(sys.output, "Give Time (0 to 1900 AD):\r\n");
    EXPECT_FALSE(run.units().console().lineEndPending());
}

struct FileCase {
    std::string name;
    std::string bytes;
    std::vector<double> values;  // after the statement; `unchanged` for kept
    int error = 0;
};

std::vector<double> readFromFile(const std::string& bytes, std::size_t count, int& error) {
    support::TempDir dir;
    support::writeFile("coeff.inp", bytes);
    support::TestSystem sys;
    textio::Runtime run(sys, support::throwRaisedError);
    textio::openUnit(run, 7, "coeff.inp", 9);
    std::vector<double> variables(count, unchanged);
    error = readStatement(run, 7, variables);
    return variables;
}

const double u = unchanged;

TEST(CoefficientFile, LayoutsSeparatorsAndEnds) {
    const std::vector<FileCase> cases = {
        {"one node per line, CR LF", "1 2 3\r\n4 5 6\r\n", {1, 2, 3, 4, 5, 6}},
        {"one node per line, LF", "1 2 3\n4 5 6\n", {1, 2, 3, 4, 5, 6}},
        {"one value per line", "1\r\n2\r\n3\r\n", {1, 2, 3}},
        {"all on one line, commas", "1,2,3,4\r\n", {1, 2, 3, 4}},
        {"blank and empty lines", "\r\n\n 1\r\n\r\n \t \n2\n\n\n3\n", {1, 2, 3}},
        {"tabs", "1\t2\t\t3\n", {1, 2, 3}},
        {"CR inside a line", "1 2\r3 4\n5 6\n", {1, 2, 5, 6}},
        {"last line without LF", "1 2\n3", {1, 2, 3}},
        {"slash in the middle", "1 2 / 3 4\n5\n", {1, 2, u, u, u}},
        {"slash ends the value before it", "1 2/3\n", {1, 2, u}},
        {"blank before a comma", "1 ,2\n", {1, 2}},
        {"comma first on the next line", "1\r\n,2\r\n", {1, 2}},
        {"two commas", "1,,2\n", {1, u, 2}},
        {"comma first", ",5\n", {u, 5}},
        {"blank comma blank comma", "1 , , 2\n", {1, u, 2}},
        {"values beyond the list", "1 2 3 abc\n", {1, 2, 3}},
        {"repeat forms", "2*750 3*1.5d0 2\n", {750, 750, 1.5, 1.5, 1.5, 2}},
        {"null values from a count", "9 3* 4\n", {9, u, u, u, 4}},
        {"count in base 16", "#A*0\n", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a slash after a repeat form", "3*5/ 7\n", {5, 5, 5, u}},
        {"empty parentheses", "() 5\n", {u, 5}},
        {"empty quotes", "'' \"\" 5\n", {u, u, 5}},
        {"quoted value across records", "'\nX', 5\n", {u, 5}},
        {"a value of 259 characters", "1" + std::string(258, '0') + "\n", {1e258}},
        {"a heading", "coefficients\n1 2\n", {u, u}, 6103},
        {"a bad value after a good one", "1,5e\n", {1, u}, 6103},
        // A byte just above the digits inside a run of eight of them (a
        // slash there ends the value, as above).
        {"a colon in a run of eight digits", "000001:0 5\n", {u, u}, 6103},
        {"a colon last in a run of eight", "1234567: 5\n", {u, u}, 6103},
        {"a semicolon first in a run of eight", "2 ;2345678 5\n", {2, u, u}, 6103},
        {"a colon in eight fraction digits", "0.1234:678 5\n", {u, u}, 6103},
        {"fewer values", "1 2\n", {1, 2, u}, 6501},
        {"empty file", "", {u}, 6501},
        {"a value of 260 characters", std::string(260, '1') + "\n", {u}, 6505},
        {"a negative count", "-2*5\n", {u, u}, 6502},
        {"a count too large", "2147483648*1\n", {u}, 6100},
        {"second base mark", "2#1#1*1\n", {u}, 6302},
        {"base out of range", "37#1*1\n", {u}, 6303},
        {"a record end keeps a quoted value open", "'\n", {u}, 6501},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        int error = -1;
        const std::vector<double> values = readFromFile(c.bytes, c.values.size(), error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(values, c.values);
    }
}

// Values are taken in place from the unit's buffer when they lie wholly in
// it; a value, a separator or a record end cut by the end of a 1024-byte
// block, at every cut, reads as when it is not cut.  The first value of a
// statement comes before the buffer is filled; a 0 takes that place.
TEST(CoefficientFile, ValuesCutByTheEndOfABlock) {
    const std::string text = "-1.2345678E-02\t6.5e1,2*2.5\r\n7 9\r\n11\r\n";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        support::TempDir dir;
        support::writeFile("coeff.inp", "0" + std::string(1023 - cut, ' ') + text);
        support::TestSystem sys;
        textio::Runtime run(sys, support::throwRaisedError);
        textio::openUnit(run, 7, "coeff.inp", 9);
        std::vector<double> first(6, unchanged);
        ASSERT_EQ(readStatement(run, 7, first), 0);
        EXPECT_EQ(first, (std::vector<double>{0, -1.2345678E-02, 65, 2.5, 2.5, 7}));
        const Outcome second = readOne(run, 7);
        EXPECT_EQ(second.error, 0);
        EXPECT_EQ(second.value, 11.0);
    }
    for (std::size_t cut = 0; cut <= 7; ++cut) {
        SCOPED_TRACE("bad value cut after " + std::to_string(cut) + " bytes");
        int error = -1;
        const std::string bytes = "0" + std::string(1023 - cut, ' ') + "2.5 1.5x3\r\n";
        EXPECT_EQ(readFromFile(bytes, 3, error), (std::vector<double>{0, 2.5, u}));
        EXPECT_EQ(error, 6103);
    }
}

// The length limit of a value holds for a number that its leading zeros make
// long, which the in-place conversion could take without a copy (after a
// first value, which comes before the buffer is filled).
TEST(CoefficientFile, LongNumbersKeepTheValueLengthLimit) {
    const std::vector<FileCase> cases = {
        {"259 characters", "0 " + std::string(258, '0') + "1 2\n", {0, 1, 2}},
        {"260 characters", "0 " + std::string(259, '0') + "1 2\n", {0, u, u}, 6505},
        {"260 characters with a point", "0 -." + std::string(257, '0') + "1 2\n", {0, u, u},
         6505},
        {"259 characters, a long exponent", "0 1e" + std::string(256, '0') + "1 2\n", {0, 10, 2}},
        {"260 characters, a long exponent", "0 1e" + std::string(257, '0') + "1 2\n", {0, u, u},
         6505},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        int error = -1;
        EXPECT_EQ(readFromFile(c.bytes, c.values.size(), error), c.values);
        EXPECT_EQ(error, c.error);
    }
}

// A null value after a repeat count of 1 is a null value wherever it stands,
// just as for larger counts: the count is one, and a separator follows it.
TEST(CoefficientFile, OneStarBeforeASeparatorIsOneNullValue) {
    const std::vector<FileCase> cases = {
        {"blank after 1*", "1* 5\n", {u, 5}},
        {"record end after 1*", "1*\n5\n", {u, 5}},
        {"comma after a blank and 1*", "1 1*,5\n", {1, u, 5}},
        {"slash after 1*", "1*/ 5\n", {u, u}},
        {"1* with a value", "1*5 6\n", {5, 6}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        int error = -1;
        EXPECT_EQ(readFromFile(c.bytes, c.values.size(), error), c.values);
        EXPECT_EQ(error, 0);
    }
}

// Where a statement leaves its unit: at the start of a record, and a null
// value from a count that a record end closes leaves the next record unread.
TEST(CoefficientFile, NextStatementStartsAtARecord) {
    struct Case {
        std::string name;
        std::string bytes;
        std::size_t firstCount;
        double second;
    };
    const std::vector<Case> cases = {
        {"rest of the record passed over", "1 2 3\n4\n", 2, 4},
        {"value ended by its record end", "1 2\n4\n", 2, 4},
        {"slash", "1 / 3\n4\n", 3, 4},
        {"count closed by the record end", "1 2*\n4\n", 2, 4},
        {"count repeated into the next statement is not", "2*7\n4\n", 1, 4},
    };
    for (const bool console : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (console ? " (console at a terminal)" : " (file)"));
            support::TempDir dir;
            support::TestSystem sys;
            int unit = 7;
            if (console) {
                sys.inputTerminal = true;
                sys.outputTerminal = true;
                sys.input = c.bytes;
                unit = consoleInputUnit;
            } else {
                support::writeFile("coeff.inp", c.bytes);
            }
            textio::Runtime run(sys, support::throwRaisedError);
            if (!console) textio::openUnit(run, 7, "coeff.inp", 9);
            std::vector<double> first(c.firstCount, unchanged);
            ASSERT_EQ(readStatement(run, unit, first), 0);
            const Outcome second = readOne(run, unit);
            EXPECT_EQ(second.error, 0);
            EXPECT_EQ(second.value, c.second);
        }
    }
}

}  // namespace
