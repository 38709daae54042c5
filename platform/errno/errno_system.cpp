#include "platform/errno/errno_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errno/errno_failures.h"

namespace platform {

const ErrnoCalls& systemCalls() {
    static constexpr ErrnoCalls calls = {
        [](const char* name, int flags, mode_t mode) { return ::open(name, flags, mode); },
        [](int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); },
        [](int fd, const void* bytes, std::size_t count) { return ::write(fd, bytes, count); },
        [](int fd, void* buffer, std::size_t size, off_t position) {
            return ::pread(fd, buffer, size, position);
        },
        [](int fd, const void* bytes, std::size_t count, off_t position) {
            return ::pwrite(fd, bytes, count, position);
        },
        [](int fd, off_t length) { return ::ftruncate(fd, length); },
        [](int fd) { return ::close(fd); },
        [](pollfd* entries, nfds_t count, int timeout) { return ::poll(entries, count, timeout); },
        [](int fd, int command, int argument) { return ::fcntl(fd, command, argument); },
        [](const char* name, struct stat* info) { return ::stat(name, info); },
        [](int fd, struct stat* info) { return ::fstat(fd, info); },
        [](int fd) { return ::isatty(fd); },
        [](const char* name) { return ::unlink(name); },
        [](const char* from, const char* to) { return std::rename(from, to); },
        [](void (*routine)()) { return std::atexit(routine); },
        [](int status) { ::_exit(status); },
        partSystemCalls,
    };
    return calls;
}

namespace {

using errno_failures::descriptorOf;
using errno_failures::openFailure;
using errno_failures::openFlags;
using errno_failures::wouldBlock;
using errno_failures::writeFailure;

int descriptor(FileHandle handle) { return static_cast<int>(handle.value); }

}  // namespace

ErrnoSystem::ErrnoSystem(const ErrnoCalls& calls)
    : calls_(&calls), startFailure_(errno_part::startIn(calls.part)) {}

void ErrnoSystem::prepareStandardStreams() {
    // The console is written unchecked: a write that the system would answer
    // with a signal fails as a write instead.
    errno_part::turnWriteSignalsIntoFailures(calls_->part);
    // A closed standard input or output shows in its terminal test, which
    // the console asks of both anyway.  Then open() fills the free standard
    // descriptors: while the placeholder lands on a standard one, that one
    // was free and keeps it; the first that lands above them shows that all
    // three are taken, and is closed again.  Nothing else is asked of a
    // descriptor, so a stream that is open is never replaced.  A standard
    // error stream closed alone is left free: admit() keeps files off it.
    isTerminal(Stream::input);
    isTerminal(Stream::output);
    if (terminal_[STDIN_FILENO] != Answer::closed && terminal_[STDOUT_FILENO] != Answer::closed) return;
    for (;;) {
        const int placeholder =
            openRetrying(errno_part::placeholderName, errno_part::placeholderFlags, 0);
        if (placeholder < 0) return;  // files are then kept off the standard descriptors by admit()
        if (placeholder > STDERR_FILENO) {
            calls_->close(placeholder);
            return;
        }
    }
}

// Asked of the system once a stream: the standard input's answer serves
// every read.  A stream that is not a terminal may not be open at all.
bool ErrnoSystem::isTerminal(Stream stream) {
    const int fd = descriptorOf(stream);
    Answer& known = terminal_[fd];
    if (known == Answer::unknown) {
        errno = 0;
        if (calls_->isatty(fd) == 1) known = Answer::yes;
        else known = errno == EBADF ? Answer::closed : Answer::no;
    }
    return known == Answer::yes;
}

// Waits until `fd` can give (POLLIN) or take (POLLOUT) bytes, or has come to
// its end or to an error, which the next call then reports.  False when the
// descriptor cannot be waited for.
bool ErrnoSystem::waitFor(int fd, short events) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = calls_->poll(&entry, 1, -1);
        if (ready > 0) return true;
        if (ready < 0 && errno == EINTR) continue;
        return errno_part::waitWithoutPoll(calls_->part);
    }
}

bool ErrnoSystem::openForReading(int fd) {
    const int flags = calls_->fcntl(fd, F_GETFL, 0);
    return flags != -1 && (flags & O_ACCMODE) != O_WRONLY;
}

// One read of a stream that has no positions (standard input, terminal,
// pipe, FIFO).  A non-blocking stream with nothing yet answers EAGAIN: that
// is neither the end of the data nor a failure, and the stream is waited for.
ssize_t ErrnoSystem::readWaiting(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = calls_->read(fd, buffer, size);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        if (wouldBlock(errno) && waitFor(fd, POLLIN)) continue;
        return -1;
    }
}

