// The layout of an export where no real tool makes the case (the real
// exports are held in tests/e2e/checker_exports_e2e_test.cpp): each case's
// causes with their places, and --fix's text or its refusal.  And what
// holds for every export: the clean text keeps each cell's own digits, and
// the checker's own --table reads back to the same table.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/coefficients.h"
#include "checker/export_layout.h"
#include "checker/table_text.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_system.h"
#include "textio/io_api.h"

namespace {

using checker::CauseKind;

constexpr int nodes = talvorin::nodeCount;
constexpr int values = talvorin::valuesPerNode;

// Node n's value v, 11 or 12 characters: g00 is 1, the others alternate in sign.
std::string cell(int node, int value) {
    if (value == 0) return "1.000000000";
    std::string digits = std::to_string(value * 1000 + node);
    return std::string(value % 2 ? "-" : "") + "0." + std::string(9 - digits.size(), '0') + digits;
}

// The table, node n's cells through `line`, `end` after each line.
template <class Line>
std::string table(Line line, const std::string& end = "\n") {
    std::string text;
    for (int n = 1; n <= nodes; ++n) {
        std::vector<std::string> cells;
        for (int v = 0; v < values; ++v) cells.push_back(cell(n, v));
        text += line(n, cells) + end;
    }
    return text;
}

std::string joined(const std::vector<std::string>& cells, const std::string& between) {
    std::string text;
    for (const std::string& c : cells) text += (text.empty() ? "" : between) + c;
    return text;
}

auto separatedBy(const std::string& between) {
    return [between](int, const std::vector<std::string>& cells) { return joined(cells, between); };
}

// The clean coefficient file of these values, as --fix writes it.
std::string cleanText() { return table(separatedBy(" "), "\r\n"); }

// Where two long texts part, for a failure's message.
std::string firstDifference(const std::string& got, const std::string& expected) {
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    return "they part at byte " + std::to_string(at) + ": '" + got.substr(at, 40) + "' where '" +
           expected.substr(at, 40) + "' was expected";
}

struct Seen {
    CauseKind kind;
    std::size_t line;
    std::size_t column;
    friend bool operator==(const Seen&, const Seen&) = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << static_cast<int>(seen.kind) << " at " << seen.line << ":" << seen.column;
}

std::vector<Seen> causesOf(const checker::MendResult& result) {
    std::vector<Seen> seen;
    for (const checker::LayoutCause& cause : result.causes) seen.push_back({cause.kind, cause.line, cause.column});
    return seen;
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<Seen> causes;
    bool mended;
    std::string text = cleanText();  // what --fix writes, when it mends
};

std::string utf16BigEndianWithMark(const std::string& text) {
    std::string bytes = "\xFE\xFF";
    for (char c : text) {
        bytes += '\0';
        bytes += c;
    }
    return bytes;
}

std::vector<Case> cases() {
    std::vector<Case> all;
    all.push_back({"UTF-16 big-endian with its mark", utf16BigEndianWithMark(table(separatedBy("\t"))),
                   {{CauseKind::utf16, 1, 1}}, true});
    // Empty columns at the end of every row: one is the program's own
    // reading of a comma before the line end, more are null values.
    all.push_back({"one comma at each line's end",
                   table([](int, const std::vector<std::string>& c) { return joined(c, ",") + ","; }), {}, true});
    all.push_back({"empty columns at each line's end",
                   table([](int, const std::vector<std::string>& c) { return joined(c, ",") + ",,,"; }),
                   {{CauseKind::emptyColumns, 1, 226}}, true});
    // What --fix cannot know.
    all.push_back({"an empty cell",
                   table([](int n, std::vector<std::string> c) {
                       if (n == 3) c[4] = "";
                       return joined(c, ",");
                   }),
                   {{CauseKind::emptyCell, 3, 51}}, false});
    all.push_back({"a node missing", table([](int n, const std::vector<std::string>& c) {
                                         return n == 381 ? std::string() : joined(c, " ");
                                     }),
                   {{CauseKind::valueCount, 380, 1}}, false});
    all.push_back({"a value too many",
                   table([](int n, const std::vector<std::string>& c) { return joined(c, " ") + (n == 381 ? " 0.5" : ""); }),
                   {{CauseKind::valueCount, 381, 226}}, false});
    all.push_back({"epochs out of the nodes' order",
                   table([](int n, const std::vector<std::string>& c) {
                       return std::to_string(n == 7 ? 35 : n == 8 ? 30 : 5 * (n - 1)) + "," + joined(c, ",");
                   }),
                   {{CauseKind::columnOutOfOrder, 7, 1}}, false});
    all.push_back({"epochs from 1900 AD down",
                   table([](int n, const std::vector<std::string>& c) {
                       return std::to_string(5 * (381 - n)) + "," + joined(c, ",");
                   }),
                   {{CauseKind::columnOutOfOrder, 1, 1}}, false});
    all.push_back({"text among the values",
                   table([](int n, std::vector<std::string> c) {
                       if (n == 9) c[2] = "n/a";
                       return joined(c, " ");
                   }),
                   {{CauseKind::notANumber, 9, 26}}, false});
    // A row that counts up from 0 is a header only above rows that do not.
    const auto countingUp = [](const std::string& between) {
        return [between](int n, const std::vector<std::string>&) {
            std::vector<std::string> c;
            for (int v = 0; v < values; ++v) c.push_back(std::to_string(n - 1 + v));
            return joined(c, between);
        };
    };
    all.push_back({"whole numbers, each row counting up", table(countingUp(", ")), {}, true,
                   table(countingUp(" "), "\r\n")});
    // A decimal comma and a separator comma, every cell quoted but g00's
    // whole 1: the quotes bound each cell.
    all.push_back({"decimal commas in quotes, a whole number unquoted",
                   table([](int, std::vector<std::string> c) {
                       std::string text = "1";
                       for (std::size_t v = 1; v < c.size(); ++v) {
                           c[v][c[v].find('.')] = ',';
                           text += ",\"" + c[v] + "\"";
                       }
                       return text;
                   }),
                   {{CauseKind::decimalComma, 1, 6}}, true,
                   table([](int, std::vector<std::string> c) {
                       c[0] = "1";
                       return joined(c, " ");
                   }, "\r\n")});
    return all;
}

TEST(ExportLayout, CasesNoToolMakesHaveTheirCausesAtTheirPlaces) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const checker::MendResult result = checker::mendExport(c.bytes);
        EXPECT_EQ(causesOf(result), c.causes);
        EXPECT_EQ(result.mended(), c.mended);
        for (const checker::LayoutCause& cause : result.causes) {
            EXPECT_FALSE(cause.text.empty());
            EXPECT_FALSE(cause.advice.empty());
            // A cause is mended, and says so, or it refuses and says nothing was fixed.
            EXPECT_EQ(cause.fixed.empty(), checker::refuses(cause.kind)) << cause.text;
            if (!cause.fixed.empty()) {
                EXPECT_EQ(cause.fixed.rfind("fixed: ", 0), 0u);
            }
        }
        if (c.mended) {
            EXPECT_TRUE(result.text == c.text) << firstDifference(result.text, c.text);
        } else {
            EXPECT_TRUE(result.text.empty());
            ASSERT_NE(result.refusal(), nullptr);
        }
    }
}

