#include "platform/wasi/wasi_system.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errno_failures.h"

namespace platform {
namespace {

using errno_failures::descriptorOf;
using errno_failures::openFailure;
using errno_failures::openFlags;
using errno_failures::wouldBlock;

Failure writeFailure(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return Failure::noSpace;
    case EFBIG: return Failure::fileTooLarge;
    case EPIPE: return Failure::readerGone;
    case EIO: return Failure::ioError;
    default: return Failure::accessDenied;  // EBADF, ENOTCAPABLE on a read-only handle, EACCES, ...
    }
}

// A stream without positions: its reads and writes take no offset.
bool withoutPositions(int error) { return error == ESPIPE || error == ENOTCAPABLE; }

int descriptor(FileHandle handle) { return static_cast<int>(handle.value); }

// A file that is a stream between processes: the host's FIFO, which WASI
// shows as a socket.
bool isStreamFile(const char* name) {
    struct stat info {};
    return ::stat(name, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

bool openForReading(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) != O_WRONLY;
}

// Waits until `fd` can give (POLLIN) or take (POLLOUT) bytes, or has come to
// its end.  Where the host cannot wait for a descriptor, a millisecond's
// sleep stands in, and the caller tries again.
void waitFor(int fd, short events) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, -1);
        if (ready > 0) return;
        if (ready < 0 && errno == EINTR) continue;
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
        return;
    }
}

// One read of a stream that has no positions, waiting while a non-blocking
// one has nothing yet.
ssize_t readWaiting(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        if (!wouldBlock(errno)) return -1;
        waitFor(fd, POLLIN);
    }
}

}  // namespace

WasiSystem::WasiSystem() {
    const char* startedIn = std::getenv("PWD");
    if (startedIn != nullptr && startedIn[0] == '/') ::chdir(startedIn);
}

// WASI has no signals: a write to a pipe without reader, or past a
// file-size limit, already fails as a write.  A standard stream the host
// did not give (Node.js itself puts the null device on a closed one) is
// taken by a placeholder, the current directory opened for nothing, so that
// no file opened later takes its number; writes to it fail unseen, and a
// read of it fails.
void WasiSystem::prepareStandardStreams() {
    for (;;) {
        const int placeholder = ::open(".", O_RDONLY | O_DIRECTORY);
        if (placeholder < 0) return;  // files are then kept off the standard numbers by admit()
        if (placeholder > STDERR_FILENO) {
            ::close(placeholder);
            return;
        }
    }
}

// The WASI C library's answer: a character device without the rights to
// seek or to tell (Node.js gives the null device those rights).
bool WasiSystem::isTerminal(Stream stream) { return ::isatty(descriptorOf(stream)) == 1; }

std::size_t WasiSystem::readInput(char* buffer, std::size_t size, Failure& failure) {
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

void WasiSystem::writeStream(Stream stream, const char* bytes, std::size_t count) {
    const int fd = descriptorOf(stream);
    while (count > 0) {
        const ssize_t done = ::write(fd, bytes, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            if (wouldBlock(errno)) {
                waitFor(fd, POLLOUT);
                continue;
            }
            return;  // unchecked: the rest of the record is given up
        }
        if (done == 0) return;
        bytes += done;
        count -= static_cast<std::size_t>(done);
    }
}

// A FIFO is opened at one end only, as on POSIX: holding both would make the
// program its own partner.  For read-write access the writing end when a
// reader is there, else the reading end.  Neither opening waits.
int WasiSystem::openStreamEnd(const char* name, Access access) {
    int fd = -1;
    if (access != Access::readOnly) {
        fd = ::open(name, O_WRONLY | O_NONBLOCK);
        if (fd < 0 && (access == Access::writeOnly || errno != ENXIO)) return -1;
    }
    if (fd < 0) fd = ::open(name, O_RDONLY | O_NONBLOCK);
    // Opened: from now on reads and writes wait as on any pipe, where the
    // host lets the flag go; where it does not, they wait in waitFor.
    if (fd >= 0) ::fcntl(fd, F_SETFL, 0);
    return fd;
}

// A directory opens for reading; as a unit it would be useless, so it is
// refused like a file without access.  A standard stream's number (only
// possible when the placeholder could not be opened) is never a file's, and
// is refused here: WASI cannot move a descriptor, so the opening keeps that
// descriptor as the placeholder and opens the file once more, above it.
Failure WasiSystem::admit(int fd, FileHandle& handle) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return Failure::accessDenied;
    }
    if (fd <= STDERR_FILENO) return Failure::tooManyOpen;
    handle.value = fd;
    return Failure::none;
}

