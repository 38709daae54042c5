// The statements' memory, taken by nothrow allocations: without it an
// edited-output statement fails with 6700 after the records written before
// it, on every platform, with or without C++ exceptions.  This test program
// makes the nothrow allocations fail on request.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_system.h"
#include "textio/edited_output.h"
#include "textio/free_form_output.h"
#include "textio/io_api.h"
#include "textio/run.h"

namespace {
bool nothrowAllocationsFail = false;
}  // namespace

// The library's own behaviour, but for the failures asked for.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (nothrowAllocationsFail) return nullptr;
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

using support::exitStatusOf;

const std::string noMemory = "\r\nrun-time error F6700\r\n- not enough memory\r\n";

// Memory as it is, again, after each test.
struct WithoutMemory : ::testing::Test {
    support::TempDir dir;
    ~WithoutMemory() override { nothrowAllocationsFail = false; }
};

// A run with the program's own handler, one record written to a file.
struct StartedRun {
    support::TestSystem system;
    textio::Runtime run{system};
    StartedRun() {
        textio::openUnit(run, 3, "kept.dat", 8);
        textio::writeFreeFormText(run, 3, {{"before", 6}});
    }
    void statement(const std::string& format, int values) {
        textio::EditedOutput& out =
            textio::beginEditedOutput(run, 3, format.c_str(), static_cast<int>(format.size()));
        for (int v = 0; v < values; ++v) textio::outputReal(out, v);
        textio::end(out);
    }
};

TEST_F(WithoutMemory, AnEditedStatementFailsWith6700AfterTheRecordsBefore) {
    struct Case {
        const char* name;
        std::string firstFormat;  // a statement while there is memory, "" for none
        std::string format;
        int values;
    };
    const std::vector<Case> cases = {
        {"the format's first operations", "", "('x',F5.1)", 1},
        {"more operations than before", "(F5.1)", "('a','b','c','d','e','f','g','h','i',F5.1)", 1},
        {"a longer quoted text than before", "('ab',F5.1)", "('" + std::string(300, 'q') + "',F5.1)", 1},
        {"more values than the widest row", "(9F5.1)", "(9F5.1)", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartedRun started;
        ASSERT_TRUE(started.run.editedOutputMemory().reserve());
        if (!c.firstFormat.empty()) started.statement(c.firstFormat, 1);
        nothrowAllocationsFail = true;
        EXPECT_EQ(exitStatusOf([&] { started.statement(c.format, c.values); }), 1);
        nothrowAllocationsFail = false;
        EXPECT_EQ(started.system.errors, noMemory);
        const std::string before = " before\r\n";
        const std::string kept = support::readFile("kept.dat");
        EXPECT_EQ(kept.substr(0, before.size()), before);
        EXPECT_EQ(kept.find("q"), std::string::npos) << "the failed statement wrote nothing";
    }
}

// Memory that returns after a failed reservation is taken by the statements.
TEST_F(WithoutMemory, TheStatementsMemoryMissedAtFirstStillServesLater) {
    StartedRun started;
    nothrowAllocationsFail = true;
    EXPECT_FALSE(started.run.editedOutputMemory().reserve());
    EXPECT_EQ(exitStatusOf([&] { started.statement("(F5.1)", 1); }), 1);
    EXPECT_EQ(started.system.errors, noMemory);

    StartedRun again;
    EXPECT_FALSE(again.run.editedOutputMemory().reserve());
    nothrowAllocationsFail = false;
    again.statement("(3F5.1)", 3);
    EXPECT_EQ(exitStatusOf([&] { textio::stopRun(again.run); }), 0);
    EXPECT_EQ(again.system.errors, "");
    EXPECT_EQ(support::readFile("kept.dat"), " before\r\n   .0  1.0  2.0\r\n");
}

}  // namespace
