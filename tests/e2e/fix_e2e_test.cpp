// The checker's --fix and --every end to end.  --fix: whatever OUT is and
// whatever fails on the way, no file is lost or half-written and no new file
// is left behind; what it writes, the program reads as the export meant.
// --every: each row of the curve holds what the program writes in its
// report at that epoch.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

constexpr int nodes = 381;
constexpr std::size_t values = 18;

// Node n's value v with 9 decimals, of either sign, errors among them:
// distinct at every node, so that an interpolation between the wrong
// nodes shows.
std::string cell(int n, int v) {
    if (v == 0) return "1.000000000";
    const long micro = (static_cast<long>(n) * 7919 + v * 104729) % 999983;
    const long whole = (n * 3 + v) % 3;
    char text[32];
    std::snprintf(text, sizeof text, "%s%ld.%03ld%06ld", (n + v) % 4 == 0 ? "-" : "", whole, micro % 1000,
                  micro);
    return text;
}

// The table with `between` between the values and `end` after each line;
// `shown` writes each cell.
template <class Shown>
std::string table(const std::string& between, const std::string& end, Shown shown) {
    std::string text;
    for (int n = 1; n <= nodes; ++n) {
        for (int v = 0; v < 18; ++v) text += (v == 0 ? "" : between) + shown(cell(n, v));
        text += end;
    }
    return text;
}

const auto asIs = [](std::string c) { return c; };
// The clean layout that --fix writes: blanks between, CR LF after each node.
const std::string clean = table(" ", "\r\n", asIs);

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    DIR* listing = ::opendir(dir.c_str());
    while (dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

// The lines of `text`, without their line ends.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> fieldsOf(const std::string& line, char between) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, between)) fields.push_back(field);
    return fields;
}

class FixRun : public ::testing::Test {
protected:
    std::string dir = e2e::makeDirectory();
    ~FixRun() override { e2e::removeDirectory(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    e2e::Result check(const std::vector<std::string>& arguments, e2e::Options options = {}) {
        options.arguments = arguments;
        return e2e::run(CHECKER, dir, "", e2e::Input::pipe, options);
    }
    // The program's report at the epoch typed as `epoch`.
    std::string report(const std::string& coefficients, const std::string& epoch) {
        e2e::writeFile(dir, "KVR_coeff_00.inp", coefficients);
        const e2e::Result run = e2e::run(PROGRAM, dir, epoch + "\n", e2e::Input::pipe);
        EXPECT_EQ(run.status, 0) << run.errors;
        return e2e::readFile(dir, "coeff_talvorin-7.dat");
    }
};

// ---- --fix keeps every file -------------------------------------------------

struct KeptCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string says;  // what the error line says
};

TEST_F(FixRun, ItNeverWritesOverTheExportADirectoryADeviceOrAnOlderFileWithoutForce) {
    const std::string exportText = table(";", "\n", asIs);
    const std::string older = "an older coefficient file\n";
    std::vector<KeptCase> cases = {
        {"the export by another path", {"--fix", "--force", "-o", "./export.csv", "export.csv"},
         "./export.csv: error: the export itself"},
        {"the export by a hard link", {"--fix", "--force", "-o", "link.csv", "export.csv"},
         "link.csv: error: the export itself"},
        {"an older file without --force", {"--fix", "-o", "older.inp", "export.csv"},
         "older.inp: error: the file exists; add --force to replace it"},
        {"a directory", {"--fix", "--force", "-o", "sub", "export.csv"}, "sub: error: a directory"},
    };
    if (!E2E_WINDOWS_PROGRAMS) {
        cases.push_back({"a device", {"--fix", "--force", "-o", "/dev/null", "export.csv"}, "/dev/null: error: "});
    }
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::removeDirectory(dir);
        dir = e2e::makeDirectory();
        e2e::writeFile(dir, "export.csv", exportText);
        e2e::writeFile(dir, "older.inp", older);
        ASSERT_EQ(::link(path("export.csv").c_str(), path("link.csv").c_str()), 0);
        ASSERT_EQ(::mkdir(path("sub").c_str(), 0755), 0);
        const std::vector<std::string> before = filesIn(dir);
        const e2e::Result fixed = check(c.arguments);
        EXPECT_EQ(fixed.status, 2);
        EXPECT_EQ(fixed.output, "");
        EXPECT_EQ(fixed.errors.substr(0, c.says.size()), c.says) << fixed.errors;
        EXPECT_NE(fixed.errors.find("export.csv: nothing written\n"), std::string::npos) << fixed.errors;
        EXPECT_EQ(filesIn(dir), before);
        EXPECT_EQ(filesIn(path("sub")), std::vector<std::string>{});
        EXPECT_EQ(e2e::readFile(dir, "export.csv"), exportText);
        EXPECT_EQ(e2e::readFile(dir, "older.inp"), older);
    }
}

