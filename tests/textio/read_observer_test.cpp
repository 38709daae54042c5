// What the free-form reader tells its observer: each value's place, null
// values, the slash, repeat forms and the records it passes, in the order
// it meets them, on the value taken in place and on the one collected
// byte by byte alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_system.h"
#include "textio/free_form_reader.h"
#include "textio/io_api.h"

namespace {

// The events as text: "b4" a value begins at 4, "v7" it ends before 7, "s" stored, "n" null,
// "/4" a slash at 4, "a" passed after a slash, "r1*2" a repeat count of 2
// at 1, "e7-8" the record passed from 7 up to 8.
class Recorder final : public textio::ReadObserver {
public:
    std::string events;
    std::vector<std::uint64_t> begins;
    std::vector<std::uint64_t> ends;
    std::vector<std::uint64_t> recordEnds;

    void valueBegins(std::uint64_t place) override {
        add("b" + std::to_string(place));
        begins.push_back(place);
    }
    void valueEnds(std::uint64_t place) override {
        add("v" + std::to_string(place));
        ends.push_back(place);
    }
    void repeatForm(std::uint64_t place, std::int32_t count) override {
        add("r" + std::to_string(place) + "*" + std::to_string(count));
    }
    void stored() override { add("s"); }
    void nullValue() override { add("n"); }
    void slash(std::uint64_t place) override { add("/" + std::to_string(place)); }
    void passedAfterSlash() override { add("a"); }
    void recordPassed(std::uint64_t from, std::uint64_t to) override {
        add("e" + std::to_string(from) + "-" + std::to_string(to));
        recordEnds.push_back(to);
    }

private:
    void add(const std::string& event) { events += (events.empty() ? "" : " ") + event; }
};

struct ReadObserver : ::testing::Test {
    support::TempDir dir;
    support::TestSystem system;
    textio::Runtime run{system, support::throwRaisedError};

    // One statement of `count` variables over `text` as a file; the error
    // that ended it, or 0.
    int read(const std::string& text, std::size_t count, Recorder& recorder) {
        support::writeFile(dir.path() + "/data.inp", text);
        textio::openUnit(run, 7, "data.inp", 8);
        int error = 0;
        try {
            textio::WatchedFreeFormReader reader(run.units(), 7, recorder);
            std::vector<double> variables(count, 0.0);
            for (double& variable : variables) reader.inputReal(variable);
            reader.end();
        } catch (const support::RaisedError& raised) {
            error = raised.errorNumber;
        }
        textio::closeUnit(run, 7, "", 0);
        return error;
    }
};

TEST_F(ReadObserver, TellsEachEventInTheOrderMet) {
    struct Row {
        std::string text;
        std::size_t variables;
        std::string events;
        int error = 0;
    };
    const Row rows[] = {
        {"1.5 2.5\n", 2, "b0 v3 s b4 v7 e7-8 s"},
        {"1\r\n2\n", 2, "b0 v1 e1-3 s b3 v4 e4-5 s"},
        {",,3\n", 3, "b0 v0 n b1 v1 n b2 v3 e3-4 s"},
        {"1 , 2\n", 2, "b0 v1 s b4 v5 e5-6 s"},
        {"2*5 /\n", 4, "b0 r1*2 v3 s s b4 v4 /4 n a e5-6"},
        {"7/ 8\n", 3, "b0 v1 /1 s a a e2-5"},
        {"3* 4\n", 2, "b0 r1*3 v2 n n e3-5"},
        {"1\n\n  \n2\n", 2, "b0 v1 e1-2 s e2-3 e5-6 b6 v7 e7-8 s"},
        {"1 2 3\n", 2, "b0 v1 s b2 v3 s e4-6"},
        {"'x' 1\n", 2, "b0 v3", 6504},
        {"'x'\n", 1, "b0 v3", 6504},
        {"(1,2) 3\n", 2, "b0 v5", 6504},
        {"1 2x\n", 2, "b0 v1 s b2 v4 e4-5", 6103},
        {"1 2\n", 3, "b0 v1 s b2 v3 e3-4 s", 6501},
        // Two blanks before a value: its place, its end and the slash's are
        // each the byte's own.
        {"1  2/ 3\n", 3, "b0 v1 s b3 v4 /4 s a e5-8"},
        {"1  2,3\n", 3, "b0 v1 s b3 v4 s b5 v6 e6-7 s"},
        {"1\t 2x/\n", 2, "b0 v1 s b3 v5 /5", 6103},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Recorder recorder;
        EXPECT_EQ(read(row.text, row.variables, recorder), row.error);
        EXPECT_EQ(recorder.events, row.events);
    }
}

// Values of every width, so that many go on past the end of a 1024-byte
// block and are collected byte by byte: each place is where the value's
// text begins, each end where it ends, and each record ends after its
// line feed.  One or two blanks, a comma or a comma and a blank between them.
TEST_F(ReadObserver, PlacesAreTheSameAcrossTheUnitsBlocks) {
    std::mt19937 random(30);
    std::string text;
    std::vector<std::uint64_t> starts;
    std::vector<std::uint64_t> ends;
    std::vector<std::uint64_t> lineEnds;
    const std::size_t count = 4000;
    const char* const between[] = {",", " ", "  ", ", "};
    for (std::size_t i = 0; i < count; ++i) {
        starts.push_back(text.size());
        text += std::to_string(random() % 1000) + "." + std::string(random() % 14, '5');
        ends.push_back(text.size());
        const bool lineEnd = i % 7 == 6 || i + 1 == count;
        text += lineEnd ? "\n" : between[random() % 4];
        if (lineEnd) lineEnds.push_back(text.size());
    }
    Recorder recorder;
    EXPECT_EQ(read(text, count, recorder), 0);
    EXPECT_EQ(recorder.begins, starts);
    EXPECT_EQ(recorder.ends, ends);
    EXPECT_EQ(recorder.recordEnds, lineEnds);
}

}  // namespace
