// The checker on real exports of the demo table, each made by its tool
// (tests/checker/exports/make_exports.py, which MANIFEST.tsv describes
// row by row): for each file the program's own outcome as the manifest
// gives it, the checker's status held against that outcome, its first
// finding (line, column and cause) and every cause the manifest names.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/files.h"

namespace {

// Holds the checker to the real program on a set of exported tables. The manifest rows drive both
// tests: the first runs the program on an export's bytes, compares the result with the manifest's
// outcome, then asks the checker about the same bytes and matches its findings against the two
// tables of expected causes and places. The second lets the checker mend each export with --fix
// and runs the program on the result, or expects a refusal. Both take the program's report on the
// demo table as their baseline, so that run comes first. The fixture's directory carries the files
// between program and checker.
struct Export {
    std::string file;
    std::vector<std::string> causes;  // the manifest's names of what the tool did
    std::string outcome;              // right, wrong, or stops: F6103: ...
};

// Blank lines and '#' lines are dropped before the header is looked for, so comments may stand
// above it. A manifest that cannot be opened gives an empty list, not an error; the count in the
// first test catches that.
std::vector<Export> manifest() {
    std::ifstream in(EXPORTS_MANIFEST);
    std::vector<Export> exports;
    bool header = true;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {  // file, tool, settings, causes, outcome
            header = false;
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string field; std::getline(cells, field, '\t');) fields.push_back(field);
        // getline yields no field after a trailing tab, so a row whose outcome is empty has four
        // fields and is passed over here. The check also guards fields[3] and fields[4] below.
        if (fields.size() < 5) continue;
        Export e{fields[0], {}, fields[4]};
        // The causes share one cell, parted by blanks; an empty cell leaves the list empty.
        std::istringstream words(fields[3]);
        for (std::string word; words >> word;) e.causes.push_back(word);
        exports.push_back(e);
    }
    return exports;
}

// What the checker says of each cause the manifest names: a pattern of its finding.
const std::map<std::string, std::string>& causePatterns() {
    // The patterns are searched for, not matched whole, so a piece of the message is enough, and
    // '|' parts alternative wordings. The lookups use at(), which throws on an unknown key: a new
    // cause in the manifest needs an entry here unless the test skips it as a rounding.
    static const std::map<std::string, std::string> patterns = {
        {"decimal-comma", "a decimal comma|as the decimal separator"},
        {"decimal-comma-quoted", "a decimal comma \\('[^']*'\\)"},
        {"decimal-comma-scientific", "a decimal comma \\('[0-9-]+,[0-9]+E[+-][0-9]+'\\)"},
        {"semicolon", "semicolons between the values"},
        {"header", "header row"},
        {"quoted-header", "header row of names in quotes|R's header row"},
        {"column-number-header", "a header row of column numbers \\(0, 1, \\.\\.\\., 17\\)"},
        {"comment-header", "a '#' comment row"},
        {"title", "a title row"},
        {"epoch-column", "an epoch column \\(0, 5, \\.\\.\\., 1900\\)"},
        {"index-column", "an index column \\(0 to 380\\)|a column of row names \\(1 to 381\\)"},
        {"quoted-index", "a column of row names \\(1 to 381\\)"},
        {"utf16", "UTF-16 text"},
        {"utf16le-bom", "UTF-16 text \\(little-endian, with a byte-order mark\\)"},
        {"utf16le-no-bom", "UTF-16 text \\(little-endian, without a byte-order mark\\)"},
        {"utf16be-no-bom", "UTF-16 text \\(big-endian, without a byte-order mark\\)"},
        {"bom", "begins with a byte-order mark"},
        {"workbook", "a workbook"},
        {"cr-only", "the lines end in a carriage return alone"},
        {"quoted-numbers", "numbers in quotes"},
        {"unicode-minus", "a minus sign U\\+2212"},
        {"fields-run-together", "fields run together"},
        {"rounded", "no value (of 0.01 or more )?carries more than [0-9] decimals|single-precision"},
        {"single-precision", "single-precision"},
    };
    return patterns;
}

