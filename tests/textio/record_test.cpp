// Records on files and on the console: what output statements write, through real files
// in a temporary directory and the standard streams of a test platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/layer_fixture.h"

namespace {

using support::readFile;
using textio::consoleOutputUnit;

using Record = support::LayerFixture;

TEST_F(Record, RecordsOnAFile) {
    // A record holds a leading blank and up to 79 characters of items, and goes out as soon as it
    // is full. So 78 characters give one record, 79 give a full record and then one with just its
    // blank, and 100 split into 79 and 21.
    const std::string s78(78, 'a'), s79(79, 'b'), s100(100, 'c');
    const std::string s100head = s100.substr(0, 79), s100tail = s100.substr(79);
    struct Case {
        std::vector<std::string> items;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {{}, " \r\n"},
        {{"abc"}, " abc\r\n"},
        {{"abc", "def"}, " abcdef\r\n"},
        {{"  x  "}, "   x  \r\n"},
        {{s78}, " " + s78 + "\r\n"},
        {{s79}, " " + s79 + "\r\n \r\n"},
        {{s100}, " " + s100head + "\r\n " + s100tail + "\r\n"},
        {{s78, "xy"}, " " + s78 + "x\r\n y\r\n"},
    };
    for (const Case& c : cases) {
        open(3, "out.txt");
        write(3, c.items);
        // The same items are written again after this, so the single copy expected below also
        // shows that the discarded record left nothing in the file.
        close(3, "DELETE");  // nothing of the buffer is written
        open(3, "out.txt");
        write(3, c.items);
        close(3, "KEEP");
        EXPECT_EQ(readFile("out.txt"), c.bytes) << c.items.size() << " items";
        std::remove("out.txt");
    }
}

TEST_F(Record, FirstCharacterControl) {
    struct Case {
        std::vector<std::string> records;  // each the text of one record, first character included
        std::string shown;
    };
    // The first character is used up as control, and a record's line end is owed until the next
    // record or the close. "a" then "0b" gives the owed line end, one more for the 0, then "b";
    // "+" puts a bare carriage return in place of the owed line end. An unknown character such as
    // "x" acts like a blank.
    const std::vector<Case> cases = {
        {{" one", " two"}, "one\r\ntwo"},
        {{"", " after empty"}, "\r\nafter empty"},
        {{" a", "0b"}, "a\r\n\r\nb"},
        {{"0b"}, "\r\nb"},
        {{" a", "1b"}, "a\r\n\f\r \rb"},
        {{" a", "+b"}, "a\rb"},
        {{"xabc"}, "abc"},
        {{" " + std::string(200, 'w'), " z"}, std::string(200, 'w') + "\r\nz"},
    };
    for (const Case& c : cases) {
        // A new console for each case, because an owed line end would otherwise carry over into
        // the next one.
        support::TestSystem console;
        textio::Runtime fresh(console, support::throwRaisedError);
        for (const std::string& record : c.records) {
            // The record goes to the unit directly, since write() puts a blank of its own in front
            // of the items.
            textio::Unit& unit = fresh.units().startOutputStatement(consoleOutputUnit);
            unit.appendToRecord(fresh, record.data(), record.size());
            unit.addPendingBlanks(3);  // blanks owed at the end are not shown
            unit.endOutputRecord(fresh);
        }
        EXPECT_EQ(console.output, c.shown) << c.records.front();
        textio::closeAllUnits(fresh);
        EXPECT_EQ(console.output, c.shown + "\r\n");
    }
}

TEST_F(Record, UnitZeroIsTheConsoleUntilAFileIsOpenedAndAfterItIsClosed) {
    write(0, {"before"});
    open(0, "report.dat");
    EXPECT_EQ(system.output, "before\r\n") << "opening unit 0 ends the pending console line";
    write(0, {"in file"});
    close(0, "KEEP");
    write(0, {"after"});
    close(0);
    EXPECT_EQ(system.output, "before\r\nafter\r\n");
    EXPECT_EQ(readFile("report.dat"), " in file\r\n");
}

TEST_F(Record, EachRecordGoesOutInOneWriteWithThePendingLineEnd) {
    auto record = [&](const std::string& text) {
        textio::Unit& unit = run.units().startOutputStatement(consoleOutputUnit);
        unit.appendToRecord(run, text.data(), text.size());
        unit.endOutputRecord(run);
    };
    record(" first");
    record("0second");
    // With the line end owed by "0second" this record is 202 bytes, more than one buffer and less
    // than two, hence its two writes.
    record(" " + std::string(200, 'w'));  // longer than the 132-byte console buffer
    const std::string shown = "first\r\n\r\nsecond\r\n" + std::string(200, 'w');
    EXPECT_EQ(system.output, shown);
    EXPECT_EQ(system.outputWrites, 4u) << "one write per record, two for the long one";
    textio::closeAllUnits(run);
    EXPECT_EQ(system.output, shown + "\r\n");
}

}  // namespace
