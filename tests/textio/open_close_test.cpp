// Opening and closing units: names, devices, creation, the failures of an opening,
// reconnection.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/layer_fixture.h"

namespace {

using support::expectFailure;
using support::readFile;

using OpenClose = support::LayerFixture;

TEST_F(OpenClose, MissingFileIsCreatedEvenForReading) {
    open(7, "missing.inp");
    EXPECT_TRUE(support::fileExists("missing.inp"));
    textio::Unit& unit = run.units().startInputStatement(7);
    auto raised = expectFailure([&] { unit.nextChar(run); });
    EXPECT_EQ(raised.errorNumber, 6501);
    EXPECT_EQ(raised.fileName, "missing.inp");
    EXPECT_EQ(raised.kind, textio::StatementKind::read);
}

TEST_F(OpenClose, NamesAreTrimmedAndDevicesRecognised) {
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
    // An unknown status is refused before the plain close below.
    auto badStatus = expectFailure([&] { close(10, "KEPT"); });
    EXPECT_EQ(badStatus.errorNumber, 6412);
    EXPECT_EQ(badStatus.fileName, "con") << "a unit on the console keeps the name it was opened by";
    close(10);
    // No line end follows the text: on the console it stays owed after the record, whereas a file
    // record carries its own.
    EXPECT_EQ(system.output, "shown");
}

// A full stop after the device's name in the part before the last one is
// part of a file name: NUL.x.dat is a file, not the null device.  (Windows
// itself takes such a name for its device.)
TEST_F(OpenClose, ADeviceNameBeforeAnInnerFullStopIsAFile) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows takes NUL.x.dat for its null device";
#endif
    for (const std::string name : {"NUL.x.dat", "con.txt.dat"}) {
        SCOPED_TRACE(name);
        open(3, name);
        write(3, {"kept"});
        close(3);
        EXPECT_EQ(readFile(name), " kept\r\n");
    }
    EXPECT_EQ(system.output, "");
}

// The longest name the layer takes, 259 characters, is taken from the
// command line as it is from a statement.
TEST_F(OpenClose, TheLongestNameIsTakenFromTheCommandLine) {
#if defined(_WIN32)
    GTEST_SKIP() << "a path of the longest name is past Windows' own limit";
#endif
    // No part of a path may be longer than 255 bytes: two directories first.
    const std::string directories = "d/" + std::string(126, 'a');
    std::string name = directories + "/" + std::string(textio::longestText - directories.size() - 1, 'b');
    ASSERT_EQ(name.size(), textio::longestText);
    std::filesystem::create_directories(directories);
    std::string program = "program";
    char* arguments[] = {program.data(), name.data()};
    run.setCommandLine(2, arguments);
    open(5, "");
    write(5, {"taken"});
    close(5);
    EXPECT_EQ(readFile(name), " taken\r\n");
    EXPECT_EQ(system.output, "");
}

TEST_F(OpenClose, OpenFailures) {
    open(12, "first.txt");
    // The second name is spelt differently but reaches the same file, so the clash is found by
    // file identity, and the error quotes the name as given.
    auto connected = expectFailure([&] { open(13, "./first.txt"); });
    EXPECT_EQ(connected.errorNumber, 6413);
    EXPECT_EQ(connected.kind, textio::StatementKind::open);
    EXPECT_EQ(connected.fileName, "./first.txt");

    EXPECT_EQ(expectFailure([&] { open(14, "no/such/dir.txt"); }).errorNumber, 6416);
    EXPECT_EQ(expectFailure([&] { open(14, std::string(260, 'n')); }).errorNumber, 6412);
    EXPECT_EQ(expectFailure([&] { open(14, "lpt1.txt"); }).errorNumber, 6416);
    std::filesystem::create_directory("adir");
    EXPECT_EQ(expectFailure([&] { open(14, "adir"); }).errorNumber, 6414);

    // Unit 12 is still open, so these 60 make 61 units opened here before unit 200 is refused. The
    // refusal must come before the file is created.
    for (int unit = 100; unit < 160; ++unit) open(unit, std::string("f").append(std::to_string(unit)));
    auto full = expectFailure([&] { open(200, "one-too-many"); });
    EXPECT_EQ(full.errorNumber, 6418);
    EXPECT_FALSE(support::fileExists("one-too-many"));
}

// Only a refused access mode makes the opening try the next, weaker one:
// any other cause is reported at once, and no file is made in its place.
TEST_F(OpenClose, OnlyARefusedAccessModeFallsBackToAWeakerOne) {
    using platform::Failure;
    support::writeFile("held.dat", "kept\r\n");
    struct Case {
        // One fault is used up by each attempt; once the list is empty, the next attempt goes
        // through.
        std::vector<Failure> faults;
        // Two refusals give 3 attempts, the third succeeding; three refusals also give 3, as no
        // weaker mode is left.
        std::size_t openings;
        int errorNumber;  // 0: opened
        std::string message;
    };
    const std::vector<Case> cases = {
        {{Failure::accessDenied}, 2, 0, ""},
        {{Failure::accessDenied, Failure::accessDenied}, 3, 0, ""},
        {{Failure::accessDenied, Failure::accessDenied, Failure::accessDenied}, 3, 6414,
         "access to the file denied"},
        {{Failure::inUse}, 1, 6414, "the file is in use by another program"},
        {{Failure::accessDenied, Failure::inUse}, 2, 6414, "the file is in use by another program"},
        {{Failure::noSpace}, 1, 6414, "no space left on the device"},
        {{Failure::ioError}, 1, 6414, "input/output error on the device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openings);
        // The system is shared by the cases, so both the faults and the counter are set anew.
        system.openFaults = c.faults;
        system.openings = 0;
        if (c.errorNumber == 0) {
            open(21, "held.dat");
            close(21);
        } else {
            auto raised = expectFailure([&] { open(21, "held.dat"); });
            EXPECT_EQ(raised.errorNumber, c.errorNumber);
            EXPECT_EQ(raised.message, c.message);
            EXPECT_EQ(raised.kind, textio::StatementKind::open);
        }
        EXPECT_EQ(system.openings, c.openings);
        EXPECT_EQ(readFile("held.dat"), "kept\r\n");
    }
}

TEST_F(OpenClose, ReopeningAUnitClosesItsFirstFile) {
    open(15, "a.txt");
    write(15, {"in a"});
    open(15, "b.txt");
    write(15, {"in b"});
    close(15);
    EXPECT_EQ(readFile("a.txt"), " in a\r\n");
    EXPECT_EQ(readFile("b.txt"), " in b\r\n");
}

TEST_F(OpenClose, FilesWhoseIdentityIsUnknownAreNeverTheSame) {
    // If two unknown identities counted as equal, the second opening would fail with 6413.
    system.identityUnknown = true;
    open(22, "one.dat");
    open(23, "two.dat");
    write(22, {"one"});
    write(23, {"two"});
    close(22);
    close(23);
    EXPECT_EQ(readFile("one.dat"), " one\r\n");
    EXPECT_EQ(readFile("two.dat"), " two\r\n");
}

}  // namespace