// The first finding of each export that has one: its place and the cause
// it names, as read in each file.
const std::map<std::string, std::pair<std::string, std::string>>& firstFindings() {
    // The place is written as the checker prints it, line:column, and the cause is a key of
    // causePatterns(). An export whose outcome is right must have no entry here, and one that is
    // wrong or stops must have one; the first test fails on either mismatch.
    static const std::map<std::string, std::pair<std::string, std::string>> first = {
        {"calc-de-comma.csv", {"1:6", "decimal-comma-quoted"}},
        {"calc-de-semicolon.csv", {"1:2", "semicolon"}},
        {"calc-de-tab.txt", {"1:5", "decimal-comma"}},
        {"calc-de-blank.txt", {"1:5", "decimal-comma"}},
        {"calc-de-sci-semicolon.csv", {"1:2", "decimal-comma-scientific"}},
        {"calc-de-sci-blank.txt", {"1:2", "decimal-comma-scientific"}},
        {"calc-de-4dec-shown-semicolon.csv", {"1:2", "decimal-comma"}},
        {"calc-de-header-semicolon.csv", {"1:1", "header"}},
        {"calc-de-epoch-header-semicolon.csv", {"1:1", "header"}},
        {"calc-de-unicode.txt", {"1:1", "utf16le-bom"}},
        {"calc-de.ods", {"1:1", "workbook"}},
        {"calc-fr-title-header-tab.txt", {"1:1", "title"}},
        {"calc-en-header.csv", {"1:1", "header"}},
        {"calc-en-quoted-header.csv", {"1:1", "quoted-header"}},
        {"calc-en-title.csv", {"1:1", "title"}},
        {"calc-en-epoch.csv", {"1:1", "epoch-column"}},
        {"calc-en-4dec-shown.csv", {"1:1", "rounded"}},
        {"calc-en-sci.csv", {"1:1", "rounded"}},
        {"numpy-6e.txt", {"1:1", "rounded"}},
        {"pandas-float32.csv", {"1:16", "single-precision"}},
        {"calc-en-unicode.txt", {"1:1", "utf16le-bom"}},
        {"calc-en.xlsx", {"1:1", "workbook"}},
        {"gnumeric-de-comma.csv", {"1:6", "decimal-comma-quoted"}},
        {"gnumeric-de-semicolon.csv", {"1:2", "semicolon"}},
        {"gnumeric-de-comma-noquote.csv", {"1:2", "decimal-comma"}},
        {"gnumeric-en-utf16be.csv", {"1:1", "utf16be-no-bom"}},
        {"gnumeric-en-cr.csv", {"1:168", "cr-only"}},
        {"gnumeric-en-quoted.csv", {"1:1", "quoted-numbers"}},
        {"gnumeric-en-preserve.csv", {"1:3", "unicode-minus"}},
        {"numpy-header.txt", {"1:1", "comment-header"}},
        {"pandas-default.csv", {"1:1", "column-number-header"}},
        {"pandas-noindex.csv", {"1:1", "column-number-header"}},
        {"pandas-names.csv", {"1:1", "header"}},
        {"pandas-index.csv", {"1:1", "index-column"}},
        {"pandas-epoch-header.csv", {"1:1", "header"}},
        {"pandas-de.csv", {"1:2", "decimal-comma"}},
        {"pandas-bom.csv", {"1:1", "bom"}},
        {"pycsv-quoted.csv", {"1:1", "quoted-header"}},
        {"pycsv-tab-header.tsv", {"1:1", "header"}},
        {"r-write-csv.csv", {"1:1", "quoted-header"}},
        {"r-write-csv-noquote.csv", {"1:1", "header"}},
        {"r-write-csv2.csv", {"1:1", "quoted-header"}},
        {"r-write-table.txt", {"1:1", "quoted-header"}},
        {"r-rownames.txt", {"1:1", "index-column"}},
        {"r-utf16le.txt", {"1:1", "utf16le-no-bom"}},
        {"fortran-f12.9.txt", {"1:13", "fields-run-together"}},
        {"fortran-f12.5.txt", {"1:6", "rounded"}},
        {"node-intl-gsw.txt", {"1:13", "unicode-minus"}},
    };
    return first;
}

// Whole words are compared: "decimal-comma" is not found in a list that holds only
// "decimal-comma-quoted".
bool has(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The checker's findings, the summary line after them left out.
std::vector<std::string> findingLines(const std::string& errors, const std::string& file) {
    std::vector<std::string> lines;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);) {
        // A finding has a digit right after "file:", as in "file:1:6: warning: ...", while the
        // summary has a blank there. The prefix test must come first, since it makes the index
        // valid: on a line that is just "file:" the index equals the size and reads the
        // terminating null. The cast keeps bytes above 127 from reaching isdigit as negative
        // numbers.
        if (line.rfind(file + ":", 0) == 0 && std::isdigit(static_cast<unsigned char>(line[file.size() + 1]))) {
            lines.push_back(line.substr(file.size() + 1));
        }
    }
    return lines;
}

// GoogleTest builds a new fixture for each test, so the tests share no directory. The destructor
// removes whichever directory dir names at the end, which lets a test replace it on the way.
class CheckerExports : public ::testing::Test {
protected:
    std::string dir = e2e::makeDirectory();
    ~CheckerExports() override { e2e::removeDirectory(dir); }

