// The checker end to end, on files as a spreadsheet exports them: for each
// file, the findings the checker names (line, column, kind) and the
// program's own outcome on the same file (exit status and error number),
// and the checker's verdict agrees with that outcome on every file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

// Epochs 0 to 1900 in steps of 5 years are 381 nodes, and 381 x 18 gives the 6858 values that the
// messages count. Nodes are numbered from 1 here, as the file's lines are, so node n stands at 5 *
// (n - 1) AD.
constexpr int nodes = 381;
constexpr int values = 18;

// Node n's value v as a spreadsheet shows it, 11 characters: the first
// value of a node is 1, the others between 0 and 1.
std::string cell(int node, int value) {
    if (value == 0) return "1.000000000";
    // Value 1 of node 1 gives 1001 and so 0.000001001. The largest number, 17381, has five digits,
    // so the padding never goes below zero, and a node below 1000 keeps the cells of different
    // values apart. With 11 characters a cell and one separator, value v begins at column 12 * v +
    // 1 and a line is 215 characters long; the expected columns below rest on this.
    std::string digits = std::to_string(value * 1000 + node);
    return "0." + std::string(9 - digits.size(), '0') + digits;
}

// The table written line by line: `line` gives the text of node n's line
// from its cells, `end` follows each line.
template <class Line>
std::string table(Line line, const std::string& end = "\n") {
    std::string text;
    // The node passed to line is also the number of its line in the file, as long as end is a line
    // end and nothing is put before the table.
    for (int n = 1; n <= nodes; ++n) {
        std::vector<std::string> cells;
        for (int v = 0; v < values; ++v) cells.push_back(cell(n, v));
        text += line(n, cells) + end;
    }
    return text;
}

std::string joined(const std::vector<std::string>& cells, const std::string& between) {
    std::string text;
    // The separator is left out while text is still empty, so the first cell must not be an empty
    // one: its separator would be lost and the columns would shift.
    for (const std::string& c : cells) text += (text.empty() ? "" : between) + c;
    return text;
}

std::string withDecimalComma(std::string text) {
    for (char& c : text) {
        if (c == '.') c = ',';
    }
    return text;
}

auto separatedBy(const std::string& between) {
    // between is captured by value, since the lambda is called after separatedBy has returned. The
    // node number is ignored: all lines are laid out alike.
    return [between](int, const std::vector<std::string>& cells) { return joined(cells, between); };
}

// Also called directly below, to make one more line than table() writes.
const auto byBlanks = separatedBy(" ");

