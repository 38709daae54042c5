// Records, units and files, through real files in a temporary directory and
// the standard streams of a test platform.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_system.h"
#include "textio/free_form_output.h"
#include "textio/runtime.h"
#include "textio/units.h"

namespace {

using support::expectFailure;
using support::readFile;
using support::writeFile;
using textio::consoleInputUnit;
using textio::consoleOutputUnit;

// Gives each test its own directory, test system and runtime, and wraps the runtime's calls so
// that tests can pass strings. Errors come back as C++ exceptions through the handler handed to
// the runtime, which is what expectFailure and drain rely on. File tests write through a unit,
// close it and compare the bytes on disk; console tests mostly build a second system and runtime
// for each case, because an owed line end is state that outlives a statement.
struct Fixture : ::testing::Test {
    support::TempDir dir;
    support::TestSystem system;
    // Must stay below the system it is built on: members are constructed in order of declaration
    // and destroyed in reverse.
    textio::Runtime run{system, support::throwRaisedError};

    void open(int unit, const std::string& name) { textio::openUnit(run, unit, name.data(), name.size()); }
    void close(int unit, const std::string& status = "") {
        textio::closeUnit(run, unit, status.data(), status.size());
    }
    void write(int unit, std::vector<std::string> items) {
        // The entries only point into the strings of items, which is a parameter by value and so
        // lives until the call below returns. An empty list is allowed and still writes a record.
        std::vector<textio::TextItem> list;
        for (const std::string& item : items) list.push_back({item.data(), item.size()});
        textio::writeFreeFormText(run, unit, list.data(), list.size());
    }
    // Every byte the unit delivers until the data end.
    std::string drain(int unit) {
        textio::Unit& u = textio::startInputStatement(run, unit);
        std::string bytes;
        try {
            // The loop has no exit of its own; the end of the data arrives as an exception.
            // Another error number fails the check below, but the bytes read so far are still
            // returned.
            for (;;) bytes += static_cast<char>(textio::nextChar(run, u));
        } catch (const support::RaisedError& raised) {
            EXPECT_EQ(raised.errorNumber, 6501);
        }
        return bytes;
    }
};

using FreeFormFile = Fixture;

TEST_F(FreeFormFile, RecordsOnAFile) {
    const std::string s78(78, 'a'), s79(79, 'b'), s100(100, 'c');
    struct Case {
        std::vector<std::string> items;
        std::string bytes;
    };
    // The widths matter here: with its leading blank, a record takes 79 characters of text.
    // Exactly 79 therefore yields a further record of one blank, while 78 does not.
    const std::vector<Case> cases = {
        {{}, " \r\n"},
        {{"abc"}, " abc\r\n"},
        {{"abc", "def"}, " abcdef\r\n"},
        {{"  x  "}, "   x  \r\n"},
        {{s78}, " " + s78 + "\r\n"},
        {{s79}, " " + s79 + "\r\n \r\n"},
        {{s100}, " " + s100.substr(0, 79) + "\r\n " + s100.substr(79) + "\r\n"},
        {{s78, "xy"}, " " + s78 + "x\r\n y\r\n"},
    };
    for (const Case& c : cases) {
        open(3, "out.txt");
        write(3, c.items);
        // Deleting the file makes the second round start from nothing, so the bytes compared come
        // from that round alone.
        close(3, "DELETE");  // nothing of the buffer is written
        open(3, "out.txt");
        write(3, c.items);
        close(3, "KEEP");
        EXPECT_EQ(readFile("out.txt"), c.bytes) << c.items.size() << " items";
        std::remove("out.txt");
    }
}

TEST_F(FreeFormFile, ExistingFileIsCutAtTheFirstOutputNotAtTheOpening) {
    writeFile("old.txt", std::string(3000, 'x'));
    open(4, "old.txt");
    // Opening alone must leave all 3000 bytes, since the unit may yet be used for reading.
    EXPECT_EQ(readFile("old.txt").size(), 3000u);
    write(4, {"new"});
    EXPECT_EQ(readFile("old.txt"), "") << "cut at the first output, record still in the buffer";
    close(4);
    EXPECT_EQ(readFile("old.txt"), " new\r\n");

    writeFile("kept.txt", "old contents");
    open(5, "kept.txt");
    // With no output between opening and closing, the cut never happens.
    close(5);
    EXPECT_EQ(readFile("kept.txt"), "old contents");
}

TEST_F(FreeFormFile, WrittenInBlocksOf1024Bytes) {
    open(6, "big.txt");
    // The 63 bytes are the leading blank, 60 characters and CR LF.
    const std::string item(60, 'z');  // 63 bytes a record
    for (int i = 0; i < 16; ++i) write(6, {item});  // 1008 bytes
    EXPECT_EQ(readFile("big.txt").size(), 0u);
    write(6, {item});  // 1071 bytes: the first block goes out
    // Of the 1071 bytes, 47 stay in the buffer until the close.
    EXPECT_EQ(readFile("big.txt").size(), 1024u);
    close(6);
    EXPECT_EQ(readFile("big.txt").size(), 17u * 63u);
}

TEST_F(FreeFormFile, MissingFileIsCreatedEvenForReading) {
    open(7, "missing.inp");
    EXPECT_TRUE(support::fileExists("missing.inp"));
    textio::Unit& unit = textio::startInputStatement(run, 7);
    // The new file is empty, so the very first character meets the end of the data. The error
    // belongs to the read, not to the opening that succeeded.
    auto raised = expectFailure([&] { textio::nextChar(run, unit); });
    EXPECT_EQ(raised.errorNumber, 6501);
    EXPECT_EQ(raised.fileName, "missing.inp");
    EXPECT_EQ(raised.kind, textio::StatementKind::read);
}

TEST_F(FreeFormFile, NamesAreTrimmedAndDevicesRecognised) {
    open(8, "  spaced.txt  ");
    write(8, {"x"});
    close(8);
    EXPECT_EQ(readFile("spaced.txt"), " x\r\n");

    open(9, "nul.dat");  // the null device: output vanishes, input is at its end
    write(9, {"gone"});
    EXPECT_EQ(drain(9), "");
    close(9);
    EXPECT_FALSE(support::fileExists("nul.dat"));

    open(10, "con");  // the console
    write(10, {"shown"});
    close(10);
    // The leading blank was consumed as carriage control, and closing unit 10 does not write the
    // line end still owed.
    EXPECT_EQ(system.output, "shown");
}

TEST_F(Fixture, InputDeliversEveryByteAndSuppliesAFinalLineFeed) {
    // A line feed is supplied only when there are data and their last byte is not one: 1023
    // letters plus a line feed fill a block and gain nothing, 1024 letters gain one. Empty data
    // stay empty, and a lone CR does not count as a line end.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"1 2\r\n3\r\n", "1 2\r\n3\r\n"},
        {"1\n2", "1\n2\n"},
        {std::string(1023, 'a') + "\n", std::string(1023, 'a') + "\n"},
        {std::string(1024, 'b'), std::string(1024, 'b') + "\n"},
        {std::string(2048, 'c'), std::string(2048, 'c') + "\n"},
        {"x\ry", "x\ry\n"},
    };
    for (const auto& [data, delivered] : cases) {
        writeFile("in.txt", data);
        open(11, "in.txt");
        EXPECT_EQ(drain(11), delivered) << data.size() << " bytes";
        close(11);
    }
}

