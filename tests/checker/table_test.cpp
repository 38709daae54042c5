// The checker's table is the program's: read from the same file, its
// values are those the program interpolates, at a node's epoch the
// program's set is that node exactly, and each value's text in the table
// reads back to the same double.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/coefficients.h"
#include "checker/curve_table.h"
#include "checker/reading_system.h"
#include "checker/table_text.h"
#include "checker/watched_read.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_system.h"
#include "textio/io_api.h"
#include "textio/number_text.h"

namespace {

using talvorin::CoefficientTable;

// Comparing bits tells -0.0 from 0.0, which == takes as equal.
std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

// Values of every magnitude, written in the number syntax's many forms:
// 17 significant digits, a D exponent, an exponent without its letter,
// a repeat form, a negative zero, a subnormal.
std::string variedFile() {
    // The seed is fixed, so both tests that call this work on the same table.
    std::mt19937_64 random(30);
    std::string text;
    char value[64];
    for (int n = 0; n < talvorin::nodeCount; ++n) {
        for (int v = 0; v < talvorin::valuesPerNode; ++v) {
            // The shift leaves 53 random bits, which a double holds exactly; less 2^52 they lie in
            // [-2^52, 2^52). The exponent runs from -100 to -21, so no magnitude exceeds 2^31, and
            // even the %.9f form fits the 64 characters of value.
            const double x = std::ldexp(static_cast<double>(random() >> 11) - 4503599627370496.0,
                                        static_cast<int>(random() % 80) - 100);
            // The form depends on n + v, so it moves one column from line to line and a column
            // meets different forms at different nodes.
            switch ((n + v) % 6) {
            case 0: std::snprintf(value, sizeof value, "%.17g", x); break;
            case 1: std::snprintf(value, sizeof value, "%.9fD0", x); break;
            case 2: std::snprintf(value, sizeof value, "%.6e", x); break;
            // -0 comes only in column 3 of the nodes where n % 6 is 0; elsewhere this case writes
            // 1.5-3, which is 0.0015.
            case 3: std::snprintf(value, sizeof value, "%s", v == 3 ? "-0" : "1.5-3"); break;
            // Odd nodes get the subnormal, even ones the repeat form, one times 0.1.
            case 4: std::snprintf(value, sizeof value, "%s", n % 2 ? "4.9e-324" : "1*0.1"); break;
            default: std::snprintf(value, sizeof value, "%.3f", x); break;
            }
            text += value;
            text += v + 1 == talvorin::valuesPerNode ? "\r\n" : ",";
        }
    }
    return text;
}

// Turns a failure of the checker's reading into a C++ exception that readBoth can catch, the same
// type that the program's side raises through throwRaisedError.
class ThrowingTerminator final : public textio::Terminator {
public:
    using Terminator::Terminator;

private:
    // The message is copied into a string of its own, so the exception does not depend on the
    // failure it was made from.
    void onFailure(const textio::RunTimeError& failure) override {
        throw support::RaisedError{'F', failure.errorNumber, failure.kind, "", std::string(failure.message)};
    }
};

// Holds the same file read twice: program through the program's loader, checked through the
// checker's reading. Both stay as constructed until readBoth has run. run refers to system, so
// system must be declared before it.
struct CheckerTable : ::testing::Test {
    support::TempDir dir;
    support::TestSystem system;
    textio::Runtime run{system, support::throwRaisedError};
    std::unique_ptr<CoefficientTable> program = std::make_unique<CoefficientTable>();
    std::unique_ptr<CoefficientTable> checked = std::make_unique<CoefficientTable>();