// A finding reduced to its place and kind, without its message. Line and column count from 1, and
// the defaulted == lets EXPECT_EQ compare whole vectors.
struct Seen {
    int line;
    int column;
    std::string kind;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints 3:37: warning
// and not the bytes of the struct.
void PrintTo(const Seen& seen, std::ostream* out) {
    *out << seen.line << ":" << seen.column << ": " << seen.kind;
}

// One file with both expected outcomes. findings is compared as a sequence, so the notes must
// stand in the order in which the checker prints them, and a finding too many fails as one too few
// does.
struct Case {
    std::string name;
    std::string file;
    std::vector<Seen> findings;
    int programError;  // the program's error number, 0 for a run that succeeds
};

std::vector<Case> cases() {
    const std::string clean = table(byBlanks);
    std::vector<Case> all;
    // Clean layouts: no finding, and the program runs.
    all.push_back({"one node a line", clean, {}, 0});
    all.push_back({"CR LF line ends", table(byBlanks, "\r\n"), {}, 0});
    all.push_back({"tabs", table(separatedBy("\t")), {}, 0});
    all.push_back({"commas with no blanks", table(separatedBy(",")), {}, 0});
    {
        // Both are made from the blank-separated table by exchanging one character for another, so
        // the values and their order stay the same.
        std::string oneLine = clean, oneValue = clean;
        for (char& c : oneLine) c = c == '\n' ? ' ' : c;
        for (char& c : oneValue) c = c == ' ' ? '\n' : c;
        // The exchange also turned the last LF into a blank, so the one line gets its end back
        // here.
        all.push_back({"all on one line", oneLine + "\n", {}, 0});
        all.push_back({"one value a line", oneValue, {}, 0});
    }
    // Decimal commas: each value read as two, the second half of the table
    // never read.  The cause is the one finding, with what to do, what the
    // program makes of the file and --fix as its notes.
    all.push_back({"decimal commas and blanks", withDecimalComma(clean),
                   {{1, 2, "warning"}, {1, 2, "note"}, {1, 2, "note"}, {1, 2, "note"}}, 0});
    // Commas both between the values and in them: --fix refuses, so no note of it.
    all.push_back({"decimal commas and commas", withDecimalComma(table(separatedBy(","))),
                   {{1, 2, "warning"}, {1, 2, "note"}, {1, 2, "note"}}, 0});
    // Two causes are named. The comma of 1,000000000 stands at column 2, the text after it, which
    // is no number because of the semicolon, begins at column 3, and the first semicolon is at
    // column 12. The program takes 1 and then stops, hence F6103.
    all.push_back({"decimal commas and semicolons", withDecimalComma(table(separatedBy(";"))),
                   {{1, 2, "error"}, {1, 2, "note"}, {1, 3, "note"}, {1, 2, "note"},
                    {1, 12, "error"}, {1, 12, "note"}},
                   6103});
    // Null values.
    all.push_back({"an empty cell",
                   table([](int n, std::vector<std::string> cells) {
                       // Three cells with their commas fill columns 1 to 36, so the null value is
                       // noticed at the second comma, column 37. The cells are taken by value to
                       // be changed.
                       if (n == 3) cells[3] = "";
                       return joined(cells, ",");
                   }),
                   {{3, 37, "warning"}, {3, 37, "note"}}, 0});
    all.push_back({"empty trailing columns",
                   table([](int, const std::vector<std::string>& cells) { return joined(cells, ",") + ",,,"; }),
                   {{1, 217, "warning"}, {1, 217, "note"}, {1, 217, "note"}, {1, 217, "note"}}, 0});
    all.push_back({"an epoch column first",
                   table([](int n, const std::vector<std::string>& cells) {
                       // The epochs are valid numbers, so the program runs without an error
                       // although it takes each of them for a coefficient: the 19 values of a line
                       // push the table on by one value a line.
                       return std::to_string(5 * (n - 1)) + "," + joined(cells, ",");
                   }),
                   {{1, 1, "warning"}, {1, 1, "note"}, {1, 1, "note"}, {1, 1, "note"}}, 0});
    all.push_back({"a slash at the end of a line",
                   table([](int n, const std::vector<std::string>& cells) {
                       // The blank is at column 216 and the slash at 217. A slash ends the reading
                       // without an error, so the program still succeeds.
                       return joined(cells, " ") + (n == 11 ? " /" : "");
                   }),
                   {{11, 217, "warning"}}, 0});
    all.push_back({"one node too many", clean + byBlanks(0, std::vector<std::string>(18, "0.5")) + "\n",
                   {{382, 1, "warning"}, {381, 205, "note"}}, 0});
    // Text where the program takes numbers.
    const std::vector<Seen> causeAtStart = {{1, 1, "error"}, {1, 1, "note"}, {1, 1, "note"}, {1, 1, "note"}};
    // The first name is taken for the first value, so the program stops before any number.
    all.push_back({"a header line", "g00 g10 g11 h11\n" + clean, causeAtStart, 6103});
    // The three bytes are no separator, so they become part of the first value's text, which is
    // then no number.
    all.push_back({"a byte-order mark", "\xEF\xBB\xBF" + clean, causeAtStart, 6103});
    // The C is written as \x43 because a hex escape takes all the hex digits that follow: \xB0C
    // would be a single escape.
    all.push_back({"a degree sign in a header", "epoch \xB0\x43\n" + clean, causeAtStart, 6103});
    all.push_back({"a degree sign alone in a header", "\xB0\n" + clean, causeAtStart, 6103});
    // The word begins at column 217, after the blank, and is read as the value after the 18th, so
    // the program stops on the first line.
    all.push_back({"notes after the numbers",
                   table([](int, const std::vector<std::string>& cells) { return joined(cells, " ") + " ok"; }),
                   {{1, 217, "error"}, {1, 217, "note"}}, 6103});
    // The file holds no LF. The first CR is at column 216, and since each CR begins a new line in
    // the checker's places, the end of the data after 381 of them is at 382:1. The program runs
    // out of data, F6501, and does not meet an invalid number.
    all.push_back({"CR alone as the line end", table(byBlanks, "\r"),
                   {{1, 216, "error"}, {1, 216, "note"}, {382, 1, "note"}, {1, 216, "note"}}, 6501});
    all.push_back({"quoted cells",
                   table([](int, const std::vector<std::string>& cells) {
                       std::string text;
                       // The first cell opens with a quote and each later one with a comma and a
                       // quote. The program's error is 6504 here, not the 6103 of other text.
                       for (const std::string& c : cells) text += (text.empty() ? "\"" : ",\"") + c + "\"";
                       return text;
                   }),
                   causeAtStart, 6504});
    all.push_back({"a value of 1e400",
                   table([](int n, std::vector<std::string> cells) {
                       // 1e400 is well formed but above the largest double, about 1.8e308, so the
                       // error is 6102 and not 6103. Value 2 begins at column 12 * 2 + 1 = 25.
                       if (n == 6) cells[2] = "1e400";
                       return joined(cells, " ");
                   }),
                   {{6, 25, "error"}, {6, 25, "note"}}, 6102});
    // The last line is 215 characters and its LF, 216 bytes in all; without it 380 nodes remain
    // and the data ends at 381:1.
    all.push_back({"a node missing", clean.substr(0, clean.size() - 216),
                   {{381, 1, "error"}, {381, 1, "note"}}, 6501});
    return all;
}

// The findings' places and kinds, from the checker's lines FILE:LINE:COLUMN: KIND: ...
std::vector<Seen> findingsIn(const std::string& errors) {
    // Only findings with a line and a column match. The closing summary has the file name but no
    // place, so it is left out of the sequence. The pattern is static, to be compiled once for all
    // the cases.
    static const std::regex finding("^KVR_coeff_00\\.inp:([0-9]+):([0-9]+): (error|warning|note): .*");
    std::vector<Seen> seen;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, finding)) {
            seen.push_back({std::stoi(match[1]), std::stoi(match[2]), match[3]});
        }
    }
    return seen;
}