TEST_F(Fixture, OpenFailures) {
    open(12, "first.txt");
    // Unit 12 still holds this file, and "./" does not disguise it.
    auto connected = expectFailure([&] { open(13, "./first.txt"); });
    EXPECT_EQ(connected.errorNumber, 6413);
    EXPECT_EQ(connected.kind, textio::StatementKind::open);
    EXPECT_EQ(connected.fileName, "./first.txt");

    EXPECT_EQ(expectFailure([&] { open(14, "no/such/dir.txt"); }).errorNumber, 6416);
    EXPECT_EQ(expectFailure([&] { open(14, std::string(260, 'n')); }).errorNumber, 6412);
    EXPECT_EQ(expectFailure([&] { open(14, "lpt1.txt"); }).errorNumber, 6416);
    std::filesystem::create_directory("adir");
    EXPECT_EQ(expectFailure([&] { open(14, "adir"); }).errorNumber, 6414);

    // Together with unit 12 this makes 61 units opened by the test, after which one more is
    // refused.
    for (int unit = 100; unit < 160; ++unit) open(unit, "f" + std::to_string(unit));
    auto full = expectFailure([&] { open(200, "one-too-many"); });
    EXPECT_EQ(full.errorNumber, 6418);
    EXPECT_FALSE(support::fileExists("one-too-many"));
}

