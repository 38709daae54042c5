// The errno family's side against a system that interrupts, stalls and
// refuses its calls: each call goes through a table in which the tests stand
// in for the system where the fault is wanted and pass everything else on.
// The sweep of every call with every mapped error is errno_call_sweep.cpp.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/errno/errno_system.h"
#include "tests/platform/errno_call_sweep.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Access;
using platform::Failure;
using platform::FileHandle;

// What the stand-in system does next; reset by each test.
struct Script {
    int openFailures = 0;  // so many opens fail with openError first
    int openError = 0;
    int truncateFailures = 0;  // so many cuts fail with EINTR first
    int closeError = 0;        // close closes, then reports this
    bool writesTakeNothing = false;
    int busyWrites = 0;  // so many stream writes answer EAGAIN first
    int busyReads = 0;   // so many stream reads answer EAGAIN first
    int interruptedPreads = 0;  // so many positional reads fail with EINTR first
    int descriptorUnknown = -1;  // fcntl(F_GETFD) on this descriptor fails with EBADF, open or not
    std::string streamWritten;  // what the stream writes took
    std::string streamInput;    // what the stream reads give
    int opens = 0, truncates = 0, writes = 0, preads = 0, pwrites = 0, polls = 0, closes = 0;
};
Script script;

// A loop that never ends is cut short here, so that it fails instead of hanging.
constexpr int endless = 1000;

int failWith(int error) {
    errno = error;
    return -1;
}

platform::ErrnoCalls makeStandIn() {
    platform::ErrnoCalls calls = platform::systemCalls();
    calls.open = [](const char* name, int flags, mode_t mode) {
        ++script.opens;
        if (script.openFailures > 0) {
            --script.openFailures;
            return failWith(script.openError);
        }
        return platform::systemCalls().open(name, flags, mode);
    };
    calls.read = [](int, void* buffer, std::size_t size) -> ssize_t {
        if (script.busyReads > 0) {
            --script.busyReads;
            return failWith(EAGAIN);
        }
        std::size_t count = std::min(size, script.streamInput.size());
        script.streamInput.copy(static_cast<char*>(buffer), count);
        script.streamInput.erase(0, count);
        return static_cast<ssize_t>(count);
    };
    calls.write = [](int fd, const void* bytes, std::size_t count) -> ssize_t {
        if (++script.writes > endless) return failWith(EIO);
        if (fd > STDERR_FILENO) return platform::systemCalls().write(fd, bytes, count);
        if (script.writesTakeNothing) return 0;
        if (script.busyWrites > 0) {
            --script.busyWrites;
            return failWith(EAGAIN);
        }
        std::size_t taken = (count + 1) / 2;  // a partial write, as a full pipe gives
        script.streamWritten.append(static_cast<const char*>(bytes), taken);
        return static_cast<ssize_t>(taken);
    };
    calls.pread = [](int fd, void* buffer, std::size_t size, off_t position) -> ssize_t {
        ++script.preads;
        if (script.interruptedPreads > 0) {
            --script.interruptedPreads;
            return failWith(EINTR);
        }
        return platform::systemCalls().pread(fd, buffer, size, position);
    };
    calls.pwrite = [](int fd, const void* bytes, std::size_t count, off_t position) -> ssize_t {
        if (++script.pwrites > endless) return failWith(EIO);
        if (script.writesTakeNothing) return 0;
        return platform::systemCalls().pwrite(fd, bytes, count, position);
    };
    calls.ftruncate = [](int fd, off_t length) {
        ++script.truncates;
        if (script.truncateFailures > 0) {
            --script.truncateFailures;
            return failWith(EINTR);
        }
        return platform::systemCalls().ftruncate(fd, length);
    };
    calls.close = [](int fd) {
        ++script.closes;
        int result = platform::systemCalls().close(fd);
        return script.closeError != 0 ? failWith(script.closeError) : result;
    };
    calls.poll = [](pollfd* entries, nfds_t count, int) {
        ++script.polls;
        for (nfds_t i = 0; i < count; ++i) entries[i].revents = entries[i].events;
        return static_cast<int>(count);
    };
    calls.fcntl = [](int fd, int command, int argument) {
        if (command == F_GETFD && fd == script.descriptorUnknown) return failWith(EBADF);
        return platform::systemCalls().fcntl(fd, command, argument);
    };
    return calls;
}