    std::string exportBytes(const std::string& file) { return e2e::readFile(EXPORTS_DIR, file); }

    // The program's report at 1500 AD on `table` as its coefficient file.
    e2e::Result runProgram(const std::string& table, std::string& report) {
        // Overwrites the coefficient file of the run before, so one directory serves many exports
        // in turn.
        e2e::writeFile(dir, "KVR_coeff_00.inp", table);
        const e2e::Result result = e2e::run(PROGRAM, dir, "1500\n", e2e::Input::pipe);
        report = e2e::readFile(dir, "coeff_talvorin-7.dat");
        return result;
    }
    e2e::Result check(const std::vector<std::string>& arguments) {
        // File arguments are relative to dir, and the checker's standard input is empty.
        e2e::Options options;
        options.arguments = arguments;
        return e2e::run(CHECKER, dir, "", e2e::Input::pipe, options);
    }
};

TEST_F(CheckerExports, EachExportsFirstFindingIsItsCauseAndTheStatusIsTheProgramsOutcome) {
    std::string demoReport;
    ASSERT_EQ(runProgram(e2e::readFile(DEMO_DIR, "KVR_coeff_00.inp"), demoReport).status, 0);
    const std::vector<Export> exports = manifest();
    // Without a lower bound, a manifest that is missing or no longer parsed would leave the loop
    // empty and the test green.
    ASSERT_GE(exports.size(), 50u);
    for (const Export& e : exports) {
        SCOPED_TRACE(e.file);
        const std::string bytes = exportBytes(e.file);
        // An ASSERT ends the whole test, not just this export; the EXPECTs below let the remaining
        // exports run.
        ASSERT_FALSE(bytes.empty());
        // The program's own outcome is the manifest's.
        std::string report;
        const e2e::Result program = runProgram(bytes, report);
        const bool right = e.outcome == "right", stops = e.outcome.rfind("stops: ", 0) == 0;
        // Past this line an outcome that is neither right nor stops can only be "wrong", which the
        // two-way choices below rely on.
        ASSERT_TRUE(right || stops || e.outcome == "wrong") << e.outcome;
        EXPECT_EQ(program.status, stops ? 1 : 0);
        if (stops) {
            // "stops: " is 7 characters long, so 5 characters from index 7 of "stops: F6103: ..."
            // give "F6103".
            const std::string error = e.outcome.substr(7, 5);  // F6103
            EXPECT_NE(program.errors.find("run-time error " + error), std::string::npos) << program.errors;
        } else {
            // Works in both directions: an export called wrong must change the report, not merely
            // be allowed to. After a stop nothing is compared, since the directory is shared and
            // the report there may be an earlier run's.
            EXPECT_EQ(report == demoReport, right);
        }

        // The checker's status says the same.
        e2e::writeFile(dir, e.file, bytes);
        const e2e::Result checked = check({e.file});
        // 0 for a table read right, 1 for one the program reads wrong without noticing, 2 for one
        // it stops on.
        EXPECT_EQ(checked.status, right ? 0 : stops ? 2 : 1) << checked.errors;
        const std::vector<std::string> findings = findingLines(checked.errors, e.file);
        const auto first = firstFindings().find(e.file);
        if (right) {
            EXPECT_TRUE(findings.empty()) << checked.errors;
            EXPECT_EQ(first, firstFindings().end());
            continue;
        }
        // Guards the uses of first-> and findings.front() below, then goes on to the next export.
        if (first == firstFindings().end() || findings.empty()) {
            ADD_FAILURE() << "no first finding known or found\n" << checked.errors;
            continue;
        }
        const std::string kind = stops ? "error" : "warning";
        // The first ": " ends the place, as the colon inside "1:6" has no blank after it. For
        // "1:6: warning: " that is 3, plus 7 for the kind and 4 for the two separators: 14
        // characters, the whole expected prefix.
        EXPECT_EQ(findings.front().substr(0, findings.front().find(": ") + kind.size() + 4),
                  first->second.first + ": " + kind + ": ")
            << findings.front();
        // The scientific form is a narrower pattern that need not be among the manifest's causes;
        // the search below still holds the finding to it.
        EXPECT_TRUE(has(e.causes, first->second.second) || first->second.second == "decimal-comma-scientific");
        EXPECT_TRUE(std::regex_search(findings.front(), std::regex(causePatterns().at(first->second.second))))
            << findings.front();
        // Every cause the manifest names is named; a rounding only where
        // nothing else went wrong, since a file read wrong has no precision of its own.
        const auto rounding = [](const std::string& cause) { return cause == "rounded" || cause == "single-precision"; };
        // With causes "semicolon rounded" this is false and the loop skips "rounded"; with
        // "rounded" alone it is true and the rounding must be reported.
        const bool roundedOnly = std::all_of(e.causes.begin(), e.causes.end(), rounding);
        for (const std::string& cause : e.causes) {
            if (rounding(cause) && !roundedOnly) continue;
            // Searches the whole error output, since a further cause may be named after the first
            // finding.
            EXPECT_TRUE(std::regex_search(checked.errors, std::regex(causePatterns().at(cause))))
                << cause << "\n" << checked.errors;
        }
        // A comma-decimal export in quotes is mended by a point as the
        // decimal separator: without the quotes it would run, wrong.
        if (has(e.causes, "decimal-comma-quoted")) {
            EXPECT_EQ(checked.errors.find("without quotes"), std::string::npos) << checked.errors;
        }
        // Without --fix the checker must leave its input as it was, byte for byte.
        EXPECT_EQ(e2e::readFile(dir, e.file), bytes);
    }
}

}  // namespace