std::size_t ErrnoSystem::readInput(char* buffer, std::size_t size, Failure& failure) {
    failure = Failure::none;
    if (!isTerminal(Stream::input)) {
        const ssize_t got = readWaiting(STDIN_FILENO, buffer, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        failure = Failure::readFailed;
        return 0;
    }
    if (line_.taken()) {
        // One byte spare for the CR before the LF.
        const ssize_t got = readWaiting(STDIN_FILENO, line_.space(), line_.capacity - 1);
        if (got < 0) {
            failure = Failure::readFailed;
            return 0;
        }
        // The terminal ends a line with LF alone; the console's line is CR LF.
        const std::size_t length = line_.endWithCrLf(static_cast<std::size_t>(got));
        line_.hold(length);
        if (length == 0) return 0;
    }
    return line_.take(buffer, size);
}

Failure ErrnoSystem::writeStream(Stream stream, const char* bytes, std::size_t count) {
    const int fd = descriptorOf(stream);
    while (count > 0) {
        const ssize_t done = calls_->write(fd, bytes, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            // A non-blocking stream shared with another process: wait until it takes more.
            if (wouldBlock(errno) && waitFor(fd, POLLOUT)) continue;
            return writeFailure(errno);  // the rest of the record is given up
        }
        if (done == 0) return Failure::ioError;  // no progress is given up like a failed write
        bytes += done;
        count -= static_cast<std::size_t>(done);
    }
    return Failure::none;
}

int ErrnoSystem::openRetrying(const char* name, int flags, mode_t mode) {
    for (;;) {
        const int fd = calls_->open(name, flags, mode);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

bool ErrnoSystem::isStreamFile(const char* name) {
    struct stat info {};
    return calls_->stat(name, &info) == 0 && errno_part::isStreamFile(info.st_mode);
}

// A FIFO has a reading end and a writing end.  Holding both would make the
// program its own partner: a reader that never sees the end of the data, a
// writer whose bytes nobody takes.  So one end is opened, without waiting
// for a partner: for read-write access the writing end when a reader is
// there, else the reading end, whose reads wait for a writer and end when it
// has gone.  A report on a FIFO that nobody reads is thereby read-only, and
// its first output statement fails as on any read-only file.
int ErrnoSystem::openStreamEnd(const char* name, Access access) {
    constexpr int common = O_NONBLOCK | O_CLOEXEC;
    int fd = -1;
    if (access != Access::readOnly) {
        fd = openRetrying(name, O_WRONLY | common, 0);
        if (fd < 0 && (access == Access::writeOnly || errno != ENXIO)) return -1;
    }
    if (fd < 0) fd = openRetrying(name, O_RDONLY | common, 0);
    // Opened: from now on reads and writes wait as on any pipe (where the
    // host keeps the stream non-blocking, they wait in waitFor).
    if (fd >= 0) calls_->fcntl(fd, F_SETFL, calls_->fcntl(fd, F_GETFL, 0) & ~O_NONBLOCK);
    return fd;
}

int ErrnoSystem::openByName(const char* name, Access access) {
    return isStreamFile(name) ? openStreamEnd(name, access)
                              : openRetrying(name, openFlags(access) | O_CLOEXEC, 0);
}

// Takes an opened descriptor as the handle.  A directory opens for reading
// only (for writing the opening fails with EISDIR), so only a read-only
// opening asks for the kind of file; as a unit a directory would be
// useless, so it is refused like a file without access.  A descriptor of a standard stream (only possible when one was
// closed and could not be given its placeholder) is moved above them, so
// that console output never reaches a file; where descriptors cannot be
// moved it is kept as the placeholder, and false asks the opening to open
// the file again.
bool ErrnoSystem::admit(int fd, Access access, FileHandle& handle, Failure& failure) {
    failure = Failure::none;
    struct stat info {};
    if (access == Access::readOnly && calls_->fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        calls_->close(fd);
        failure = Failure::accessDenied;
        return true;
    }
    if (fd <= STDERR_FILENO) {
        if (errno_part::moveCommand < 0) return false;
        const int moved = calls_->fcntl(fd, errno_part::moveCommand, STDERR_FILENO + 1);
        const int error = errno;
        calls_->close(fd);
        if (moved < 0) {
            // F_DUPFD refuses a lowest number at or past the descriptor limit with EINVAL.
            failure = error == EINVAL ? Failure::tooManyOpen : openFailure(error);
            return true;
        }
        fd = moved;
    }
    handle.value = fd;
    return true;
}

Failure ErrnoSystem::openExisting(const char* name, Access access, FileHandle& handle) {
    if (strayName(name)) return openFailure(startFailure_);
    for (;;) {
        const int fd = openByName(name, access);
        if (fd < 0) return openFailure(errno);
        Failure failure = Failure::none;
        if (admit(fd, access, handle, failure)) return failure;
    }
}

Failure ErrnoSystem::createNew(const char* name, Access access, FileHandle& handle) {
    if (strayName(name)) return openFailure(startFailure_);
    const int fd = openRetrying(name, openFlags(access) | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return openFailure(errno);
    Failure failure = Failure::none;
    if (!admit(fd, access, handle, failure)) failure = openExisting(name, access, handle);
    if (failure != Failure::none) calls_->unlink(name);  // made just now, and not to be kept
    return failure;
}

Failure ErrnoSystem::readAt(FileHandle handle, std::uint64_t position, char* buffer,
                            std::size_t size, std::size_t& count) {
    count = 0;
    const int fd = descriptor(handle);
    for (;;) {
        ssize_t got = calls_->pread(fd, buffer, size, static_cast<off_t>(position));
        // A device or a FIFO cannot be read at a position.  It is waited for
        // first: the reading end of a FIFO reads as at its end until a writer
        // has come, and waits until then only in poll.
        if (got < 0 && errno_part::withoutPositions(errno)) {
            // The writing end of a FIFO (taken when another process reads
            // it) never gives a byte: waiting for one would never end.
            if (!openForReading(fd)) return Failure::readFailed;
            got = waitFor(fd, POLLIN) ? readWaiting(fd, buffer, size) : -1;
        }
        if (got >= 0) {
            count = static_cast<std::size_t>(got);
            return Failure::none;
        }
        if (errno != EINTR) return Failure::readFailed;
    }
}

Failure ErrnoSystem::writeAt(FileHandle handle, std::uint64_t position, const char* bytes,
                             std::size_t count) {
    const int fd = descriptor(handle);
    while (count > 0) {
        ssize_t done = calls_->pwrite(fd, bytes, count, static_cast<off_t>(position));
        if (done < 0 && errno_part::withoutPositions(errno)) done = calls_->write(fd, bytes, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            if (errno_part::writesMayStayNonBlocking && wouldBlock(errno)) {
                waitFor(fd, POLLOUT);
                continue;
            }
            return writeFailure(errno);
        }
        // A write that takes nothing would be retried for ever: it is a failed write.
        if (done == 0) return Failure::ioError;
        bytes += done;
        position += static_cast<std::uint64_t>(done);
        count -= static_cast<std::size_t>(done);
    }
    return Failure::none;
}

// The cut is tried first: only when it is refused is the kind of file asked.
Failure ErrnoSystem::cutAt(FileHandle handle, std::uint64_t position) {
    const int fd = descriptor(handle);
    for (;;) {
        if (calls_->ftruncate(fd, static_cast<off_t>(position)) == 0) return Failure::none;
        if (errno != EINTR) break;
    }
    const int error = errno;
    struct stat info {};
    if (calls_->fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
        // A file without a length is left alone, but one that cannot be
        // written at all (the reading end of a FIFO) is refused here, as a
        // read-only regular file is by the cut.
        const int flags = calls_->fcntl(fd, F_GETFL, 0);
        if (flags != -1 && (flags & O_ACCMODE) == O_RDONLY) return Failure::accessDenied;
        return Failure::none;
    }
    return writeFailure(error == EINVAL ? EBADF : error);  // EINVAL: a handle not open for writing
}

Failure ErrnoSystem::close(FileHandle handle) {
    if (handle.value < 0) return Failure::none;
    // Not retried on EINTR: on Linux the descriptor is released either way.
    if (calls_->close(descriptor(handle)) == 0 || errno == EINTR) return Failure::none;
    return writeFailure(errno);
}

Failure ErrnoSystem::remove(const char* name) {
    if (strayName(name)) return openFailure(startFailure_);
    return calls_->unlink(name) == 0 ? Failure::none : openFailure(errno);
}

Failure ErrnoSystem::rename(const char* from, const char* to) {
    return calls_->rename(from, to) == 0 ? Failure::none : openFailure(errno);
}

Failure ErrnoSystem::describe(const char* name, FileKind& kind, FileIdentity& identity) {
    struct stat info {};
    if (calls_->stat(name, &info) != 0) return openFailure(errno);
    kind = S_ISREG(info.st_mode) ? FileKind::regular : S_ISDIR(info.st_mode) ? FileKind::directory : FileKind::other;
    identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return Failure::none;
}

bool ErrnoSystem::identity(FileHandle handle, FileIdentity& identity) {
    struct stat info {};
    if (calls_->fstat(descriptor(handle), &info) != 0) return false;
    identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return true;
}

bool ErrnoSystem::standardInputIdentity(FileIdentity& identity) {
    struct stat info {};
    if (calls_->fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return true;
}

// The floating-point control is the member's own: the traps by SIGFPE on
// POSIX, nothing at all under WASI (the part says how).
bool ErrnoSystem::canTrapFloatingPoint() { return errno_part::canTrapFloatingPoint(); }

bool ErrnoSystem::armFloatingPointTraps(TrapHandler handler) {
    return errno_part::armFloatingPointTraps(calls_->part, calls_->exit, handler);
}

bool ErrnoSystem::clearFloatingPointFlags() { return errno_part::clearFloatingPointFlags(); }

bool ErrnoSystem::raisedFloatingPointException(FloatingPointException& exception) {
    return errno_part::raisedFloatingPointException(exception);
}

// The C library runs its exit routines when the program returns from main
// or calls exit (under WASI the process exit comes after them).
bool ErrnoSystem::atOrderlyExit(ExitRoutine routine) { return calls_->atexit(routine) == 0; }

void ErrnoSystem::endProcess(int status) { calls_->exit(status); }

}  // namespace platform
