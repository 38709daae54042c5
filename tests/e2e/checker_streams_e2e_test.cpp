// The checker on what is no regular file, and with output that is lost,
// each case's status and message: a FIFO (its writer gone, or holding it
// open after the table), /dev/stdin from a pipe, /dev/zero and a sparse
// file of 3 GB, the table to a full disk and to a pipe closed early.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/e2e/harness.h"

namespace {

// The table, one node a line: g00 1, the other values 9 decimals between
// -0.5 and 0.5.  Its shortest texts for a spreadsheet, some 90 KB, are
// more than a pipe holds.
std::string table() {
    std::string text;
    for (long n = 1; n <= 381; ++n) {
        for (long v = 0; v < 18; ++v) {
            char cell[32];
            const long k = (n * 7919 + v * 104729) % 999999999;
            std::snprintf(cell, sizeof cell, "%.9f", v == 0 ? 1.0 : static_cast<double>(k - 499999999) / 1e9);
            text += (v == 0 ? "" : " ") + std::string(cell);
        }
        text += "\n";
    }
    return text;
}

const std::string clean = "6858 values read: 6858 numbers, 0 null values; 0 warnings\n";

class CheckerStreams : public ::testing::Test {
protected:
    std::string dir = e2e::makeDirectory();
    ~CheckerStreams() override { e2e::removeDirectory(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }

    e2e::Result check(const std::vector<std::string>& arguments, const std::string& input = "",
                      std::vector<std::string> launcher = {}) {
        e2e::Options options;
        options.arguments = arguments;
        options.launcher = std::move(launcher);
        options.timeoutSeconds = 60;
        return e2e::run(CHECKER, dir, input, e2e::Input::pipe, options);
    }

    // Writes `bytes` into the FIFO once a reader has opened it; then, with
    // `holdOpen`, keeps its end open until `done` is set.
    std::thread fifoWriter(const std::string& fifo, const std::string& bytes, bool holdOpen = false) {
        return e2e::fifoWriter(fifo, bytes, 60, holdOpen ? &done : nullptr);
    }
    std::atomic<bool> done{false};
};

// The program and the checker read a FIFO alike: both read the table that
// its writer gives, and neither waits on after the program has its 6858
// values while the writer holds the FIFO open.
TEST_F(CheckerStreams, AFifoIsCheckedAsTheProgramReadsIt) {
    ASSERT_EQ(::mkfifo(path("KVR_coeff_00.inp").c_str(), 0666), 0);
    {
        SCOPED_TRACE("the program");
        std::thread writer = fifoWriter(path("KVR_coeff_00.inp"), table());
        e2e::Options options;
        options.timeoutSeconds = 60;
        const e2e::Result program = e2e::run(PROGRAM, dir, "0\n", e2e::Input::pipe, options);
        writer.join();
        EXPECT_EQ(program.status, 0) << program.errors;
    }
    {
        SCOPED_TRACE("the checker, the writer gone after the table");
        std::thread writer = fifoWriter(path("KVR_coeff_00.inp"), table());
        const e2e::Result checked = check({});
        writer.join();
        EXPECT_EQ(checked.errors, "KVR_coeff_00.inp: " + clean);
        EXPECT_EQ(checked.status, 0);
    }
    {
        SCOPED_TRACE("the checker, the writer holding the FIFO open after the table");
        done = false;
        std::thread writer = fifoWriter(path("KVR_coeff_00.inp"), table(), true);
        const e2e::Result checked = check({});
        done = true;
        writer.join();
        EXPECT_FALSE(checked.timedOut);
        EXPECT_EQ(checked.errors, "KVR_coeff_00.inp: " + clean);
        EXPECT_EQ(checked.status, 0);
    }
    {
        SCOPED_TRACE("the checker, the writer leaving after 100 nodes");
        std::string part = table();
        std::size_t end = 0;
        for (int line = 0; line < 100; ++line) end = part.find('\n', end) + 1;
        part.resize(end);
        std::thread writer = fifoWriter(path("KVR_coeff_00.inp"), part);
        const e2e::Result checked = check({});
        writer.join();
        EXPECT_EQ(checked.errors,
                  "KVR_coeff_00.inp:101:1: error: F6501 end of data\n"
                  "KVR_coeff_00.inp:101:1: note: the file holds 1800 values; the table needs 6858, 381 "
                  "nodes of 18 values\n"
                  "KVR_coeff_00.inp: the program stops at value 1801 of 6858, g00 at 500 AD; 1 error\n");
        EXPECT_EQ(checked.status, 2);
    }
}

TEST_F(CheckerStreams, DevStdinFromAPipe) {
    // Node's WASI opens no /dev/stdin, for the program nor for the checker.
    if (!e2e::outsideCases) GTEST_SKIP() << e2e::noOutsideCases;
    const e2e::Result checked = check({"/dev/stdin"}, table());
    EXPECT_EQ(checked.errors, "/dev/stdin: " + clean);
    EXPECT_EQ(checked.status, 0);
}

// Endless zero bytes, and 3 GB of them in a sparse file: the program's own
// error, a value too long, and status 2, in bounded memory.
TEST_F(CheckerStreams, EndlessAndHugeFilesEndWithTheProgramsError) {
    const std::string zeros = "'" + [] {
        std::string shown;
        for (int i = 0; i < 40; ++i) shown += "\\x00";
        return shown;
    }() + "'";
    const int sparse = ::open(path("sparse.inp").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(sparse, 0);
    ASSERT_EQ(::ftruncate(sparse, off_t{3} << 30), 0);
    ::close(sparse);
    for (const std::string name : {"/dev/zero", "sparse.inp"}) {
        SCOPED_TRACE(name);
        const e2e::Result checked = check({name});
        EXPECT_EQ(checked.errors, name + ":1:1: error: F6505 value longer than 259 characters: " + zeros +
                                      "\n" + name +
                                      ": the program stops at value 1 of 6858, g00 at 0 AD; 1 error\n");
        EXPECT_EQ(checked.status, 2);
    }
}

// A table that cannot be written whole is a failure, with its cause.
TEST_F(CheckerStreams, ATableThatIsLostEndsWithStatus2) {
    e2e::writeFile(dir, "KVR_coeff_00.inp", table());
    struct Row {
        std::string name;
        std::vector<std::string> launcher;
        std::string cause;
    };
    const Row rows[] = {
        {"a full disk", {"sh", "-c", "exec \"$0\" \"$@\" > /dev/full"}, "no space left on the device"},
        {"a pipe closed after 10 bytes",
         {"bash", "-c", "\"$0\" \"$@\" | head -c 10 > /dev/null; exit ${PIPESTATUS[0]}"},
         "reader of the pipe has gone"},
    };
    // The nodes, and a curve of the finest step (1.9 million rows, some
    // hundred megabytes), which stops where its reader has gone, not once
    // it is all made.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--table"}, std::vector<std::string>{"--table", "--every", "0.001"}}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name + ", " + arguments.back());
            const e2e::Result checked = check(arguments, "", row.launcher);
            EXPECT_FALSE(checked.timedOut);
            EXPECT_EQ(checked.errors, "KVR_coeff_00.inp: " + clean +
                                          "coeff_talvorin-7-check: error: the table could not be written whole: " +
                                          row.cause + "\n");
            EXPECT_EQ(checked.status, 2);
        }
    }
    // The findings themselves lost: there is nowhere to say so, but the
    // status does not say clean.
    const e2e::Result lost = check({}, "", {"sh", "-c", "exec \"$0\" \"$@\" 2> /dev/full"});
    EXPECT_EQ(lost.errors, "");
    EXPECT_EQ(lost.status, 2);
}

}  // namespace