// The export as the standard input, redirected from the very file named as
// OUT: the same file by identity, kept even with --force.
TEST_F(FixRun, TheStandardInputRedirectedFromOutIsTheExportItself) {
    // Wine answers no query of the file behind a standard handle that it
    // made from the shell's descriptor (ERROR_INVALID_HANDLE), where
    // Windows answers for a redirected file.
    if (E2E_WINDOWS_PROGRAMS) GTEST_SKIP() << "Wine cannot say which file its standard input is";
    const std::string exportText = table(";", "\n", asIs);
    e2e::writeFile(dir, "export.csv", exportText);
    e2e::Options options;
    options.launcher = {"sh", "-c", "exec \"$0\" \"$@\" <export.csv"};
    const e2e::Result fixed = check({"--fix", "--force", "-o", "export.csv", "-"}, options);
    EXPECT_EQ(fixed.status, 2);
    EXPECT_EQ(fixed.errors, "export.csv: error: the export itself, by another name or a link; write the clean "
                            "file to a name of its own\n<stdin>: nothing written\n");
    EXPECT_EQ(e2e::readFile(dir, "export.csv"), exportText);
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"export.csv"});
}

// A refused export writes nothing; a rounded one is written with status 1;
// a clean one is copied in the clean layout; --force replaces an older file.
TEST_F(FixRun, WhatItWritesTheProgramReadsAsTheExportMeant) {
    struct Written {
        std::string name;
        std::string exportText;
        int status;
        std::string expected;  // OUT's bytes; empty: nothing written
    };
    const auto rounded = [](std::string c) { return c.substr(0, c.find('.') + 5); };
    const auto comma = [](std::string c) { return c.replace(c.find('.'), 1, ","); };
    const std::string commas = table(";", "\n", comma);
    const std::vector<Written> cases = {
        {"the clean layout itself", clean, 0, clean},
        {"a clean file, LF line ends", table(" ", "\n", asIs), 0, clean},
        {"a clean file, tabs", table("\t", "\r\n", asIs), 0, clean},
        {"semicolons and decimal commas", table(";", "\n", comma), 0, clean},
        {"values rounded to 4 decimals", table(",", "\n", rounded), 1, table(" ", "\r\n", rounded)},
        {"commas both between and in the values", table(",", "\n", comma), 2, ""},
        // What would be mended is not said to be: nothing was.
        {"a header, semicolons and decimal commas, a node short",
         "g00;g10\n" + commas.substr(0, commas.rfind('\n', commas.size() - 2) + 1), 2, ""},
    };
    for (const Written& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::removeDirectory(dir);
        dir = e2e::makeDirectory();
        e2e::writeFile(dir, "export.csv", c.exportText);
        e2e::writeFile(dir, "KVR_coeff_00.inp", "an older file\n");
        const e2e::Result fixed = check({"--fix", "--force", "-o", "KVR_coeff_00.inp", "export.csv"});
        EXPECT_EQ(fixed.status, c.status) << fixed.errors;
        EXPECT_EQ(fixed.output, "");
        EXPECT_EQ(e2e::readFile(dir, "export.csv"), c.exportText);
        const std::vector<std::string> lines = linesOf(fixed.errors);
        ASSERT_FALSE(lines.empty());
        if (c.expected.empty()) {
            EXPECT_EQ(lines.back(), "export.csv: nothing written");
            EXPECT_NE(lines.front().find(": error: "), std::string::npos) << fixed.errors;
            EXPECT_EQ(fixed.errors.find("fixed"), std::string::npos) << fixed.errors;
            EXPECT_EQ(e2e::readFile(dir, "KVR_coeff_00.inp"), "an older file\n");
            EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"KVR_coeff_00.inp", "export.csv"}));
            continue;
        }
        EXPECT_EQ(e2e::readFile(dir, "KVR_coeff_00.inp"), c.expected);
        EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"KVR_coeff_00.inp", "export.csv"}));
        EXPECT_EQ(lines.back().substr(0, 48), "export.csv: wrote KVR_coeff_00.inp, 381 lines of");
        if (c.exportText == clean) {
            EXPECT_EQ(fixed.errors, "export.csv: wrote KVR_coeff_00.inp, 381 lines of 18 values, a copy of a clean file\n");
        }
        // Each cause mended is a note at its place, in the checker's form;
        // what no fix can mend is a finding on the file written.
        const std::regex mended("export\\.csv:[0-9]+:[0-9]+: note: fixed: .*");
        const std::regex kept("KVR_coeff_00\\.inp:[0-9]+:[0-9]+: (warning|note): .*");
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_TRUE(std::regex_match(lines[i], mended) || (c.status == 1 && std::regex_match(lines[i], kept)))
                << lines[i];
        }
        // The program's report from what was written is the clean table's,
        // but where the values were rounded on their way.
        const std::string fromFix = report(e2e::readFile(dir, "KVR_coeff_00.inp"), "1234.5");
        if (c.status == 0) EXPECT_EQ(fromFix, report(clean, "1234.5"));
        else EXPECT_NE(fromFix, report(clean, "1234.5"));
    }
}

