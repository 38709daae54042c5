// Edited output statements, through a report file in a temporary directory:
// every expectation is the file's bytes.
#include <gtest/gtest.h>

#include <fenv.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/floating_point_traps.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_system.h"
#include "textio/edited_output.h"
#include "textio/run.h"
#include "textio/io_api.h"

namespace {

using support::expectFailure;

// Drives edited output as a program would and compares the bytes that reach a file. The fixture
// connects unit 0 to out.dat; statement() begins a statement, hands over its values one at a time
// and ends it; records() closes the unit and cuts the file into lines. A test therefore issues its
// statements first and asks for the records last. Failures leave the runtime as exceptions, which
// expectFailure catches so that number, statement kind and file name can be checked.
struct EditedFile : ::testing::Test {
    support::TempDir dir;
    support::TestSystem system;
    textio::Runtime run{system, support::throwRaisedError};

    EditedFile() { textio::openUnit(run, 0, "out.dat", 7); }

    // The length goes with the text, so the format ends where the string does. With no values the
    // loop is skipped and begin and end alone work through the format, which is how pure text such
    // as (' ') is written.
    void statement(const std::string& format, const std::vector<double>& values, int unit = 0) {
        textio::EditedOutput& out =
            textio::beginEditedOutput(run, unit, format.c_str(), static_cast<int>(format.size()));
        for (double value : values) textio::outputReal(out, value);
        textio::end(out);
    }
    // Closes the report and returns its records, each without its CR LF.
    std::vector<std::string> records() {
        // Closing comes before reading, since text still held by the unit could be absent from the
        // file's bytes.
        textio::closeUnit(run, 0, "KEEP", 4);
        std::string bytes = support::readFile("out.dat");
        std::vector<std::string> lines;
        for (std::size_t start = 0; start < bytes.size();) {
            // For " 1.\r\n 2.\r\n" the first end is 3, which gives " 1."; start moves to 5, the
            // next end is 8, and start becomes 10, the size, which ends the loop. An empty record
            // has end equal to start and is kept as an empty string.
            std::size_t end = bytes.find("\r\n", start);
            if (end == std::string::npos) {
                // ADD_FAILURE does not return; googletest's fatal macros cannot be used in a
                // function that returns a value. The break is needed because npos + 2 wraps round
                // to 1 and the loop would start over.
                ADD_FAILURE() << "bytes after the last CR LF: " << bytes.substr(start);
                break;
            }
            lines.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }
};

struct Statement {
    std::string format;
    std::vector<double> values;
    std::string record;  // the record's characters, without CR LF
};

// One record per statement, all on the same instance: nothing carries over.
void expectRecords(EditedFile& file, const std::vector<Statement>& statements) {
    for (const Statement& s : statements) file.statement(s.format, s.values);
    std::vector<std::string> got = file.records();
    // Fatal, because the loop below indexes both lists with the same k. It leaves only this
    // helper, not the test that called it.
    ASSERT_EQ(got.size(), statements.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k], statements[k].record) << statements[k].format;
    }
}

TEST_F(EditedFile, RenderedFields) {
    // Ties round away from zero: 2.5 gives 3. and 0.25 gives .3, while 0.15 gives .1 because its
    // nearest double lies just below the tie. A result that rounds to zero loses its minus sign
    // (-0.4). With decimals, no zero stands before the point. Asterisks mean the text does not
    // fit: -10.5 under F12.9 needs 13 characters. Infinity and NaN markers are cut or filled with
    // points to the width instead.
    expectRecords(*this, {
        {"(F5.0)", {0.0}, "   0."},
        {"(F5.0)", {1.0}, "   1."},
        {"(F5.0)", {2.0}, "   2."},
        {"(F5.0)", {2.5}, "   3."},
        {"(F5.0)", {-0.4}, "   0."},
        {"(F5.0)", {-0.6}, "  -1."},
        {"(F5.0)", {1e4}, "*****"},
        {"(F7.1)", {0.0}, "     .0"},
        {"(F7.1)", {0.25}, "     .3"},
        {"(F7.1)", {0.15}, "     .1"},
        {"(F7.1)", {99.95}, "  100.0"},
        {"(F7.1)", {12.34}, "   12.3"},
        {"(F12.9)", {1.0}, " 1.000000000"},
        {"(F12.9)", {0.5}, "  .500000000"},
        {"(F12.9)", {-0.5}, " -.500000000"},
        {"(F12.9)", {-0.05}, " -.050000000"},
        {"(F12.9)", {0.0}, "  .000000000"},
        {"(F12.9)", {-0.0}, "  .000000000"},
        {"(F12.9)", {0.1234567895}, "  .123456790"},
        {"(F12.9)", {-4e-10}, "  .000000000"},
        {"(F12.9)", {-6e-10}, " -.000000001"},
        {"(F12.9)", {10.5}, "10.500000000"},
        {"(F12.9)", {-10.5}, std::string(12, '*')},
        {"(F24.9)", {-0.0004}, std::string(13, ' ') + "-.000400000"},
        {"(F24.9)", {12345678.123456789}, "      12345678.123456790"},
        {"(F24.9)", {1e20}, std::string(24, '*')},
        // Markers are never asterisks; an F0.0 field is empty.
        {"(F3.0,F8.1)",
         {std::bit_cast<double>(std::uint64_t{0xFFF8000000000000}),
          std::bit_cast<double>(std::uint64_t{0xFFF0000000000000})},
         "1#I1#INF..."},
        {"(F0.0,'|')", {5.0}, "|"},
    });
}