// The error number after "F" in `pattern`'s match, 0 for none.  The
// program's error stands in its own finding, or in the note under the
// cause that explains it.
int errorNumberIn(const std::string& text, const char* pattern) {
    std::smatch match;
    // The pattern must hold the number in its first group; other groups have to be non-capturing.
    return std::regex_search(text, match, std::regex(pattern)) ? std::stoi(match[1]) : 0;
}

// Each test gets a directory of its own, removed when the fixture goes, even after a failed
// assertion.
class CheckerRun : public ::testing::Test {
protected:
    std::string dir = e2e::makeDirectory();
    ~CheckerRun() override { e2e::removeDirectory(dir); }
    // Without arguments the checker reads KVR_coeff_00.inp in the test's directory, as the program
    // does. The standard input is empty.
    e2e::Result check(const std::vector<std::string>& arguments = {}) {
        e2e::Options options;
        options.arguments = arguments;
        return e2e::run(CHECKER, dir, "", e2e::Input::pipe, options);
    }
};

TEST_F(CheckerRun, ItsVerdictAgreesWithTheProgramOnSpreadsheetExports) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        e2e::writeFile(dir, "KVR_coeff_00.inp", c.file);
        // The program really runs on the same file, so the checker is held against what the
        // program does and not only against the table of cases.
        const e2e::Result program = e2e::run(PROGRAM, dir, "0\n", e2e::Input::pipe);
        const int programError = errorNumberIn(program.errors, "run-time error F([0-9]{4})");
        EXPECT_EQ(program.status, c.programError == 0 ? 0 : 1);
        EXPECT_EQ(programError, c.programError);

        const e2e::Result checked = check();
        EXPECT_EQ(findingsIn(checked.errors), c.findings) << checked.errors;
        const bool warned = checked.errors.find(": warning: ") != std::string::npos;
        // The three exit statuses: 2 where the program would stop, 1 where it runs but a warning
        // was printed, 0 otherwise. An error outranks the warnings.
        EXPECT_EQ(checked.status, programError != 0 ? 2 : warned ? 1 : 0) << checked.errors;
        // The number stands either right after error: or in the note of where the program stops,
        // if another cause is the finding. The alternatives are non-capturing so that the number
        // stays group 1. Where the program succeeds there is no match and both sides are 0.
        EXPECT_EQ(errorNumberIn(checked.errors, "(?:: error: |: note: the program stops here, at value "
                                                "[0-9]+ of 6858: )F([0-9]{4}) "),
                  programError);
        // The last line says how many values were read, and the file is as it was.
        EXPECT_TRUE(std::regex_search(checked.errors, std::regex("(^|\n)KVR_coeff_00\\.inp: [^\n]*\n$")))
            << checked.errors;
        // Checking must leave the file byte for byte as it was, and all findings go to the
        // standard error, so the standard output stays empty without --table.
        EXPECT_EQ(e2e::readFile(dir, "KVR_coeff_00.inp"), c.file);
        EXPECT_TRUE(checked.output.empty());
    }
}

TEST_F(CheckerRun, FindingsNameThePlaceTheCauseAndTheValue) {
    e2e::writeFile(dir, "KVR_coeff_00.inp",
                   table([](int n, std::vector<std::string> cells) {
                       // The first cell and its comma take 12 characters, so the second comma,
                       // where the null value is seen, is at column 13.
                       if (n == 2) cells[1] = "";
                       if (n == 4) cells[5] = "0,5";
                       return joined(cells, ",");
                   }));
    const e2e::Result checked = check();
    EXPECT_EQ(checked.errors,
              "KVR_coeff_00.inp:2:13: warning: a null value: g10 at 5 AD keeps 0.0\n"
              "KVR_coeff_00.inp:2:13: note: an empty cell, two commas side by side, is a null "
              "value: it takes the place of one value of the table\n"
              "KVR_coeff_00.inp:4:1: warning: this line holds 19 values, where the file's lines hold 18\n"
              "KVR_coeff_00.inp:4:62: warning: a decimal comma? '0,5' is read as two values, "
              "'0' and '5'\n"
              "KVR_coeff_00.inp:4:62: note: the decimal separator is a point; a comma separates "
              "two values\n"
              "KVR_coeff_00.inp:381:205: warning: 1 value after the 6858th is never read: the "
              "table is 381 nodes of 18 values\n"
              "KVR_coeff_00.inp:381:193: note: the table's last value, eh22 at 1900 AD, is this one\n"
              "KVR_coeff_00.inp: 6858 values read: 6857 numbers, 1 null value; 1 value after them "
              "never read; 4 warnings\n");
    EXPECT_EQ(checked.status, 1);

    e2e::writeFile(dir, "KVR_coeff_00.inp", "1.0 2.0\n3.0 1500abc\n");
    const e2e::Result failed = check();
    EXPECT_EQ(failed.errors,
              "KVR_coeff_00.inp:2:5: error: F6103 not a valid number: '1500abc'\n"
              "KVR_coeff_00.inp:2:5: note: text after the numbers of a line is read as the next "
              "value: the file must hold nothing but the numbers\n"
              "KVR_coeff_00.inp: the program stops at value 4 of 6858, h11 at 0 AD; 1 error\n");
    EXPECT_EQ(failed.status, 2);
}