TEST_F(Fixture, ReopeningAUnitClosesItsFirstFile) {
    open(15, "a.txt");
    write(15, {"in a"});
    // No close is called for a.txt; the second opening has to write out its buffered record before
    // unit 15 moves to b.txt.
    open(15, "b.txt");
    write(15, {"in b"});
    close(15);
    EXPECT_EQ(readFile("a.txt"), " in a\r\n");
    EXPECT_EQ(readFile("b.txt"), " in b\r\n");
}

TEST_F(Fixture, WriteFailuresKeepTheRecordsBeforeThem) {
    open(16, "full.txt");
    const std::string item(60, 'r');
    // At 63 bytes a record, the 17th record sends the first block. The 33rd brings the total to
    // 2079, past 2048, and the second block then finds room for only 100 bytes. The 40 records of
    // the loop are enough to get there.
    system.fileWriteBudget = 1024 + 100;  // the second block only partly fits
    auto raised = expectFailure([&] {
        for (int i = 0; i < 40; ++i) write(16, {item});
    });
    EXPECT_EQ(raised.errorNumber, 6422);
    EXPECT_EQ(raised.kind, textio::StatementKind::write);
    EXPECT_EQ(raised.fileName, "full.txt");
    std::string kept = readFile("full.txt");
    ASSERT_GE(kept.size(), 1024u);
    EXPECT_EQ(kept.substr(0, 63), " " + item + "\r\n");

    // The block that failed is not tried again at the close.
    system.fileWriteBudget.reset();
    // The budget is lifted by now, so a second attempt at the block would succeed and lengthen the
    // file; equal contents show that none is made.
    close(16);
    EXPECT_EQ(readFile("full.txt"), kept);

    open(17, "denied.txt");
    // The record is only 4 bytes and stays in the buffer, so the write succeeds and the fault set
    // afterwards surfaces at the close, with the close as its statement kind.
    write(17, {"x"});
    system.fileWriteBudget = 0;
    system.writeFault = platform::Failure::accessDenied;
    auto atClose = expectFailure([&] { close(17); });
    EXPECT_EQ(atClose.errorNumber, 6421);
    EXPECT_EQ(atClose.kind, textio::StatementKind::close);
}

TEST_F(Fixture, AFileThatCannotBeCutFailsAtTheFirstOutputAndIsUntouched) {
    writeFile("locked.dat", "old report\r\n");
    open(0, "locked.dat");
    // Set after the opening, which does not cut the file; the first output is what runs into it.
    system.cutFault = platform::Failure::accessDenied;
    auto raised = expectFailure([&] { write(0, {"title"}); });
    EXPECT_EQ(raised.errorNumber, 6421);
    EXPECT_EQ(raised.fileName, "locked.dat");
    // Closing must not write the refused record either, or the old report would be damaged.
    textio::closeAllUnits(run);
    EXPECT_EQ(readFile("locked.dat"), "old report\r\n");
    // The title must not fall through to the console, although unit 0 means the console when no
    // file is open on it.
    EXPECT_EQ(system.output, "");
}

using Console = Fixture;

TEST_F(Console, FirstCharacterControl) {
    struct Case {
        std::vector<std::string> records;  // each the text of one record, first character included
        std::string shown;
    };
    // A blank starts a new line, 0 leaves an empty line before it, 1 sends a form feed and +
    // returns to the start of the same line. Another character, such as x, is dropped and acts
    // like a blank. A first record has no earlier line to end, so "0b" gives one CR LF, while
    // after " a" it gives two.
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
        support::TestSystem console;
        textio::Runtime fresh(console, support::throwRaisedError);
        for (const std::string& record : c.records) {
            textio::Unit& unit = textio::startOutputStatement(fresh, consoleOutputUnit);
            textio::appendToRecord(fresh, unit, record.data(), record.size());
            // Set directly on the unit, as if blanks had been held back; ending the record must
            // discard them.
            unit.pendingBlanks = 3;  // blanks owed at the end are not shown
            textio::endOutputRecord(fresh, unit);
        }
        EXPECT_EQ(console.output, c.shown) << c.records.front();
        textio::closeAllUnits(fresh);
        // The last line end is written only when the units are closed.
        EXPECT_EQ(console.output, c.shown + "\r\n");
    }
}