TEST_F(EditedFile, EdgeCases) {
    // A repeat count of zero acts as one, a comma before the closing parenthesis is accepted, and
    // a doubled quote inside quoted text of the same kind gives one quote. Blanks inside a number
    // are skipped, so "f1 2 . 9" is F12.9.
    expectRecords(*this, {
        {"(' ')", {}, " "},
        {"('         for Europe for the last 2000 years')", {},
         "         for Europe for the last 2000 years"},
        {"(2F5.0,1F12.9,2F24.9)", {1, 0, -0.05, -0.0004},
         "   1.   0. -.050000000             -.000400000"},
        {"(2F5.0,4F12.9)", {1, 1, 0.5, -0.25, 1.5, -2},
         "   1.   1.  .500000000 -.250000000 1.500000000-2.000000000"},
        {"('Time: ',1F7.1,'AD')", {1500}, "Time:  1500.0AD"},
        {"('Time: ',1F7.1,'AD')", {0}, "Time:      .0AD"},
        {"('Time: ',1F7.1,'AD')", {1899.95}, "Time:  1900.0AD"},
        // Output stops at the first field without a value: the text before it
        // is written, the text after it is not.
        {"(F5.0,'x',F5.0,'y')", {1}, "   1.x"},
        {"(F5.0,'x')", {}, ""},
        {"('abc',F5.0,'def')", {}, "abc"},
        {"(3F3.0,'end')", {1, 2}, " 1. 2."},
        {"(3F3.0,'end')", {1, 2, 3}, " 1. 2. 3.end"},
        {"(0F3.0,'|')", {1}, " 1.|"},
        {"()", {}, ""},
        // Blanks and tabs outside quotes, letters in either case, either quote.
        {" ( f1 2 . 9 ,\t'a''b' \"c'd\"\"\" , )", {1}, " 1.000000000a'bc'd\""},
        {"(F3.0F3.0)", {1, 2}, " 1. 2."},
        // A field too narrow is asterisks and the record goes on.
        {"(F3.0,F4.1)", {1000, 1}, "*** 1.0"},
        // The widest number: accepted, and a text that cannot be built.
        {"(F5.2147483647)", {1}, "*****"},
    });
}

TEST_F(EditedFile, ValuesBeyondTheFormatStartNewRecords) {
    statement("(F3.0,'|')", {1, 2, 3});
    // Two fields for three values: 4 and 5 fill a record, then the format starts again for 6 and
    // stops at the field that has no value.
    statement("(2F3.0)", {4, 5, 6});
    EXPECT_EQ(records(), (std::vector<std::string>{" 1.|", " 2.|", " 3.|", " 4. 5.", " 6."}));
}

TEST_F(EditedFile, FormatReusedForEveryRecordAndValueBufferGrows) {
    // 5000 values: 40000 bytes, past the first two sizes of the value buffer.
    std::vector<double> values;
    std::string want;
    for (int k = 0; k < 5000; ++k) {
        values.push_back(k - 2500);
        char line[32];
        // F7.0 leaves six places before the point, hence %6d and a literal point: -2500 gives "
        // -2500." and 0 gives "     0.".
        std::snprintf(line, sizeof line, "%6d.|\r\n", k - 2500);
        want += line;
    }
    statement("(F7.0,'|')", values);
    textio::closeUnit(run, 0, "KEEP", 4);
    EXPECT_EQ(support::readFile("out.dat"), want);
}

TEST_F(EditedFile, OnlyTheFirstOfSeveralStoredFormatsIsRead) {
    static const char stored[] = "('first')" "(F5.0)" "('third')";
    // The adjacent literals form one string, in which the first format takes 9 characters and the
    // second begins at offset 9. With -1 for the length, reading stops at the parenthesis that
    // closes the format.
    textio::end(textio::beginEditedOutput(run, 0, stored, -1));
    textio::EditedOutput& second = textio::beginEditedOutput(run, 0, stored + 9, -1);
    textio::outputReal(second, 7);
    textio::end(second);
    // A given length ends the text where it says, even inside quoted text.
    textio::end(textio::beginEditedOutput(run, 0, stored, 9));
    std::vector<std::string> got = records();
    EXPECT_EQ(got, (std::vector<std::string>{"first", "   7.", "first"}));

    auto raised = expectFailure([&] {
        // Eight characters end just before the closing parenthesis, so the format is unclosed
        // although the next byte in memory would close it.
        textio::end(textio::beginEditedOutput(run, textio::consoleOutputUnit, stored, 8));
    });
    EXPECT_EQ(raised.errorNumber, 6988);
}