TEST_F(FixRun, ToTheStandardOutput) {
    e2e::writeFile(dir, "export.csv", table(";", "\n", asIs));
    const e2e::Result fixed = check({"--fix", "-o", "-", "export.csv"});
    EXPECT_EQ(fixed.status, 0) << fixed.errors;
    EXPECT_EQ(fixed.output, clean);
    EXPECT_EQ(linesOf(fixed.errors).back(), "export.csv: wrote <stdout>, 381 lines of 18 values, 1 cause fixed");
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"export.csv"});
}

// ---- Faults through the system's calls ---------------------------------------

#if E2E_FAULT_CASES
bool tracerWorks() {
    static const bool works = std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") == 0;
    return works;
}

TEST_F(FixRun, AFailingWriteCloseOrRenameLeavesOutAsItWasAndNoNewFile) {
    if (!e2e::outsideCases) GTEST_SKIP() << e2e::noOutsideCases;
    if (!tracerWorks()) GTEST_SKIP() << "strace cannot trace here";
    const std::string exportText = table(";", "\n", asIs);
    const std::string older = "an older coefficient file\n";
    // The calls of the new file beside OUT, which --fix names OUT.fix.tmp.
    // A rename is renameat or renameat2 where the C library or an emulator
    // makes it so (64-bit ARM has no rename call of its own).
    for (const std::string injection : {"pwrite64:error=ENOSPC", "pwrite64:retval=0", "close:error=EIO",
                                        "rename,renameat,renameat2:error=EIO"}) {
        SCOPED_TRACE(injection);
        e2e::removeDirectory(dir);
        dir = e2e::makeDirectory();
        e2e::writeFile(dir, "export.csv", exportText);
        e2e::writeFile(dir, "KVR_coeff_00.inp", older);
        e2e::Options options;
        options.launcher = {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-o", "/dev/null",
                            "-P", path("KVR_coeff_00.inp.fix.tmp"), "-e", "inject=" + injection};
        const e2e::Result fixed = check({"--fix", "--force", "-o", path("KVR_coeff_00.inp"), "export.csv"}, options);
        EXPECT_EQ(fixed.status, 2) << fixed.errors;
        EXPECT_NE(fixed.errors.find("export.csv: nothing written\n"), std::string::npos) << fixed.errors;
        EXPECT_EQ(e2e::readFile(dir, "KVR_coeff_00.inp"), older);
        EXPECT_EQ(e2e::readFile(dir, "export.csv"), exportText);
        EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"KVR_coeff_00.inp", "export.csv"}));
    }
}