const platform::ErrnoCalls standIn = makeStandIn();

struct FaultySystem : ::testing::Test {
    support::TempDir dir;
    platform::ErrnoSystem system{standIn};
    FaultySystem() { script = Script{}; }
};

TEST_F(FaultySystem, InterruptedOpensAndCutsAreRetried) {
    support::writeFile("report.dat", "an older and longer report\r\n");
    FileHandle handle;
    script.openFailures = 3;
    script.openError = EINTR;
    ASSERT_EQ(system.openExisting("report.dat", Access::readWrite, handle), Failure::none);
    EXPECT_EQ(script.opens, 4);
    script.truncateFailures = 2;
    EXPECT_EQ(system.cutAt(handle, 0), Failure::none);
    EXPECT_EQ(script.truncates, 3);
    // Read-write, not a fallback: the handle takes a write.
    EXPECT_EQ(system.writeAt(handle, 0, "new\r\n", 5), Failure::none);
    EXPECT_EQ(system.close(handle), Failure::none);
    EXPECT_EQ(support::readFile("report.dat"), "new\r\n");

    script.openFailures = 2;
    FileHandle created;
    ASSERT_EQ(system.createNew("new.dat", Access::readWrite, created), Failure::none);
    EXPECT_EQ(system.writeAt(created, 0, "x\r\n", 3), Failure::none);
    EXPECT_EQ(system.close(created), Failure::none);
    EXPECT_EQ(support::readFile("new.dat"), "x\r\n");
}

TEST_F(FaultySystem, AWriteThatTakesNothingFails) {
    support::writeFile("report.dat", "kept\r\n");
    FileHandle handle;
    ASSERT_EQ(system.openExisting("report.dat", Access::readWrite, handle), Failure::none);
    script.writesTakeNothing = true;
    EXPECT_EQ(system.writeAt(handle, 0, "lost\r\n", 6), Failure::ioError);
    EXPECT_EQ(script.pwrites, 1);
    // The console gives the record up after one such write.
    system.writeStream(platform::Stream::output, "record", 6);
    EXPECT_EQ(script.writes, 1);
    EXPECT_EQ(script.streamWritten, "");
    EXPECT_EQ(system.close(handle), Failure::none);
    EXPECT_EQ(support::readFile("report.dat"), "kept\r\n");
}

TEST_F(FaultySystem, NonBlockingStreamsAreWaitedFor) {
    script.busyWrites = 3;
    const std::string record = "Give Time (0 to 1900 AD):";
    system.writeStream(platform::Stream::output, record.data(), record.size());
    EXPECT_EQ(script.streamWritten, record);
    EXPECT_EQ(script.polls, 3);

    script.polls = 0;
    script.busyReads = 2;
    script.streamInput = "1500\r\n";
    char buffer[132];
    Failure failure = Failure::ioError;
    std::size_t count = system.readInput(buffer, sizeof buffer, failure);
    EXPECT_EQ(failure, Failure::none);
    EXPECT_EQ(std::string(buffer, count), "1500\r\n");
    EXPECT_EQ(script.polls, 2);
}

TEST_F(FaultySystem, InterruptedPositionalReadsAreRetried) {
    support::writeFile("KVR_coeff_00.inp", "0.125 0.25\r\n0.5\r\n");
    FileHandle handle;
    ASSERT_EQ(system.openExisting("KVR_coeff_00.inp", Access::readOnly, handle), Failure::none);
    struct Case {
        int interruptions;
        std::uint64_t position;
        std::string bytes;
    };
    for (const Case& c : std::vector<Case>{{1, 0, "0.125 0.25\r\n0.5\r\n"}, {3, 12, "0.5\r\n"},
                                           {2, 17, ""}}) {
        SCOPED_TRACE(c.position);
        script.preads = 0;
        script.interruptedPreads = c.interruptions;
        char buffer[64] = {};
        std::size_t count = 99;
        EXPECT_EQ(system.readAt(handle, c.position, buffer, sizeof buffer, count), Failure::none);
        EXPECT_EQ(std::string(buffer, count), c.bytes);
        EXPECT_EQ(script.preads, c.interruptions + 1);
    }
    EXPECT_EQ(system.close(handle), Failure::none);
}