TEST_F(EditedFile, ConsoleOutputUnit) {
    statement("(' ab',F4.1)", {1.5}, textio::consoleOutputUnit);
    EXPECT_EQ(system.output, "ab 1.5");  // the first character selects the line end
}

TEST_F(EditedFile, FaultsAreReportedWhenOutputReachesThem) {
    struct Case {
        std::string format;
        std::vector<double> values;
        int errorNumber;
    };
    // An empty value list still reaches faults in or before the first field, since the format is
    // read up to the first complete field that lacks a value. Where values are given, the fault
    // lies behind the fields they fill.
    const std::vector<Case> cases = {
        {"(F.2)", {}, 6980},
        {"(F5.)", {}, 6980},
        {"(F)", {}, 6980},
        {"F5.0", {}, 6981},
        {"", {}, 6981},
        {" x(F5.0)", {}, 6981},
        {"(2'a')", {}, 6983},
        {"(2,F5.0)", {}, 6983},
        {"(2.F5.0)", {}, 6983},
        {"(2)", {}, 6983},
        {"(F5)", {}, 6987},
        {"(F5,F3.0)", {}, 6987},
        {"('abc)", {}, 6988},
        {"('abc''", {}, 6988},
        {"(F5.0,", {1}, 6988},
        {"(", {}, 6988},
        {"(2", {}, 6988},
        {"(,F5.0)", {}, 6989},
        {"(F5.0,,F5.0)", {1}, 6989},
        {"(.)", {}, 6989},
        {"(#)", {}, 6989},
        {"(K)", {}, 6989},
        {"(2K)", {}, 6989},
        {"(F2147483648.0)", {}, 6991},
        {"(F5.2147483648)", {}, 6991},
        {"(21474836 48F5.0)", {}, 6991},
        {"('a',F5.0,#)", {1}, 6989},  // after the value: reached
        {"(2F5.0,F)", {1, 2}, 6980},   // met on the way to the next field
        {"('abc')", {1}, 6206},
        {"()", {1}, 6206},
    };
    // The cases share one runtime and one open unit, so a statement that failed must not disturb
    // the next one.
    for (const Case& c : cases) {
        auto raised = expectFailure([&] { statement(c.format, c.values); });
        EXPECT_EQ(raised.errorNumber, c.errorNumber) << c.format;
        EXPECT_EQ(raised.kind, textio::StatementKind::write) << c.format;
        EXPECT_EQ(raised.fileName, "out.dat") << c.format;
    }
}

TEST_F(EditedFile, FaultsBeyondWhereOutputStopsAreNeverReported) {
    // The counterpart of the faults above: "(2F5.0,F)" with two values fails at F, but here a
    // complete F5.0 without a value stands in between, and output stops there.
    expectRecords(*this, {
        {"(F5.0,'unclosed", {}, ""},
        {"(F5.0,F5.0,#)", {1}, "   1."},
        {"('x',F5.0,F5)", {}, "x"},
        {"(2F5.0,F5.0,F)", {1, 2}, "   1.   2."},
    });
}

TEST_F(EditedFile, UnitNumberOutOfRange) {
    for (int unit : {32768, -32768, textio::consoleInputUnit, -34001}) {
        // Begin itself must raise this, as no end call follows. The number is refused before a
        // statement or file is attached to it, hence no kind and no name.
        auto raised = expectFailure([&] { textio::beginEditedOutput(run, unit, "(F5.0)", -1); });
        EXPECT_EQ(raised.errorNumber, 6314) << unit;
        EXPECT_EQ(raised.kind, textio::StatementKind::none) << unit;
        EXPECT_EQ(raised.fileName, "") << unit;
    }
}

TEST_F(EditedFile, NoTrapWhileTrapsAreArmed) {
    // Values on which ordinary arithmetic or comparison could raise a floating-point exception;
    // even comparing a signalling NaN raises FE_INVALID.
    const std::vector<double> values = {
        std::bit_cast<double>(std::uint64_t{0x7FEFFFFFFFFFFFFF}),  // max double
        std::bit_cast<double>(std::uint64_t{1}),                   // min subnormal
        std::bit_cast<double>(std::uint64_t{0xFFF0000000000000}),  // -infinity
        std::bit_cast<double>(std::uint64_t{0x7FF0000000000001}),  // signalling NaN
        std::bit_cast<double>(std::uint64_t{0x7FF8000000000000}),  // quiet NaN
        std::bit_cast<double>(std::uint64_t{0x8000000000000000}),  // -0
    };
    // The exception flags are sticky, so one left from earlier code would spoil the check after
    // the statement.
    std::feclearexcept(FE_ALL_EXCEPT);
    ASSERT_EQ(support::enableTraps(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), support::processorTraps());
    // Six values for three fields make two records. The traps are armed for this statement alone,
    // and disarmed before the test's own checks run.
    statement("(F6.1,F12.9,F7.0)", values);
    support::disableTraps(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
    EXPECT_EQ(records(), (std::vector<std::string>{"******  .000000000" "1#INF..",
                                                   "1#SNAN1#QNAN......" "     0."}));
}

}  // namespace
