// The native platform's files, as the layer relies on them: the failures it
// maps, positional reads and writes, the cut, and the identity of one file
// under two names; a name's kind and identity, and the rename.
#include <gtest/gtest.h>

#include <string>

#include "platform/native_system.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Access;
using platform::Failure;
using platform::FileHandle;

// Runs the file operations of the native system on small real files and compares both the reported
// failures and the bytes left behind. Each test gets a fresh fixture, so no file, handle or system
// state carries over from one test to the next. The helpers check their own calls, but nothing
// here closes a handle at teardown: a test that opens one closes it itself.
struct NativeFiles : ::testing::Test {
    support::TempDir dir;
    platform::NativeSystem system;

    // A failed opening is recorded with the file's name but does not stop the test, which then
    // goes on with the handle as the call left it.
    FileHandle open(const char* name, Access access = Access::readWrite) {
        FileHandle handle;
        EXPECT_EQ(system.openExisting(name, access, handle), Failure::none) << name;
        return handle;
    }
    // Makes a single read of at most 64 bytes, so longer contents would come back cut short. The
    // string is built from the count, not up to a terminator, so zero bytes would survive and a
    // read at the end gives "".
    std::string readAll(FileHandle handle, std::uint64_t position) {
        char buffer[64];
        std::size_t count = 0;
        EXPECT_EQ(system.readAt(handle, position, buffer, sizeof buffer, count), Failure::none);
        return {buffer, count};
    }
};

TEST_F(NativeFiles, OpeningAndCreatingFailWithTheirReasons) {
    FileHandle handle;
    EXPECT_EQ(system.openExisting("missing.dat", Access::readWrite, handle), Failure::notFound);
    EXPECT_EQ(system.openExisting("no/such/dir.dat", Access::readOnly, handle), Failure::notFound);
    ASSERT_EQ(system.createNew("new.dat", Access::readWrite, handle), Failure::none);
    // A handle of its own for the creation that must fail, so that the first one stays intact for
    // the close below.
    FileHandle again;
    EXPECT_EQ(system.createNew("new.dat", Access::writeOnly, again), Failure::exists);
    // The close comes before the removal because Windows can keep a deleted name until its last
    // handle is closed, and the second removal must find no name.
    EXPECT_EQ(system.close(handle), Failure::none);
    EXPECT_EQ(system.remove("new.dat"), Failure::none);
    EXPECT_EQ(system.remove("new.dat"), Failure::notFound);
    EXPECT_FALSE(support::fileExists("new.dat"));
}

TEST_F(NativeFiles, ReadsAndWritesAtPositionsAndCuts) {
    support::writeFile("data.dat", "0123456789");
    FileHandle handle = open("data.dat");
    EXPECT_EQ(readAll(handle, 4), "456789");
    EXPECT_EQ(readAll(handle, 10), "") << "at the end: no bytes and no failure";
    EXPECT_EQ(readAll(handle, 1000), "");
    // The five bytes replace positions 2 to 6, giving "01ab\r\n\x1a" and then "789"; the cut at 8
    // keeps positions 0 to 7, so "7" is the last byte left.
    EXPECT_EQ(system.writeAt(handle, 2, "ab\r\n\x1a", 5), Failure::none);
    EXPECT_EQ(system.cutAt(handle, 8), Failure::none);
    EXPECT_EQ(system.close(handle), Failure::none);
    // The literal is split before the 7 because a hex escape takes every hex digit that follows
    // it.
    EXPECT_EQ(support::readFile("data.dat"), "01ab\r\n\x1a" "7") << "bytes pass untranslated";

    FileHandle reader = open("data.dat", Access::readOnly);
    // A cut at 0 would empty the file, so the unchanged contents read at the end show that the
    // refusal came without effect.
    EXPECT_EQ(system.cutAt(reader, 0), Failure::accessDenied);
    EXPECT_EQ(system.writeAt(reader, 0, "x", 1), Failure::accessDenied);
    EXPECT_EQ(system.close(reader), Failure::none);
    EXPECT_EQ(support::readFile("data.dat"), "01ab\r\n\x1a" "7");
}

TEST_F(NativeFiles, OneFileHasOneIdentityWhateverItsNameAndSharesItsBytes) {
    support::writeFile("one.dat", "x");
    support::writeFile("two.dat", "y");
    FileHandle first = open("one.dat");
    FileHandle second = open("./one.dat", Access::readOnly);  // a second unit on the same file
    FileHandle other = open("two.dat");
    platform::FileIdentity a, b, c;
    ASSERT_TRUE(system.identity(first, a));
    ASSERT_TRUE(system.identity(second, b));
    ASSERT_TRUE(system.identity(other, c));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Position 1 is the end of the one-byte file, so this write lengthens it.
    EXPECT_EQ(system.writeAt(first, 1, "z", 1), Failure::none);
    EXPECT_EQ(readAll(second, 0), "xz") << "the second handle sees the write at once";
    for (FileHandle handle : {first, second, other}) EXPECT_EQ(system.close(handle), Failure::none);
}

// What --fix asks of a name before it writes, and the one step in which it
// puts a file in another's place.
TEST_F(NativeFiles, ANameIsDescribedByItsKindAndIdentityAndARenameReplacesInOneStep) {
    support::writeFile("one.dat", "old");
    support::writeFile("new.dat", "new");
    platform::FileKind kind{};
    platform::FileIdentity named, opened, other;
    EXPECT_EQ(system.describe("one.dat", kind, named), Failure::none);
    EXPECT_EQ(kind, platform::FileKind::regular);
    FileHandle handle = open("./one.dat", Access::readOnly);
    ASSERT_TRUE(system.identity(handle, opened));
    EXPECT_EQ(named, opened) << "the name's identity is its open file's";
    EXPECT_EQ(system.close(handle), Failure::none);
    EXPECT_EQ(system.describe("new.dat", kind, other), Failure::none);
    EXPECT_NE(named, other);
    EXPECT_EQ(system.describe(".", kind, other), Failure::none);
    EXPECT_EQ(kind, platform::FileKind::directory);
    EXPECT_EQ(system.describe("missing.dat", kind, other), Failure::notFound);
#if defined(_WIN32)
    EXPECT_EQ(system.describe("NUL", kind, other), Failure::none);
    EXPECT_EQ(kind, platform::FileKind::other);
#elif !defined(__wasi__)
    EXPECT_EQ(system.describe("/dev/null", kind, other), Failure::none);
    EXPECT_EQ(kind, platform::FileKind::other);
#endif

    // The target already exists here, so success means that its old contents were replaced.
    EXPECT_EQ(system.rename("new.dat", "one.dat"), Failure::none);
    EXPECT_EQ(support::readFile("one.dat"), "new");
    EXPECT_FALSE(support::fileExists("new.dat"));
    // The same call now fails because the first rename used up the source name.
    EXPECT_EQ(system.rename("new.dat", "one.dat"), Failure::notFound);
    EXPECT_EQ(support::readFile("one.dat"), "new") << "a failed rename leaves the target alone";
}

}  // namespace