// The program would create a missing file; the checker only says so. The last check makes sure
// that it left nothing behind.
TEST_F(CheckerRun, AMissingFileIsAnErrorAndIsNotCreated) {
    const e2e::Result checked = check({"absent.inp"});
    EXPECT_EQ(checked.errors,
              "absent.inp: error: cannot read the file: file not found\n"
              "absent.inp: note: the program would create it empty and stop with F6501 end of data\n");
    EXPECT_EQ(checked.status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir + "/absent.inp"));
}

TEST_F(CheckerRun, TheTableIsWhatTheProgramHoldsForASpreadsheet) {
    std::string file = table(byBlanks);
    file.replace(file.find("1.000000000"), 11, "1.5-3");  // node 1's g00: 0.0015
    e2e::writeFile(dir, "table.inp", file);
    // The warning and the summary go to the standard error and the table to the standard output,
    // so each can be compared by itself, and status 1 does not mean that the table is missing.
    const e2e::Result checked = check({"--table", "table.inp"});
    // A table with warnings is written all the same.
    EXPECT_EQ(checked.errors,
              "table.inp:1:1: warning: g00 is not 1 at 1 node: 0 AD (0.0015)\n"
              "table.inp:1:1: note: the report says that all coefficients are normalized to g00, "
              "which is then 1 at every node\n"
              "table.inp: 6858 values read: 6858 numbers, 0 null values; 1 warning\n");
    EXPECT_EQ(checked.status, 1);
    std::istringstream lines(checked.output);
    std::string line;
    std::getline(lines, line);
    // Lines end in CR LF; getline drops the LF and the CR stays in the expected text.
    EXPECT_EQ(line, "Time,g00,g10,g11,h11,g20,g21,h21,g22,h22,eg00,eg10,eg11,eh11,eg20,eg21,eh21,eg22,eh22\r");
    std::getline(lines, line);
    // Node 1's value 1 is 0.000001001 in the file and 1.001e-6 here: the table writes the shortest
    // text of a value, not the text it was read from.
    EXPECT_EQ(line, "0,0.0015,1.001e-6,2.001e-6,3.001e-6,4.001e-6,5.001e-6,6.001e-6,"
                    "7.001e-6,8.001e-6,9.001e-6,1.0001e-5,1.1001e-5,1.2001e-5,1.3001e-5,"
                    "1.4001e-5,1.5001e-5,1.6001e-5,1.7001e-5\r");
    // Starts at 1 for the row of year 0 read above, so the count must come to 381. last is set
    // after each row counted and ends as the last row.
    int count = 1;
    std::string last;
    for (; std::getline(lines, line); last = line) ++count;
    EXPECT_EQ(count, nodes);
    EXPECT_EQ(last, "1900,1,1.381e-6,2.381e-6,3.381e-6,4.381e-6,5.381e-6,6.381e-6,7.381e-6,"
                    "8.381e-6,9.381e-6,1.0381e-5,1.1381e-5,1.2381e-5,1.3381e-5,1.4381e-5,"
                    "1.5381e-5,1.6381e-5,1.7381e-5\r");
}

// Node n's value v with 9 decimals, between -0.5 and 0.5, g00 1: as the
// table's values are.
double modelValue(int node, int value) {
    if (value == 0) return 1.0;
    // The remainder is at most 999999998, so k - 499999999 stays within 499999999 on either side
    // of zero and the quotient has at most 9 decimals. For node 1 and value 1, k is 112648 and the
    // value is -0.499887351.
    const long k = (static_cast<long>(node) * 7919 + static_cast<long>(value) * 104729) % 999999999;
    return static_cast<double>(k - 499999999) / 1e9;
}

// The model's table, each value printed by `format`, blanks between them.
std::string printedTable(const char* format) {
    // The format must take exactly one double. The cells that table() offers are ignored; only the
    // node number is used.
    return table([format](int n, const std::vector<std::string>&) {
        std::vector<std::string> cells;
        for (int v = 0; v < values; ++v) {
            char text[64];
            std::snprintf(text, sizeof text, format, modelValue(n, v));
            cells.push_back(text);
        }
        return joined(cells, " ");
    });
}

