// Files behind units: blocks, the cut at the first output, the end of the data, and every way
// a write, cut or close can fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layer_fixture.h"

namespace {

using support::expectFailure;
using support::readFile;
using support::writeFile;

using OpenFile = support::LayerFixture;

TEST_F(OpenFile, ExistingFileIsCutAtTheFirstOutputNotAtTheOpening) {
    writeFile("old.txt", std::string(3000, 'x'));
    open(4, "old.txt");
    EXPECT_EQ(readFile("old.txt").size(), 3000u);
    write(4, {"new"});
    EXPECT_EQ(readFile("old.txt"), "") << "cut at the first output, record still in the buffer";
    close(4);
    EXPECT_EQ(readFile("old.txt"), " new\r\n");

    writeFile("kept.txt", "old contents");
    open(5, "kept.txt");
    close(5);
    EXPECT_EQ(readFile("kept.txt"), "old contents");
}

TEST_F(OpenFile, WrittenInBlocksOf1024Bytes) {
    open(6, "big.txt");
    const std::string item(60, 'z');  // 63 bytes a record
    for (int i = 0; i < 16; ++i) write(6, {item});  // 1008 bytes
    EXPECT_EQ(readFile("big.txt").size(), 0u);
    write(6, {item});  // 1071 bytes: the first block goes out
    EXPECT_EQ(readFile("big.txt").size(), 1024u);
    close(6);
    EXPECT_EQ(readFile("big.txt").size(), 17u * 63u);
}

TEST_F(OpenFile, InputDeliversEveryByteAndSuppliesAFinalLineFeed) {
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

TEST_F(OpenFile, TheEndOfTheDataIsFinalAndItsSuppliedLineFeedIsNoByteOfTheFile) {
    // Read to the end of data that lack a final line feed, then let the file grow:
    // what it gains after the end was met is no part of this unit's input.
    writeFile("growing.txt", "12 -3");
    open(18, "growing.txt");
    textio::Unit& unit = run.units().startInputStatement(18);
    std::string first;
    for (unsigned char c = unit.nextChar(run); c != '\n'; c = unit.nextChar(run)) {
        first += static_cast<char>(c);
    }
    EXPECT_EQ(first, "12 -3");
    {
        std::FILE* file = std::fopen("growing.txt", "ab");
        std::fputs("-4\n", file);
        std::fclose(file);
    }
    auto ended = expectFailure([&] { unit.nextChar(run); });
    EXPECT_EQ(ended.errorNumber, 6501);
    EXPECT_EQ(ended.kind, textio::StatementKind::read);
    EXPECT_EQ(ended.fileName, "growing.txt");
    close(18);

    // A read inside the file that gives nothing ends the data there too.
    writeFile("paused.txt", std::string(1024, '1') + " 2\n");
    open(20, "paused.txt");
    system.emptyReadAt = 1;  // the second block's read gives 0 bytes, the third would give data
    EXPECT_EQ(drain(20), std::string(1024, '1') + "\n");
    close(20);

    // Output after the supplied line feed goes on right after the file's last byte.
    writeFile("ended.txt", "12 -3");
    open(19, "ended.txt");
    EXPECT_EQ(drain(19), "12 -3\n");
    write(19, {"x"});
    close(19);
    EXPECT_EQ(readFile("ended.txt"), "12 -3 x\r\n");
}

TEST_F(OpenFile, WriteFailuresKeepTheRecordsBeforeThem) {
    open(16, "full.txt");
    const std::string item(60, 'r');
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
    close(16);
    EXPECT_EQ(readFile("full.txt"), kept);

    open(17, "denied.txt");
    write(17, {"x"});
    system.fileWriteBudget = 0;
    system.writeFault = platform::Failure::accessDenied;
    auto atClose = expectFailure([&] { close(17); });
    EXPECT_EQ(atClose.errorNumber, 6421);
    EXPECT_EQ(atClose.kind, textio::StatementKind::close);
}

TEST_F(OpenFile, AFileThatCannotBeCutFailsAtTheFirstOutputAndIsUntouched) {
    writeFile("locked.dat", "old report\r\n");
    open(0, "locked.dat");
    system.cutFault = platform::Failure::accessDenied;
    auto raised = expectFailure([&] { write(0, {"title"}); });
    EXPECT_EQ(raised.errorNumber, 6421);
    EXPECT_EQ(raised.fileName, "locked.dat");
    textio::closeAllUnits(run);
    EXPECT_EQ(readFile("locked.dat"), "old report\r\n");
    EXPECT_EQ(system.output, "");
}

TEST_F(OpenFile, AFailingCloseIsReportedWithItsCause) {
    struct Case {
        platform::Failure fault;
        int errorNumber;
        std::string message;
    };
    const std::vector<Case> cases = {
        {platform::Failure::noSpace, 6422, "no space left on the device"},
        {platform::Failure::ioError, 6421, "input/output error on the device"},
        {platform::Failure::accessDenied, 6421, "write access to the file denied"},
    };
    for (const Case& c : cases) {
        open(20, "closed.dat");
        write(20, {"kept"});
        system.closeFault = c.fault;
        auto raised = expectFailure([&] { close(20); });
        system.closeFault = platform::Failure::none;
        EXPECT_EQ(raised.errorNumber, c.errorNumber);
        EXPECT_EQ(raised.kind, textio::StatementKind::close);
        EXPECT_EQ(raised.fileName, "closed.dat");
        EXPECT_EQ(raised.message, c.message);
        EXPECT_EQ(readFile("closed.dat"), " kept\r\n") << "the block was written before the close";
        EXPECT_FALSE(run.units().connected(20)) << "the unit is closed all the same";
    }
}

TEST_F(OpenFile, AWriteFailureStatesItsCause) {
    const std::vector<std::pair<platform::Failure, std::string>> cases = {
        {platform::Failure::ioError, "input/output error on the device"},
        {platform::Failure::accessDenied, "write access to the file denied"},
    };
    for (const auto& [fault, message] : cases) {
        open(21, "faulty.dat");
        system.fileWriteBudget = 0;
        system.writeFault = fault;
        write(21, {"lost"});
        auto raised = expectFailure([&] { close(21); });
        system.fileWriteBudget.reset();
        EXPECT_EQ(raised.errorNumber, 6421);
        EXPECT_EQ(raised.message, message);
        EXPECT_EQ(readFile("faulty.dat"), "");
    }
}

}  // namespace