Failure WasiSystem::openExisting(const char* name, Access access, FileHandle& handle) {
    for (;;) {
        const int fd = isStreamFile(name) ? openStreamEnd(name, access) : ::open(name, openFlags(access));
        if (fd < 0) return openFailure(errno);
        const Failure failure = admit(fd, handle);
        // On a standard stream's number: kept there as its placeholder, and opened again.
        if (failure != Failure::tooManyOpen || fd > STDERR_FILENO) return failure;
    }
}

Failure WasiSystem::createNew(const char* name, Access access, FileHandle& handle) {
    const int fd = ::open(name, openFlags(access) | O_CREAT | O_EXCL);
    if (fd < 0) return openFailure(errno);
    Failure failure = admit(fd, handle);
    if (failure == Failure::tooManyOpen) failure = openExisting(name, access, handle);
    if (failure != Failure::none) ::unlink(name);  // made just now, and not to be kept
    return failure;
}

Failure WasiSystem::readAt(FileHandle handle, std::uint64_t position, char* buffer,
                           std::size_t size, std::size_t& count) {
    count = 0;
    const int fd = descriptor(handle);
    for (;;) {
        ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(position));
        if (got < 0 && withoutPositions(errno)) {
            // The writing end of a FIFO never gives a byte: waiting for one would never end.
            if (!openForReading(fd)) return Failure::readFailed;
            waitFor(fd, POLLIN);
            got = readWaiting(fd, buffer, size);
        }
        if (got >= 0) {
            count = static_cast<std::size_t>(got);
            return Failure::none;
        }
        if (errno != EINTR) return Failure::readFailed;
    }
}

Failure WasiSystem::writeAt(FileHandle handle, std::uint64_t position, const char* bytes,
                            std::size_t count) {
    const int fd = descriptor(handle);
    while (count > 0) {
        ssize_t done = ::pwrite(fd, bytes, count, static_cast<off_t>(position));
        if (done < 0 && withoutPositions(errno)) done = ::write(fd, bytes, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            if (wouldBlock(errno)) {
                waitFor(fd, POLLOUT);
                continue;
            }
            return writeFailure(errno);
        }
        if (done == 0) return Failure::ioError;
        bytes += done;
        position += static_cast<std::uint64_t>(done);
        count -= static_cast<std::size_t>(done);
    }
    return Failure::none;
}

Failure WasiSystem::cutAt(FileHandle handle, std::uint64_t position) {
    const int fd = descriptor(handle);
    struct stat info {};
    if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
        // A file without a length is left alone, but one that cannot be
        // written at all (the reading end of a FIFO) is refused here.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags != -1 && (flags & O_ACCMODE) == O_RDONLY) return Failure::accessDenied;
        return Failure::none;
    }
    for (;;) {
        if (::ftruncate(fd, static_cast<off_t>(position)) == 0) return Failure::none;
        if (errno != EINTR) break;
    }
    return writeFailure(errno == EINVAL ? EBADF : errno);
}

Failure WasiSystem::close(FileHandle handle) {
    if (handle.value < 0) return Failure::none;
    if (::close(descriptor(handle)) == 0 || errno == EINTR) return Failure::none;
    return writeFailure(errno);
}

Failure WasiSystem::remove(const char* name) {
    return ::unlink(name) == 0 ? Failure::none : openFailure(errno);
}

bool WasiSystem::identity(FileHandle handle, FileIdentity& identity) {
    struct stat info {};
    if (::fstat(descriptor(handle), &info) != 0) return false;
    identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return true;
}

// The C library runs its exit routines when the program returns from main
// or calls exit: WASI's process exit comes after them.
bool WasiSystem::atOrderlyExit(ExitRoutine routine) { return std::atexit(routine) == 0; }

void WasiSystem::endProcess(int status) { _exit(status); }

}  // namespace platform