// The model's table gone through single precision: each value the
// shortest text that reads back to the same 32-bit float, as a tool that
// holds floats writes them.
std::string singlePrecisionTable() {
    return table([](int n, const std::vector<std::string>&) {
        std::vector<std::string> cells;
        for (int v = 0; v < values; ++v) {
            // The errors a tenth of the coefficients, so that many carry 9 decimals.
            const auto single = static_cast<float>(modelValue(n, v) * (v >= 9 ? 0.1 : 1.0));
            char text[64];
            // Nine significant digits are enough to tell any two floats apart, so the loop ends at
            // the break by the last round at the latest. strtof is used because the text has to
            // give back the float, not a double.
            for (int digits = 1; digits <= 9; ++digits) {
                std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(single));
                if (std::strtof(text, nullptr) == single) break;
            }
            cells.push_back(text);
        }
        return joined(cells, ",");
    });
}

TEST_F(CheckerRun, TheModelsOwnChecksAreWarnings) {
    // The note under each rounding warning. It is written for place 1:1; the rows that report
    // another place replace that part, since warning and note name the same one.
    const std::string rounding =
        "KVR_coeff_00.inp:1:1: note: a sheet saved with the values \"as shown\", C's %.6e, Fortran's "
        "F12.5 and single precision round so: write the values with all 9 decimals\n";
    // errors is all that is printed before the summary line; an empty text stands for a file
    // without findings.
    struct Row {
        std::string name;
        std::string file;
        std::string errors;
    };
    const std::vector<Row> rows = {
        {"9 decimals", printedTable("%.9f"), ""},
        // The errors' sign is not judged: a file may store them negative.
        {"9 decimals, negative errors", printedTable("%.9f"), ""},
        {"saved as shown with 4 decimals", printedTable("%.4f"),
         "KVR_coeff_00.inp:1:1: warning: no value carries more than 4 decimals, where the report "
         "prints 9: the values were rounded on their way to the file\n" + rounding},
        {"C's %.6e", printedTable("%.6e"),
         "KVR_coeff_00.inp:1:1: warning: no value carries more than 6 decimals, where the report "
         "prints 9: the values were rounded on their way to the file\n" + rounding},
        {"Fortran's F12.5", printedTable("%12.5f"),
         "KVR_coeff_00.inp:1:6: warning: no value carries more than 5 decimals, where the report "
         "prints 9: the values were rounded on their way to the file\n" +
             std::regex_replace(rounding, std::regex(":1:1:"), ":1:6:")},
        {"scientific form with 9 decimals", printedTable("%.9E"), ""},
        // Its shortest texts carry 9 decimals where a value is small, but
        // none holds more than a float does.
        {"single precision", singlePrecisionTable(),
         "KVR_coeff_00.inp:1:3: warning: each value is the shortest text of a single-precision number, "
         "about 7 significant digits, where the report prints 9 decimals: the values were rounded on "
         "their way to the file\n" + std::regex_replace(rounding, std::regex(":1:1:"), ":1:3:")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string file = row.file;
        if (row.name.find("negative") != std::string::npos) {
            file = table([](int n, const std::vector<std::string>&) {
                std::vector<std::string> cells;
                for (int v = 0; v < values; ++v) {
                    char text[64];
                    const double x = modelValue(n, v);
                    std::snprintf(text, sizeof text, "%.9f", v >= 9 ? -std::fabs(x) : x);
                    cells.push_back(text);
                }
                return joined(cells, ",");
            });
        }
        e2e::writeFile(dir, "KVR_coeff_00.inp", file);
        const e2e::Result checked = check();
        // A row expects either nothing or one warning with its note, and the count and the exit
        // status follow from that.
        const std::size_t warnings = row.errors.empty() ? 0 : 1;
        // The numbers are all read whether they were rounded or not: rounding is a warning, and
        // the program would run.
        EXPECT_EQ(checked.errors, row.errors + "KVR_coeff_00.inp: 6858 values read: 6858 numbers, 0 null "
                                               "values; " + std::to_string(warnings) +
                                      (warnings == 1 ? " warning\n" : " warnings\n"));
        EXPECT_EQ(checked.status, row.errors.empty() ? 0 : 1);
    }
}

// The checker's own table, made a coefficient file (its header and its
// epochs left out): its shortest texts write g00 as 1 and small values in
// scientific form, yet the file carries 9 decimals and is clean.
TEST_F(CheckerRun, ItsOwnTableReadsBackClean) {
    e2e::writeFile(dir, "KVR_coeff_00.inp", printedTable("%.9f"));
    const e2e::Result written = check({"--table"});
    // An assertion that ends the test: without the written table the rest would only compare an
    // empty file.
    ASSERT_EQ(written.status, 0) << written.errors;
    std::istringstream lines(written.output);
    std::string line, file;
    // Drops the header. In the loop below the text up to the first comma, the epoch, is cut off;
    // the CR stays in the line and the LF is put back, so the new file has CR LF line ends.
    std::getline(lines, line);
    while (std::getline(lines, line)) file += line.substr(line.find(',') + 1) + "\n";
    // Makes sure that the file really holds the case in question, a g00 written as 1 at the start
    // of a line.
    EXPECT_NE(file.find("\r\n1,"), std::string::npos);
    e2e::writeFile(dir, "again.inp", file);
    const e2e::Result checked = check({"again.inp"});
    EXPECT_EQ(checked.errors, "again.inp: 6858 values read: 6858 numbers, 0 null values; 0 warnings\n");
    EXPECT_EQ(checked.status, 0);
}

TEST_F(CheckerRun, G00IsOneAtEveryNode) {
    std::string file = table([](int n, std::vector<std::string> cells) {
        if (n % 30 == 2) cells[0] = "0.999999999";
        if (n == 381) cells[0] = "-1";
        return joined(cells, " ");
    });
    e2e::writeFile(dir, "KVR_coeff_00.inp", file);
    const e2e::Result checked = check();
    EXPECT_EQ(checked.errors,
              "KVR_coeff_00.inp:2:1: warning: g00 is not 1 at 14 nodes: 5 AD (0.999999999), "
              "155 AD (0.999999999), 305 AD (0.999999999), 455 AD (0.999999999), 605 AD (0.999999999), "
              "755 AD (0.999999999), 905 AD (0.999999999), 1055 AD (0.999999999), and 6 more\n"
              "KVR_coeff_00.inp:2:1: note: the report says that all coefficients are normalized to g00, "
              "which is then 1 at every node\n"
              "KVR_coeff_00.inp: 6858 values read: 6858 numbers, 0 null values; 1 warning\n");
    EXPECT_EQ(checked.status, 1);
}

// Mistakes in the findings that only their whole text shows.
TEST_F(CheckerRun, FindingsOfOneKindTheSlashAndTheByteOrderMarkInFull) {
    // Empties g11 on the first count lines. Two cells and their commas take 24 characters, so each
    // null value is at column 25.
    const auto nulls = [](int count) {
        return table([count](int n, std::vector<std::string> cells) {
            if (n <= count) cells[2] = "";
            return joined(cells, ",");
        });
    };
    // The explanation comes once, under the first finding of its kind, so the expected text adds
    // it for n = 1 only.
    const std::string nullNote =
        "note: an empty cell, two commas side by side, is a null value: it takes the place of one "
        "value of the table\n";
    // The part that five and six null values share. A sixth is no longer a warning of its own: it
    // becomes the note of how many are not shown, so the summary counts 6 null values but 5
    // warnings.
    std::string five;
    for (int n = 1; n <= 5; ++n) {
        five += "KVR_coeff_00.inp:" + std::to_string(n) + ":25: warning: a null value: g11 at " +
                std::to_string(5 * (n - 1)) + " AD keeps 0.0\n";
        if (n == 1) five += "KVR_coeff_00.inp:1:25: " + nullNote;
    }
    struct Row {
        std::string name;
        std::string file;
        std::string errors;
        int status;
    };
    const std::vector<Row> rows = {
        // Exactly five of a kind: all shown, no note of more.
        {"five null values", nulls(5),
         five + "KVR_coeff_00.inp: 6858 values read: 6853 numbers, 5 null values; 5 warnings\n", 1},
        {"six null values", nulls(6),
         five + "KVR_coeff_00.inp:6:25: note: 1 more null values from here on are not shown\n"
                "KVR_coeff_00.inp: 6858 values read: 6852 numbers, 6 null values; 5 warnings\n",
         1},
        // Integers with a comma and a blank between them: no decimal comma.
        {"integer cells after ', '",
         table([](int, const std::vector<std::string>& cells) {
             // All values are whole numbers. The blank after the comma is what keeps 1, 0 from
             // being taken for one number with a decimal comma; what remains to report is that no
             // decimals are there.
             std::vector<std::string> whole(cells.size(), "0");
             whole[0] = "1";
             return joined(whole, ", ");
         }),
         "KVR_coeff_00.inp:1:1: warning: no value carries more than 0 decimals, where the report "
         "prints 9: the values were rounded on their way to the file\n"
         "KVR_coeff_00.inp:1:1: note: a sheet saved with the values \"as shown\", C's %.6e, Fortran's "
         "F12.5 and single precision round so: write the values with all 9 decimals\n"
         "KVR_coeff_00.inp: 6858 values read: 6858 numbers, 0 null values; 1 warning\n",
         1},
        {"a slash in node 3",
         table([](int n, const std::vector<std::string>& cells) {
             // Three nodes are read, 3 x 18 = 54 numbers, and 6858 - 54 = 6804 values keep 0.0,
             // beginning with node 4 at 15 AD. The values kept are counted apart from the null
             // values.
             return joined(cells, " ") + (n == 3 ? " /" : "");
         }),
         "KVR_coeff_00.inp:3:217: warning: a slash ends the reading: the 6804 values from g00 at "
         "15 AD on keep 0.0\n"
         "KVR_coeff_00.inp: 6858 values read: 54 numbers, 0 null values, 6804 kept after a slash; "
         "1 warning\n",
         1},
        {"a byte-order mark after the table", table(byBlanks) + "\xEF\xBB\xBF\n",
         "KVR_coeff_00.inp:382:1: warning: a byte-order mark in text that the program never reads\n"
         "KVR_coeff_00.inp: 6858 values read: 6858 numbers, 0 null values; 1 warning\n",
         1},
        {"a byte-order mark first", "\xEF\xBB\xBF" + table(byBlanks),
         "KVR_coeff_00.inp:1:1: error: the file begins with a byte-order mark (bytes EF BB BF), which "
         "the program reads as part of the first value\n"
         "KVR_coeff_00.inp:1:1: note: in the exporting tool: save it as UTF-8 without a byte-order "
         "mark, or as ASCII\n"
         "KVR_coeff_00.inp:1:1: note: the program stops here, at value 1 of 6858: F6103 not a valid "
         "number: '\\xEF\\xBB\\xBF1.000000000'\n"
         "KVR_coeff_00.inp:1:1: note: coeff_talvorin-7-check --fix -o KVR_coeff_00.inp KVR_coeff_00.inp "
         "writes the table as a clean coefficient file\n"
         "KVR_coeff_00.inp: the program stops at value 1 of 6858, g00 at 0 AD; 1 error\n",
         2},
        {"two bytes of a byte-order mark first", "\xEF\xBB" + table(byBlanks),
         "KVR_coeff_00.inp:1:1: error: F6103 not a valid number: '\\xEF\\xBB1.000000000'\n"
         "KVR_coeff_00.inp:1:1: note: byte 0xEF is no ASCII character (such as a degree sign or a "
         "letter with an accent): the file must hold nothing but the numbers\n"
         "KVR_coeff_00.inp: the program stops at value 1 of 6858, g00 at 0 AD; 1 error\n",
         2},
    };
    // The whole text is compared, so the wording, the order and the counts of the summary are all
    // fixed by these rows.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        e2e::writeFile(dir, "KVR_coeff_00.inp", row.file);
        const e2e::Result checked = check();
        EXPECT_EQ(checked.errors, row.errors);
        EXPECT_EQ(checked.status, row.status);
    }
}