TEST_F(FixRun, ALostWriteToTheStandardOutputIsStatus2) {
    if (!e2e::outsideCases) GTEST_SKIP() << e2e::noOutsideCases;
    e2e::writeFile(dir, "export.csv", table(" ", "\n", asIs));
    e2e::Options options;
    options.launcher = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full"};
    const e2e::Result fixed = check({"--fix", "-o", "-", "export.csv"}, options);
    EXPECT_EQ(fixed.status, 2);
    EXPECT_EQ(linesOf(fixed.errors).back().substr(0, 56), "<stdout>: error: the clean file could not be written who");
}
#endif

#ifdef FAULT_CHECKER
// The Windows checker whose Win32 calls fail on cue
// (tests/e2e/windows_fault_calls.cpp): a run with every call logged finds
// the calls on the new file beside OUT; each is then failed in a run of
// its own.
TEST_F(FixRun, AFailingWin32WriteCloseOrMoveLeavesOutAsItWasAndNoNewFile) {
    const std::string exportText = table(";", "\n", asIs);
    const std::string older = "an older coefficient file\n";
    const std::string temporary = "KVR_coeff_00.inp.fix.tmp";
    const auto fresh = [&] {
        e2e::removeDirectory(dir);
        dir = e2e::makeDirectory();
        e2e::writeFile(dir, "export.csv", exportText);
        e2e::writeFile(dir, "KVR_coeff_00.inp", older);
    };
    const auto runWith = [&](const std::vector<std::string>& environment) {
        e2e::Options options;
        options.timeoutSeconds = 120;
        options.launcher = {"env"};
        options.launcher.insert(options.launcher.end(), environment.begin(), environment.end());
        options.arguments = {"--fix", "--force", "-o", "KVR_coeff_00.inp", "export.csv"};
        return e2e::run(FAULT_CHECKER, dir, "", e2e::Input::pipe, options);
    };
    fresh();
    ASSERT_EQ(runWith({"TALVORIN_CALL_LOG=calls.log"}).status, 0);
    // Each call's occurrence among the calls of its name, where it is on the new file.
    std::vector<std::pair<std::string, int>> cues;
    std::istringstream log(e2e::readFile(dir, "calls.log"));
    std::map<std::string, int> occurrences;
    std::string call, target, bytes;
    while (log >> call >> target >> bytes) {
        const int occurrence = ++occurrences[call];
        if (target == temporary && (call == "WriteFile" || call == "CloseHandle" || call == "MoveFileEx")) {
            cues.push_back({call, occurrence});
        }
    }
    for (const std::string wanted : {"WriteFile", "CloseHandle", "MoveFileEx"}) {
        EXPECT_TRUE(std::any_of(cues.begin(), cues.end(), [&](const auto& cue) { return cue.first == wanted; }))
            << wanted << " on the new file is not in the log";
    }
    for (const auto& [name, occurrence] : cues) {
        const std::string code = name == "WriteFile" ? "112" : name == "CloseHandle" ? "1117" : "5";
        const std::string fault = name + " " + std::to_string(occurrence) + " " + code;
        SCOPED_TRACE(fault);
        fresh();
        const e2e::Result fixed = runWith({"TALVORIN_FAULT=" + fault});
        EXPECT_EQ(fixed.status, 2) << fixed.errors;
        EXPECT_NE(fixed.errors.find("export.csv: nothing written\n"), std::string::npos) << fixed.errors;
        EXPECT_EQ(e2e::readFile(dir, "KVR_coeff_00.inp"), older);
        EXPECT_EQ(e2e::readFile(dir, "export.csv"), exportText);
        EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"KVR_coeff_00.inp", "export.csv"}));
    }
}
#endif

