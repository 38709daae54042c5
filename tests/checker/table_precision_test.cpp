// A rounding of the demo table that its decimals cannot show: C's %.6e
// and single precision, each judged from the doubles; the demo as it is,
// and a table of small values whose decimals say nothing, are not rounded.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/coefficients.h"
#include "checker/table_precision.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_system.h"
#include "textio/io_api.h"
#include "textio/number_text.h"

namespace {

using talvorin::CoefficientTable;

class TablePrecision : public ::testing::Test {
protected:
    support::TempDir dir;
    support::TestSystem system;
    textio::Runtime run{system, support::throwRaisedError};

    std::unique_ptr<CoefficientTable> demo() {
        auto table = std::make_unique<CoefficientTable>();
        support::writeFile(dir.path() + "/KVR_coeff_00.inp", support::readFile(DEMO_FILE));
        talvorin::loadCoefficientTable(run, 7, "KVR_coeff_00.inp", *table);
        return table;
    }
};

// Each value as `format` writes it, read back through the layer.
template <class Write>
void rewrite(CoefficientTable& table, Write write) {
    for (auto& node : table.nodes) {
        for (double& value : node) {
            char text[64];
            write(text, sizeof text, value);
            ASSERT_EQ(textio::convertNumberText(text, value), textio::NumberTextStatus::ok) << text;
        }
    }
}

TEST_F(TablePrecision, TheDemoIsNotRoundedItsRoundingsAre) {
    EXPECT_FALSE(checker::roundingOf(*demo()));

    const std::unique_ptr<CoefficientTable> exponent = demo();
    rewrite(*exponent, [](char* text, std::size_t size, double v) { std::snprintf(text, size, "%.6e", v); });
    const std::optional<checker::TableRounding> e6 = checker::roundingOf(*exponent);
    ASSERT_TRUE(e6);
    EXPECT_FALSE(e6->singlePrecision);
    EXPECT_EQ(e6->decimals, 8);  // 0.0192937540 as 1.929375e-02

    const std::unique_ptr<CoefficientTable> single = demo();
    rewrite(*single, [](char* text, std::size_t size, double v) {
        std::snprintf(text, size, "%.9g", static_cast<double>(static_cast<float>(v)));
    });
    const std::optional<checker::TableRounding> f32 = checker::roundingOf(*single);
    ASSERT_TRUE(f32);
    EXPECT_TRUE(f32->singlePrecision);

    // Values below 0.01 only (and g00's whole 1): nothing to judge by.
    const std::unique_ptr<CoefficientTable> small = demo();
    rewrite(*small, [](char* text, std::size_t size, double v) {
        std::snprintf(text, size, "%.9f", v == 1.0 ? 1.0 : v / 1000.0);
    });
    EXPECT_FALSE(checker::roundingOf(*small));
}

}  // namespace