// After the table's last value the checker reads on only so far: then it
// says how far it looked, and counts "at least".
TEST_F(CheckerRun, ItLooksPastTheTableOnlySoFar) {
    std::string file = table(byBlanks);
    // 2 MiB of blanks, twice the 1048576 bytes that the checker looks at after the table.
    const std::string after(2 << 20, ' ');
    // The table ends in an LF, so the first 0.5 is at 382:1 and is counted. The second lies beyond
    // the limit, so the count can only say at least 1. The place where the checker gave up is
    // column 1048577 of the same line, 1048576 bytes further on.
    file += "0.5" + after + "0.5\n";
    e2e::writeFile(dir, "KVR_coeff_00.inp", file);
    const e2e::Result checked = check();
    EXPECT_EQ(checked.errors,
              "KVR_coeff_00.inp:382:1: warning: at least 1 value after the 6858th is never read: the "
              "table is 381 nodes of 18 values\n"
              "KVR_coeff_00.inp:381:205: note: the table's last value, eh22 at 1900 AD, is this one\n"
              "KVR_coeff_00.inp:382:1048577: note: the checker looked no further than here, 1048576 "
              "bytes after the table\n"
              "KVR_coeff_00.inp: 6858 values read: 6858 numbers, 0 null values; at least 1 value after "
              "them never read; 1 warning\n");
    EXPECT_EQ(checked.status, 1);
}