// ---- --every -------------------------------------------------------------------

// The report's six rows as 9-decimal texts, in table order: each row's
// numbers with 9 decimals are g (h) -eg (-eh).
std::vector<std::string> reportValues(const std::string& report) {
    const std::vector<std::string> lines = linesOf(report);
    const std::regex number("-?[0-9]*\\.[0-9]{9}");
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 10; i < 16 && i < lines.size(); ++i) {
        std::vector<std::string> row;
        for (std::sregex_iterator it(lines[i].begin(), lines[i].end(), number), end; it != end; ++it) {
            row.push_back(it->str());
        }
        rows.push_back(row);
    }
    EXPECT_EQ(rows.size(), 6u);
    std::vector<std::string> coefficients, errors;
    for (const auto& row : rows) {
        const std::size_t half = row.size() / 2;
        for (std::size_t i = 0; i < row.size(); ++i) (i < half ? coefficients : errors).push_back(row[i]);
    }
    coefficients.insert(coefficients.end(), errors.begin(), errors.end());
    return coefficients;
}

// Rounds the decimal digits `digits` half up to their first `keep`; true
// on a carry out of the first digit (the digits are then 1 and zeros).
bool roundHalfUp(std::string& digits, std::size_t keep) {
    if (digits.size() <= keep) return false;
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (!up) return false;
    for (std::size_t i = keep; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    return true;
}

// A table value as the report's F12.9 field writes it, the errors negated:
// the 17 significant digits of the double (from 18, half up), rounded half
// up again to 9 decimals with at most 16 digits shown, no 0 before the point.
std::string asReported(const std::string& shortest, bool error) {
    double value = std::strtod(shortest.c_str(), nullptr);
    if (error) value = -value;
    if (value == 0.0) return ".000000000";
    char exact[128];
    std::snprintf(exact, sizeof exact, "%.60e", std::fabs(value));
    std::string digits = std::string(1, exact[0]) + std::string(exact + 2, 60);
    int point = std::atoi(std::strchr(exact, 'e') + 1) + 1;  // digits before the point
    digits.resize(18);
    if (roundHalfUp(digits, 17)) ++point;
    const int shown = point + 9;
    if (shown <= 0) return ".000000000";
    if (roundHalfUp(digits, static_cast<std::size_t>(std::min(16, shown)))) ++point;
    digits.resize(static_cast<std::size_t>(point + 9), '0');
    std::string field = (value < 0 ? "-" : "") + digits.substr(0, static_cast<std::size_t>(std::max(point, 0))) +
                        "." + digits.substr(static_cast<std::size_t>(std::max(point, 0)));
    if (point < 0) field = (value < 0 ? "-." : ".") + std::string(static_cast<std::size_t>(-point), '0') + digits.substr(0, static_cast<std::size_t>(9 + point));
    return field;
}

TEST_F(FixRun, EachRowOfACurveIsWhatTheProgramReportsAtItsEpoch) {
    const std::string file = table(" ", "\r\n", asIs);
    struct Curve {
        std::string step;
        std::size_t rows;
        std::vector<std::string> epochs;  // rows to hold against the program, by their epoch text
    };
    const std::vector<Curve> curves = {
        {"1900", 2, {"0", "1900"}},
        {"5", 381, {"0", "5", "1235", "1900"}},
        {"2.5", 761, {"2.5", "1232.5", "1897.5"}},
        {"0.1", 19001, {"0.1", "0.3", "1234.5", "1899.9", "1900"}},
        {"7", 273, {"7", "1232", "1897", "1900"}},
        {"1899.999", 3, {"0", "1899.999", "1900"}},
        {"+.5", 3801, {"0.5", "1234.5", "1899.5"}},
    };
    e2e::writeFile(dir, "curve.inp", file);
    for (const Curve& curve : curves) {
        SCOPED_TRACE("--every " + curve.step);
        const e2e::Result table = check({"--table", "--every", curve.step, "curve.inp"});
        ASSERT_EQ(table.status, 0) << table.errors;
        const std::vector<std::string> lines = linesOf(table.output);
        ASSERT_EQ(lines.size(), curve.rows + 1);
        EXPECT_EQ(lines[0].substr(0, 9), "Time,g00,");
        EXPECT_EQ(fieldsOf(lines[1], ',')[0], "0");
        EXPECT_EQ(fieldsOf(lines.back(), ',')[0], "1900");
        std::set<std::string> wanted(curve.epochs.begin(), curve.epochs.end());
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::vector<std::string> fields = fieldsOf(lines[i], ',');
            ASSERT_EQ(fields.size(), 19u) << lines[i];
            if (curve.step == "5") {
                if (i == 1) {
                    EXPECT_EQ(table.output, check({"--table", "curve.inp"}).output) << "the nodes' table";
                }
                // The nodes: the file's own values.
                const std::vector<std::string> node = fieldsOf(linesOf(file)[i - 1], ' ');
                for (std::size_t v = 0; v < values; ++v) {
                    EXPECT_EQ(std::strtod(fields[v + 1].c_str(), nullptr), std::strtod(node[v].c_str(), nullptr));
                }
            }
            if (wanted.erase(fields[0]) == 0) continue;
            SCOPED_TRACE("the row for " + fields[0]);
            const std::vector<std::string> reported = reportValues(report(file, fields[0]));
            ASSERT_EQ(reported.size(), 18u);
            for (std::size_t v = 0; v < values; ++v) EXPECT_EQ(asReported(fields[v + 1], v >= 9), reported[v]) << v;
        }
        EXPECT_TRUE(wanted.empty()) << "rows not found: " << *wanted.begin();
    }
}