TEST(ExportLayout, ValuesKeepTheirOwnDigitsWithAPointForTheirComma) {
    // Digits a double would not keep, forms the reader takes, a Unicode minus.
    const std::string text = table([](int n, std::vector<std::string> c) {
        if (n == 1) {
            c[1] = "-0,39926711800000000000001";
            c[2] = "1,50E-03";
            c[3] = "\xE2\x88\x92" "0,25";
            c[4] = "7";
        }
        for (std::string& value : c) {
            if (value.find('.') != std::string::npos) value[value.find('.')] = ',';
        }
        return joined(c, ";");
    });
    const checker::MendResult result = checker::mendExport(text);
    ASSERT_TRUE(result.mended());
    const std::string first = result.text.substr(0, result.text.find("\r\n"));
    EXPECT_EQ(first.substr(0, first.find(" -0.000005001")),
              "1.000000000 -0.39926711800000000000001 1.50E-03 -0.25 7");
    EXPECT_EQ(causesOf(result), (std::vector<Seen>{{CauseKind::decimalComma, 1, 2},
                                                   {CauseKind::semicolons, 1, 12},
                                                   {CauseKind::unicodeMinus, 1, 49}}));
}

TEST(ExportLayout, NoBytesMakeItFailAndAnythingButTextIsRefused) {
    EXPECT_EQ(causesOf(checker::mendExport("")), (std::vector<Seen>{{CauseKind::valueCount, 1, 1}}));
    const checker::MendResult zip = checker::mendExport(std::string("PK\x03\x04\x14\0\0\0", 8));
    EXPECT_EQ(causesOf(zip), (std::vector<Seen>{{CauseKind::workbook, 1, 1}}));
    EXPECT_FALSE(zip.mended());
    const checker::MendResult xls = checker::mendExport(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10));
    EXPECT_EQ(causesOf(xls), (std::vector<Seen>{{CauseKind::workbook, 1, 1}}));
    // Every byte value, odd lengths, unclosed quotes, lone surrogates.
    std::string bytes;
    for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 7919) % 256);
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{1001}, bytes.size()}) {
        const checker::MendResult result = checker::mendExport(bytes.substr(0, cut));
        EXPECT_FALSE(result.mended());
    }
    EXPECT_FALSE(checker::mendExport("\xFF\xFE\x00\xD8\"1").mended());
}

class ExportLayoutReadBack : public ::testing::Test {
protected:
    support::TempDir dir;
    support::TestSystem system;
    textio::Runtime run{system, support::throwRaisedError};

    // The text as the program reads it.
    std::unique_ptr<talvorin::CoefficientTable> read(const std::string& text) {
        auto table = std::make_unique<talvorin::CoefficientTable>();
        support::writeFile(dir.path() + "/KVR_coeff_00.inp", text);
        talvorin::loadCoefficientTable(run, 7, "KVR_coeff_00.inp", *table);
        return table;
    }
};

TEST_F(ExportLayoutReadBack, TheCheckersOwnTableReadsBackToTheSameTable) {
    const std::unique_ptr<talvorin::CoefficientTable> original = read(cleanText());
    const checker::MendResult result = checker::mendExport(checker::tableText(*original));
    EXPECT_EQ(causesOf(result), (std::vector<Seen>{{CauseKind::headerRow, 1, 1}, {CauseKind::epochColumn, 2, 1}}));
    ASSERT_TRUE(result.mended());
    EXPECT_NE(result.causes.front().text.find("--table"), std::string::npos) << result.causes.front().text;
    const std::unique_ptr<talvorin::CoefficientTable> back = read(result.text);
    for (std::size_t n = 0; n < original->nodes.size(); ++n) {
        for (std::size_t v = 0; v < original->nodes[n].size(); ++v) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(back->nodes[n][v]),
                      std::bit_cast<std::uint64_t>(original->nodes[n][v]))
                << n << " " << v;
        }
    }
}

}  // namespace