// 50 MB of empty lines before the table, which the program reads one by
// one: the checker keeps none of them, and ends with its own status on
// every platform (under Node.js a checker whose memory grew with the file
// died after its verdict).
TEST_F(CheckerRun, AFileOf50MbEndsWithItsOwnStatus) {
    // 50 << 20 is 52428800 empty lines, which hold no values: the summary is the one of the table
    // alone.
    e2e::writeFile(dir, "KVR_coeff_00.inp", std::string(50 << 20, '\n') + table(byBlanks));
    const e2e::Result checked = check();
    EXPECT_EQ(checked.errors, "KVR_coeff_00.inp: 6858 values read: 6858 numbers, 0 null values; 0 warnings\n");
    EXPECT_EQ(checked.status, 0);
}

// The standard input, named "-", is read as the program reads its file.
TEST_F(CheckerRun, TheStandardInputIsCheckedAsTheProgramReadsIt) {
    e2e::Options options;
    options.arguments = {"-"};
    // The directory holds no file in this test, so the values can come only from the standard
    // input. Messages then name it <stdin>, while the command suggested in the note keeps the
    // argument -.
    const e2e::Result clean = e2e::run(CHECKER, dir, table(byBlanks), e2e::Input::pipe, options);
    EXPECT_EQ(clean.errors, "<stdin>: 6858 values read: 6858 numbers, 0 null values; 0 warnings\n");
    EXPECT_EQ(clean.status, 0);
    const e2e::Result header = e2e::run(CHECKER, dir, "g00 g10\n" + table(byBlanks), e2e::Input::pipe, options);
    EXPECT_EQ(header.errors,
              "<stdin>:1:1: error: a header row ('g00'): the program takes the first name for a value and stops\n"
              "<stdin>:1:1: note: in the exporting tool: leave the header out when saving: in Calc, delete "
              "the row; in pandas, to_csv(index=False, header=False); in R, write.table(x, row.names=FALSE, "
              "col.names=FALSE)\n"
              "<stdin>:1:1: note: the program stops here, at value 1 of 6858: F6103 not a valid number: 'g00'\n"
              "<stdin>:1:1: note: coeff_talvorin-7-check --fix -o KVR_coeff_00.inp - writes the table as a "
              "clean coefficient file\n"
              "<stdin>: the program stops at value 1 of 6858, g00 at 0 AD; 1 error\n");
    EXPECT_EQ(header.status, 2);
    options.arguments = {"--table", "-"};
    const e2e::Result written = e2e::run(CHECKER, dir, table(byBlanks), e2e::Input::pipe, options);
    EXPECT_EQ(written.status, 0);
    // One line for the header and one for each node.
    EXPECT_EQ(std::count(written.output.begin(), written.output.end(), '\n'), nodes + 1);
}