    // Fills both tables from one file. It returns void because ASSERT_EQ leaves the function with
    // a plain return; such a failure ends readBoth, not the test that called it.
    void readBoth(const std::string& file) {
        support::writeFile(dir.path() + "/KVR_coeff_00.inp", file);
        talvorin::loadCoefficientTable(run, 7, "KVR_coeff_00.inp", *program);

        platform::FileHandle handle;
        ASSERT_EQ(system.openExisting("KVR_coeff_00.inp", platform::Access::readOnly, handle),
                  platform::Failure::none);
        checker::SourceText source;
        checker::ReadingSystem reading(system, source);
        // The handle must be watched before the first read: source collects the bytes that pass
        // through it, and their count is compared with the file's size below.
        reading.watch(handle);
        ThrowingTerminator terminator(reading);
        textio::Unit unit;
        unit.connectFile("KVR_coeff_00.inp", handle, false, nullptr);
        checker::ReadRecord record;
        checker::ReadWatcher watcher(record, source);
        // The checker reads on past the table until the data end.
        try {
            // The reading has no normal end here: it leaves by the terminator's exception once the
            // data is used up, so a plain return is the failure. Error 6501 is the end of the
            // data; another number would mean that it stopped at a value.
            checker::readCoefficientFile(terminator, unit, reading, watcher, record, *checked);
            ADD_FAILURE() << "the reading went past the end of the data";
        } catch (const support::RaisedError& raised) {
            EXPECT_EQ(raised.errorNumber, 6501);
        }
        // The test opened the handle itself, so it closes it, after the catch has ended the
        // unwinding.
        system.close(handle);
        EXPECT_EQ(record.taken.size(), checker::tableSize);
        // The text the checker holds is the bytes the unit read.
        EXPECT_EQ(source.size(), file.size());
    }
};

TEST_F(CheckerTable, ItsValuesAreTheProgramsAndEachNodeIsTheSetAtItsEpoch) {
    readBoth(variedFile());
    for (int n = 0; n < talvorin::nodeCount; ++n) {
        const auto node = static_cast<std::size_t>(n);
        talvorin::NodePlace place;
        talvorin::CoefficientSet set{};
        // Nodes lie 5 years apart, so epoch 5.0 * n falls on node n: n = 3 asks for the year 15.
        talvorin::interpolateCoefficients(*program, 5.0 * n, place, set);
        for (std::size_t v = 0; v < set.size(); ++v) {
            ASSERT_EQ(bitsOf(checked->nodes[node][v]), bitsOf(program->nodes[node][v])) << n << " " << v;
            // Exactly, but for the sign of a zero: 0 x d + -0 is +0.
            ASSERT_EQ(set[v], checked->nodes[node][v]) << "epoch " << 5 * n;
        }
    }
}

TEST_F(CheckerTable, EachTextReadsBackToTheSameDouble) {
    readBoth(variedFile());
    std::istringstream lines(checker::tableText(*checked));
    std::string line;
    // The header line is read and dropped, so that n = 0 is the row of the first node.
    std::getline(lines, line);
    for (int n = 0; std::getline(lines, line); ++n) {
        // getline removes only the LF; the CR of the CR LF line end is still there and must go
        // before the last cell is converted.
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        std::istringstream cells(line);
        std::string cell;
        std::getline(cells, cell, ',');
        EXPECT_EQ(cell, std::to_string(5 * n));
        for (double value : checked->nodes[static_cast<std::size_t>(n)]) {
            std::getline(cells, cell, ',');
            // Starts at a value other than zero, so a conversion that stored nothing could not
            // pass for a zero.
            double back = 1.0;
            ASSERT_EQ(textio::convertNumberText(cell, back), textio::NumberTextStatus::ok) << cell;
            ASSERT_EQ(bitsOf(back), bitsOf(value)) << cell;
        }
    }
}

// The curve comes in parts of about the size asked, which together are the
// whole text; a part refused stops it, and nothing more is made.
TEST_F(CheckerTable, ACurveIsWrittenInPartsAndStopsWhereAPartIsRefused) {
    readBoth(variedFile());
    std::string failedAt;
    const std::string whole = checker::curveText(*checked, 1000, failedAt);  // every year
    ASSERT_EQ(failedAt, "");
    std::vector<std::size_t> sizes;
    std::string joined;
    std::size_t longestRow = 0;
    // end is set in the condition and includes no LF, so a row's length is end + 1 - at.
    for (std::size_t at = 0, end; (end = whole.find('\n', at)) != std::string::npos; at = end + 1) {
        longestRow = std::max(longestRow, end + 1 - at);
    }
    constexpr std::size_t partSize = 20000;
    EXPECT_TRUE(checker::writeCurve(*checked, 1000, partSize, [&](std::string_view part) {
        sizes.push_back(part.size());
        joined += part;
        return true;
    }));
    EXPECT_EQ(joined, whole);
    // More than ten parts, of which all but the last hold at least 20000 bytes, so the split is
    // met many times and not just once.
    ASSERT_GT(sizes.size(), 10u);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // The bounds are those of a part that is handed over as soon as a whole row brings it to
        // partSize: before that row it was shorter than partSize, so it passes the limit by less
        // than one row. Only the last part may be shorter.
        EXPECT_LT(sizes[i], partSize + longestRow) << i;
        if (i + 1 < sizes.size()) {
            EXPECT_GE(sizes[i], partSize) << i;
        }
    }
    std::size_t asked = 0;
    // The first part is accepted (1 < 2) and the second refused (2 < 2 is false). A third call
    // would leave asked at 3.
    EXPECT_FALSE(checker::writeCurve(*checked, 1000, partSize, [&](std::string_view) { return ++asked < 2; }));
    EXPECT_EQ(asked, 2u);
}

// The text has the fewest digits that read back to the same double. Fixed and scientific form
// compete by length and fixed wins a tie: 0.0025 is as long as 2.5e-3, while 1.5e-5 is shorter
// than 0.000015. The exponent has no plus sign and no leading zero.
TEST(ShortestText, OfValuesAtTheEdges) {
    EXPECT_EQ(checker::shortestText(0.0), "0");
    EXPECT_EQ(checker::shortestText(-0.0), "-0");
    EXPECT_EQ(checker::shortestText(0.1), "0.1");
    EXPECT_EQ(checker::shortestText(-0.399267118), "-0.399267118");
    EXPECT_EQ(checker::shortestText(1500.0), "1500");
    EXPECT_EQ(checker::shortestText(1.5e-5), "1.5e-5");
    EXPECT_EQ(checker::shortestText(0.0025), "0.0025");
    EXPECT_EQ(checker::shortestText(1e22), "1e22");
    EXPECT_EQ(checker::shortestText(123456789012.0), "123456789012");
    EXPECT_EQ(checker::shortestText(1e300), "1e300");
    // One digit is enough for the smallest subnormal, since no other double is nearer to 5e-324.
    EXPECT_EQ(checker::shortestText(4.9406564584124654e-324), "5e-324");
    EXPECT_EQ(checker::shortestText(-1.7976931348623157e308), "-1.7976931348623157e308");
    // The neighbour of 0.3 needs all 17 digits; with 16 it would read back as 0.3.
    EXPECT_EQ(checker::shortestText(0.30000000000000004), "0.30000000000000004");
}

}  // namespace