namespace {

// The exports --fix refuses, and what it says first.
const std::map<std::string, std::string>& refusedExports() {
    // Each text must directly follow ": error: " in the checker's output.
    static const std::map<std::string, std::string> refused = {
        {"calc-de.ods", "a workbook"},
        {"calc-en.xlsx", "a workbook"},
        {"fortran-f12.9.txt", "fields run together"},
        {"gnumeric-de-comma-noquote.csv", "commas both between the values and as the decimal separator"},
    };
    return refused;
}

TEST_F(CheckerExports, FixGivesTheDemosReportFromEachExportItCanMendAndWritesNothingElse) {
    std::string demoReport;
    // The baseline is kept in a string because the loop deletes the directory it was made in.
    ASSERT_EQ(runProgram(e2e::readFile(DEMO_DIR, "KVR_coeff_00.inp"), demoReport).status, 0);
    for (const Export& e : manifest()) {
        SCOPED_TRACE(e.file);
        const std::string bytes = exportBytes(e.file);
        // A fresh directory for each export: a coefficient file left by the demo run or an earlier
        // export would break the test that a refusal writes none, and could pass for this export's
        // mended table.
        e2e::removeDirectory(dir);
        dir = e2e::makeDirectory();
        e2e::writeFile(dir, e.file, bytes);
        // The output takes the name the program reads, so the program can run on it as it stands.
        const e2e::Result fixed = check({"--fix", "-o", "KVR_coeff_00.inp", e.file});
        EXPECT_EQ(e2e::readFile(dir, e.file), bytes);
        const auto refused = refusedExports().find(e.file);
        if (refused != refusedExports().end()) {
            EXPECT_EQ(fixed.status, 2) << fixed.errors;
            EXPECT_EQ(fixed.errors.rfind(e.file + ":", 0), 0u) << fixed.errors;
            EXPECT_NE(fixed.errors.find(": error: " + refused->second), std::string::npos) << fixed.errors;
            // A workbook's way to text gives a point as the decimal separator in any locale.
            if (refused->second == "a workbook") {
                EXPECT_NE(fixed.errors.find("LC_ALL=C ssconvert sheet.xlsx export.csv"), std::string::npos)
                    << fixed.errors;
            }
            // A refusal must leave no output at all, not even a partial table that the program
            // could pick up.
            EXPECT_FALSE(support::fileExists(dir + "/KVR_coeff_00.inp"));
            continue;
        }
        // Here a rounding counts beside other causes too: --fix can mend separators or headers but
        // cannot bring back lost decimals, so "semicolon rounded" still ends with status 1.
        const bool rounded = has(e.causes, "rounded") || has(e.causes, "single-precision");
        EXPECT_EQ(fixed.status, rounded ? 1 : 0) << fixed.errors;
        // The program's report on the clean file is the demo's, unless the
        // export rounded the values.
        const e2e::Result program = e2e::run(PROGRAM, dir, "1500\n", e2e::Input::pipe);
        EXPECT_EQ(program.status, 0) << program.errors;
        // A rounded export must give a report that differs from the demo's, so a cause wrongly
        // listed as rounding fails here.
        EXPECT_EQ(e2e::readFile(dir, "coeff_talvorin-7.dat") == demoReport, !rounded);
        // And the checker finds the clean file clean, or rounded only.
        const e2e::Result checked = check({"KVR_coeff_00.inp"});
        EXPECT_EQ(checked.status, rounded ? 1 : 0) << checked.errors;
    }
}

}  // namespace