TEST_F(FixRun, AStepThatIsNoStepIsStatus2) {
    e2e::writeFile(dir, "curve.inp", clean);
    const std::string noNumber = "is no number of years; write it as 5, 2.5 or 0.1";
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"0", "is not above 0 years"},        {"0.000", "is not above 0 years"},
        {"-5", "is not above 0 years"},       {"-0", "is not above 0 years"},
        {"-0.5", "is not above 0 years"},     {"1900.001", "is over 1900 years"},
        {"2000", "is over 1900 years"},       {"99999999999999999999999", "is over 1900 years"},
        {"2.5555", "has more than 3 decimals"}, {"abc", noNumber},
        {"-", noNumber},
        {"--5", noNumber},                    {"+-5", noNumber},
        {"1e1", noNumber},                    {"2,5", noNumber},
        {" 5", noNumber},                     {".", noNumber},
    };
    for (const auto& [step, says] : steps) {
        SCOPED_TRACE("--every '" + step + "'");
        const e2e::Result table = check({"--table", "--every", step, "curve.inp"});
        EXPECT_EQ(table.status, 2);
        EXPECT_EQ(table.output, "");
        EXPECT_EQ(table.errors.substr(0, table.errors.find('\n') + 1),
                  "coeff_talvorin-7-check: error: --every: the step '" + step + "' " + says + "\n");
    }
}

}  // namespace