// A file the user may only read is checked, not refused: the checker opens
// it for reading only.
TEST_F(CheckerRun, AFileThatMayOnlyBeReadIsChecked) {
    // Runs only where the harness can set up such a case; elsewhere the test is skipped with its
    // reason.
    if (!e2e::outsideCases) GTEST_SKIP() << e2e::noOutsideCases;
    e2e::writeFile(dir, "KVR_coeff_00.inp", table(byBlanks));
    ::chmod((dir + "/KVR_coeff_00.inp").c_str(), 0444);
    e2e::Options options;
    // The superuser may write to a file whatever its mode, so mode 0444 means something only for a
    // process without those rights.
    options.unprivileged = true;
    const e2e::Result checked = e2e::run(CHECKER, dir, "", e2e::Input::pipe, options);
    EXPECT_EQ(checked.errors, "KVR_coeff_00.inp: 6858 values read: 6858 numbers, 0 null values; 0 warnings\n");
    EXPECT_EQ(checked.status, 0);
}

TEST_F(CheckerRun, HelpVersionAndUnknownOptions) {
    const e2e::Result help = check({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind from position 0 can match only at the start, so this compares a beginning: the help
    // may go on after these lines.
    EXPECT_EQ(help.output.rfind("usage: coeff_talvorin-7-check [--table [--every YEARS]] [FILE]\n"
                                "       coeff_talvorin-7-check --fix -o OUT [--force] [FILE]\n",
                                0),
              0u)
        << help.output;
    const e2e::Result version = check({"--version"});
    EXPECT_EQ(version.status, 0);
    // Only the form of the version, three numbers, is fixed, so a new version needs no change
    // here.
    EXPECT_TRUE(std::regex_match(version.output, std::regex("coeff_talvorin-7-check [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.output;
    const e2e::Result unknown = check({"--tabel"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.errors.rfind("coeff_talvorin-7-check: error: unknown option '--tabel'\n", 0), 0u);
    // The options that go together, and those that need a value.
    for (const auto& [arguments, says] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--every", "5"}, "--every goes with --table"},
             {{"--table", "--every"}, "--every needs a value"},
             {{"--fix"}, "--fix needs -o OUT"},
             {{"--fix", "-o"}, "-o needs a value"},
             {{"--fix", "-o", ""}, "-o needs a value"},
             {{"--table", "--every", ""}, "--every needs a value"},
             {{"--fix", "--table", "-o", "x"}, "--fix and --table are one at a time"},
             {{"-o", "x"}, "-o and --force go with --fix"},
             {{"--force"}, "-o and --force go with --fix"},
         }) {
        // No coefficient file exists in this directory. A checker that opened its file before it
        // judged the options would complain of the missing file first, and the expected message
        // would not stand at the start.
        const e2e::Result refused = check(arguments);
        EXPECT_EQ(refused.status, 2);
        // A refused command line writes nothing to the standard output, so a script that redirects
        // the table gets no half of one.
        EXPECT_EQ(refused.output, "");
        EXPECT_EQ(refused.errors.rfind("coeff_talvorin-7-check: error: " + says, 0), 0u) << refused.errors;
    }
}

}  // namespace