// A coefficient FIFO that another process already reads is opened at its
// writing end, from which no byte ever comes: the read fails at once
// instead of waiting for ever.
TEST_F(FaultySystem, AReadNeverWaitsOnTheWritingEndOfAFifo) {
    ASSERT_EQ(::mkfifo("KVR_coeff_00.inp", 0666), 0);
    const int reader = ::open("KVR_coeff_00.inp", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    FileHandle handle;
    ASSERT_EQ(system.openExisting("KVR_coeff_00.inp", Access::readWrite, handle), Failure::none);
    script.streamInput = "1500\r\n";  // what a read of the wrong descriptor would wrongly give
    char buffer[64];
    std::size_t count = 99;
    EXPECT_EQ(system.readAt(handle, 0, buffer, sizeof buffer, count), Failure::readFailed);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(script.polls, 0);
    EXPECT_EQ(script.streamInput, "1500\r\n");
    EXPECT_EQ(system.close(handle), Failure::none);
    ::close(reader);
}

TEST_F(FaultySystem, OpenAndCloseFailuresKeepTheirCause) {
    struct Case {
        int error;
        Failure failure;
    };
    const std::vector<Case> opens = {
        {ENOSPC, Failure::noSpace},      {EDQUOT, Failure::noSpace},
        {EIO, Failure::ioError},         {EACCES, Failure::accessDenied},
        {ENOENT, Failure::notFound},     {EMFILE, Failure::tooManyOpen},
        {ENAMETOOLONG, Failure::invalidName}, {EILSEQ, Failure::invalidName},
        {ETXTBSY, Failure::accessDenied},
    };
    for (const Case& c : opens) {
        SCOPED_TRACE(c.error);
        FileHandle handle;
        script.openFailures = 1;
        script.openError = c.error;
        EXPECT_EQ(system.createNew("new.dat", Access::readWrite, handle), c.failure);
        EXPECT_FALSE(support::fileExists("new.dat"));
    }
    // A close is never retried: the descriptor is gone whatever it reports.
    const std::vector<Case> closes = {
        {EINTR, Failure::none}, {EIO, Failure::ioError}, {ENOSPC, Failure::noSpace},
        {EDQUOT, Failure::noSpace}};
    for (const Case& c : closes) {
        SCOPED_TRACE(c.error);
        FileHandle handle;
        script.closeError = 0;
        ASSERT_EQ(system.createNew("closed.dat", Access::readWrite, handle), Failure::none);
        script.closes = 0;
        script.closeError = c.error;
        EXPECT_EQ(system.close(handle), c.failure);
        EXPECT_EQ(script.closes, 1);
        EXPECT_EQ(::fcntl(static_cast<int>(handle.value), F_GETFD), -1);
        script.closeError = 0;
        ASSERT_EQ(system.remove("closed.dat"), Failure::none);
    }
}

TEST(ErrnoCallSweep, EachCallFailsWithEachMappedError) {
    support::TempDir dir;
    const sweep::Result result = sweep::sweepEveryCall();
    std::string mismatches;
    for (const std::string& line : result.mismatches) mismatches += line + "\n";
    EXPECT_EQ(mismatches, "");
    EXPECT_NE(result.cases, 0);  // the sweep ran
}

TEST_F(FaultySystem, AClosedHandleHasNoIdentity) {
    FileHandle handle;
    ASSERT_EQ(system.createNew("a.dat", Access::readWrite, handle), Failure::none);
    platform::FileIdentity identity;
    EXPECT_TRUE(system.identity(handle, identity));
    ASSERT_EQ(system.close(handle), Failure::none);
    EXPECT_FALSE(system.identity(handle, identity));
}

// With the standard descriptors closed (and no null device to put on them),
// a file must not take one, or the console's bytes would go into it.
TEST(ErrnoSystem, FilesNeverTakeAStandardDescriptor) {
    support::TempDir dir;
    support::writeFile("old.dat", "old\r\n");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(STDIN_FILENO);
        ::close(STDOUT_FILENO);
        ::close(STDERR_FILENO);
        platform::ErrnoSystem system;
        FileHandle created, existing;
        int status = 0;
        if (system.createNew("new.dat", Access::readWrite, created) != Failure::none) status |= 1;
        if (system.openExisting("old.dat", Access::readOnly, existing) != Failure::none) status |= 2;
        if (created.value <= STDERR_FILENO || existing.value <= STDERR_FILENO) status |= 4;
        if (::fcntl(STDIN_FILENO, F_GETFD) != -1 || ::fcntl(STDOUT_FILENO, F_GETFD) != -1) status |= 8;
        ::_exit(status);
    }
    int raw = 0;
    ASSERT_EQ(::waitpid(child, &raw, 0), child);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    EXPECT_EQ(support::readFile("new.dat"), "");
    EXPECT_EQ(support::readFile("old.dat"), "old\r\n");
}