TEST_F(Console, UnitZeroIsTheConsoleUntilAFileIsOpenedAndAfterItIsClosed) {
    write(0, {"before"});
    open(0, "report.dat");
    // The console line has to be finished before unit 0 turns to the file, as later records no
    // longer reach the console.
    EXPECT_EQ(system.output, "before\r\n") << "opening unit 0 ends the pending console line";
    write(0, {"in file"});
    close(0, "KEEP");
    write(0, {"after"});
    close(0);
    EXPECT_EQ(system.output, "before\r\nafter\r\n");
    EXPECT_EQ(readFile("report.dat"), " in file\r\n");
}

TEST_F(Console, ReadingAtATerminalEndsThePromptLineFirst) {
    for (bool terminals : {true, false}) {
        support::TestSystem console;
        console.inputTerminal = console.outputTerminal = terminals;
        console.input = "42\n";
        textio::Runtime fresh(console, support::throwRaisedError);
        textio::writeFreeFormText(fresh, consoleOutputUnit, {{"Prompt:", 7}});
        textio::Unit& in = textio::startInputStatement(fresh, consoleInputUnit);
        // At a terminal the prompt's line end is written before input starts; otherwise it stays
        // owed.
        EXPECT_EQ(console.output, terminals ? "Prompt:\r\n" : "Prompt:");
        std::string line;
        for (unsigned char c = textio::nextChar(fresh, in); c != '\n'; c = textio::nextChar(fresh, in)) {
            line += static_cast<char>(c);
        }
        // The terminal line arrives with a CR before its line feed although the input holds only
        // "42\n"; other input is passed on unchanged.
        EXPECT_EQ(line, terminals ? "42\r" : "42");
        in.lineEndPending = false;  // the typed line end ended the console line
        textio::writeFreeFormText(fresh, consoleOutputUnit, {{" ", 1}});
        textio::closeAllUnits(fresh);
        // Without terminals, the CR LF after the prompt comes from the next record instead, so
        // clearing the input unit's flag must not lose it.
        EXPECT_EQ(console.output, "Prompt:\r\n \r\n") << "the same bytes either way";
    }
}

TEST_F(Console, InputLimits) {
    struct Case {
        bool terminal;
        std::string input;
        int errorNumber;  // 0: the first line is delivered whole
    };
    // At a terminal 130 digits plus CR and LF make 132 bytes and pass, while one digit more raises
    // 6407; redirected input has no such limit at 300. The byte 0x1a ends terminal input even with
    // a line feed behind it.
    const std::vector<Case> cases = {
        {true, std::string(130, '1') + "\n", 0},
        {true, std::string(131, '1') + "\n", 6407},
        {false, std::string(300, '1') + "\n", 0},
        {true, "12\x1a\n", 6501},
        {false, "", 6501},
        {true, "", 6501},
    };
    for (const Case& c : cases) {
        support::TestSystem console;
        console.inputTerminal = console.outputTerminal = c.terminal;
        console.input = c.input;
        textio::Runtime fresh(console, support::throwRaisedError);
        textio::Unit& in = textio::startInputStatement(fresh, consoleInputUnit);
        auto raised = expectFailure([&] {
            while (textio::nextChar(fresh, in) != '\n') {
            }
            // expectFailure needs an exception, so a line read to its end throws one numbered 0,
            // and success and failure go through the same comparison.
            throw support::RaisedError{'-', 0, textio::StatementKind::none, "", ""};
        });
        EXPECT_EQ(raised.errorNumber, c.errorNumber) << c.input.size() << " bytes";
        if (c.errorNumber != 0) {
            // The console reports this name although no opening gave it one.
            EXPECT_EQ(raised.fileName, "CON");
        }
    }
}

}  // namespace