// Standard descriptors are filled with the null device only where they are
// free: one that fcntl cannot tell about but that is open (here the standard
// output, a pipe) keeps its stream and every byte written to it.
TEST(ErrnoSystem, OnlyFreeStandardDescriptorsAreFilled) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const std::string written = "Give Time (0 to 1900 AD):";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        const int firstFree = ::open("/dev/null", O_RDONLY);  // the lowest free above the three
        ::close(firstFree);
        ::close(STDIN_FILENO);
        ::close(STDERR_FILENO);
        script = Script{};
        script.descriptorUnknown = STDOUT_FILENO;
        platform::ErrnoSystem system{standIn};
        system.prepareStandardStreams();
        int status = 0;
        if (::write(STDOUT_FILENO, written.data(), written.size()) != static_cast<ssize_t>(written.size())) {
            status |= 1;
        }
        struct stat null {}, in {}, error {};
        if (::stat("/dev/null", &null) != 0 || ::fstat(STDIN_FILENO, &in) != 0 ||
            ::fstat(STDERR_FILENO, &error) != 0 || in.st_rdev != null.st_rdev ||
            error.st_rdev != null.st_rdev || !S_ISCHR(in.st_mode) || !S_ISCHR(error.st_mode)) {
            status |= 2;
        }
        // The null device opened above them to find that they are taken is closed again.
        if (firstFree <= STDERR_FILENO || ::fcntl(firstFree, F_GETFD) != -1) status |= 4;
        ::_exit(status);
    }
    ::close(pipeEnds[1]);
    std::string output;
    char chunk[256];
    for (ssize_t got; (got = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
        output.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int raw = 0;
    ASSERT_EQ(::waitpid(child, &raw, 0), child);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    EXPECT_EQ(output, written);
}

// The cut is tried first and the kind of file asked only when it is
// refused: a device, which has no length, is left alone; the reading end of
// a FIFO refuses the cut as a read-only file does.  A directory, which only
// a read-only opening takes, is refused in every access mode.
TEST(ErrnoSystem, WhatHasNoLengthOrIsNoFileKeepsItsAnswer) {
    support::TempDir dir;
    platform::ErrnoSystem system;
    FileHandle null;
    ASSERT_EQ(system.openExisting("/dev/null", Access::writeOnly, null), Failure::none);
    EXPECT_EQ(system.cutAt(null, 0), Failure::none);
    EXPECT_EQ(system.close(null), Failure::none);

    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    FileHandle reading;
    ASSERT_EQ(system.openExisting("fifo", Access::readOnly, reading), Failure::none);
    EXPECT_EQ(system.cutAt(reading, 0), Failure::accessDenied);
    EXPECT_EQ(system.close(reading), Failure::none);

    ASSERT_EQ(::mkdir("adir", 0700), 0);
    for (Access access : {Access::readWrite, Access::readOnly, Access::writeOnly}) {
        FileHandle handle;
        EXPECT_EQ(system.openExisting("adir", access, handle), Failure::accessDenied)
            << static_cast<int>(access);
    }
}

}  // namespace
