/*
 * Carries out stream, file and process operations with direct POSIX calls and turns errno into the
 * layer's Failure values. prepareStandardStreams has to run before a file is opened, or that file
 * could take a closed standard stream's descriptor and receive console traffic. Files are read and
 * written at explicit positions, falling back to sequential calls where a device has none.
 * Terminal input passes through a line buffer kept between calls. A floating-point trap travels
 * from the signal handler through a file-wide pointer to the run's handler, and the process then
 * ends.
 */
#include "platform/posix/posix_system.h"

#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

int descriptorOf(Stream stream) {
    switch (stream) {
    case Stream::input: return STDIN_FILENO;
    case Stream::output: return STDOUT_FILENO;
    case Stream::error: return STDERR_FILENO;
    }
    // Reached only by a value outside the enumerators.
    return STDERR_FILENO;
}

// Takes the errno of a failed open or unlink. ENOTDIR means that a path component is not a
// directory, so the name cannot exist: with a plain file a, opening a/b gives notFound.
Failure openFailure(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return Failure::notFound;
    case EEXIST: return Failure::exists;
    case EMFILE:
    case ENFILE: return Failure::tooManyOpen;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: return Failure::invalidName;
    default: return Failure::accessDenied;  // EACCES, EPERM, EROFS, EISDIR, ETXTBSY, ...
    }
}

// Shared by writing, cutting and closing. EFBIG arrives as an error because prepareStandardStreams
// ignores SIGXFSZ, whose default action would end the process.
Failure writeFailure(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Failure::noSpace;
    case EAGAIN: return Failure::locked;
    case EIO: return Failure::ioError;
    default: return Failure::accessDenied;  // EBADF on a read-only handle, EACCES, EPERM, ...
    }
}

int descriptor(FileHandle handle) { return static_cast<int>(handle.value); }

int openFlags(Access access) {
    switch (access) {
    case Access::readWrite: return O_RDWR;
    case Access::readOnly: return O_RDONLY;
    case Access::writeOnly: return O_WRONLY;
    }
    return O_RDWR;
}

// A directory opens for reading on POSIX; as a unit it would be useless, so
// it is refused like a file without access.
Failure admitRegularOrDevice(int fd, FileHandle& handle) {
    struct stat info {};
    // On refusal the descriptor is closed here and the handle stays untouched. If fstat itself
    // fails, the descriptor is admitted.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return Failure::accessDenied;
    }
    handle.value = fd;
    return Failure::none;
}

TrapHandler installedTrapHandler = nullptr;  // the signal handler's only way back to the run

// Codes not listed, FPE_FLTINV among them, keep the initial value invalid. The handler must not
// return: the faulting instruction would run again and trap again, hence the _exit even when the
// run's handler comes back.
void onSignal(int, siginfo_t* info, void*) {
    FloatingPointException exception = FloatingPointException::invalid;
    switch (info->si_code) {
    case FPE_FLTDIV:
    case FPE_INTDIV: exception = FloatingPointException::divideByZero; break;
    case FPE_FLTOVF: exception = FloatingPointException::overflow; break;
    default: break;
    }
    if (installedTrapHandler != nullptr) installedTrapHandler(exception);
    _exit(1);
}

}  // namespace

void PosixSystem::prepareStandardStreams() {
    // The console is written unchecked: a pipe whose reader has gone makes
    // the write fail (EPIPE) instead of ending the process.  A file-size
    // limit makes it fail with EFBIG, reported as lack of space.
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    // Ascending order matters: with 0 and 2 closed, the first open fills 0, 1 is skipped, and the
    // next open gets 2.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() takes the lowest free descriptor, which is this one.
        ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
}

bool PosixSystem::isTerminal(Stream stream) { return ::isatty(descriptorOf(stream)) == 1; }

// End of input is a return of 0 with failure none; a failed read also returns 0 but sets
// readFailed.
std::size_t PosixSystem::readInput(char* buffer, std::size_t size, Failure& failure) {
    failure = Failure::none;
    if (!isTerminal(Stream::input)) {
        for (;;) {
            ssize_t got = ::read(STDIN_FILENO, buffer, size);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) {
                failure = Failure::readFailed;
                return 0;
            }
        }
    }
    // The terminal is read again only once the previous line has been handed out completely.
    if (lineStart_ == lineEnd_) {
        ssize_t got;
        do {
            // One byte is held back so that the CR inserted below still fits.
            got = ::read(STDIN_FILENO, line_, lineCapacity - 1);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            failure = Failure::readFailed;
            return 0;
        }
        auto length = static_cast<std::size_t>(got);
        // The terminal ends a line with LF alone; the console's line is CR LF.
        if (length > 0 && line_[length - 1] == '\n' && (length < 2 || line_[length - 2] != '\r')) {
            // For "ab" and LF, length is 3: CR overwrites index 2, LF goes to index 3, and length
            // becomes 4.
            line_[length - 1] = '\r';
            line_[length] = '\n';
            ++length;
        }
        lineStart_ = 0;
        lineEnd_ = length;
        if (length == 0) return 0;
    }
    // A line of 4 bytes read with size 3 gives 3 bytes now and the last one on the next call,
    // without touching the terminal.
    std::size_t count = lineEnd_ - lineStart_;
    if (count > size) count = size;
    std::memcpy(buffer, line_ + lineStart_, count);
    lineStart_ += count;
    return count;
}

// Short writes are continued; an error other than an interruption drops the remaining bytes, and
// the caller is not told.
void PosixSystem::writeStream(Stream stream, const char* bytes, std::size_t count) {
    int fd = descriptorOf(stream);
    while (count > 0) {
        ssize_t done = ::write(fd, bytes, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += done;
        count -= static_cast<std::size_t>(done);
    }
}

Failure PosixSystem::openExisting(const char* name, Access access, FileHandle& handle) {
    int fd = ::open(name, openFlags(access) | O_CLOEXEC);
    if (fd < 0) return openFailure(errno);
    return admitRegularOrDevice(fd, handle);
}

Failure PosixSystem::createNew(const char* name, Access access, FileHandle& handle) {
    // O_EXCL makes the existence check and the creation one step, so an existing file is never
    // opened or emptied. The process's umask narrows 0666.
    int fd = ::open(name, openFlags(access) | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return openFailure(errno);
    handle.value = fd;
    return Failure::none;
}

Failure PosixSystem::readAt(FileHandle handle, std::uint64_t position, char* buffer,
                            std::size_t size, std::size_t& count) {
    // A single successful read may deliver less than size; count 0 with Failure::none means end of
    // file when size is not 0.
    count = 0;
    for (;;) {
        ssize_t got = ::pread(descriptor(handle), buffer, size, static_cast<off_t>(position));
        if (got >= 0) {
            count = static_cast<std::size_t>(got);
            return Failure::none;
        }
        // A device such as a terminal cannot be read at a position.
        if (errno == ESPIPE) {
            // If this read is interrupted, the loop starts over with pread, which leads back here.
            got = ::read(descriptor(handle), buffer, size);
            if (got >= 0) {
                count = static_cast<std::size_t>(got);
                return Failure::none;
            }
        }
        if (errno != EINTR) return Failure::readFailed;
    }
}

Failure PosixSystem::writeAt(FileHandle handle, std::uint64_t position, const char* bytes,
                             std::size_t count) {
    // After a failure, the bytes of earlier rounds stay written.
    while (count > 0) {
        ssize_t done = ::pwrite(descriptor(handle), bytes, count, static_cast<off_t>(position));
        if (done < 0 && errno == ESPIPE) done = ::write(descriptor(handle), bytes, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            return writeFailure(errno);
        }
        bytes += done;
        // If 60 of 100 bytes at position 500 are written, the next round writes 40 at 560.
        position += static_cast<std::uint64_t>(done);
        count -= static_cast<std::size_t>(done);
    }
    return Failure::none;
}

Failure PosixSystem::cutAt(FileHandle handle, std::uint64_t position) {
    struct stat info {};
    // Devices and pipes have no length to cut, so they count as done.
    if (::fstat(descriptor(handle), &info) == 0 && !S_ISREG(info.st_mode)) return Failure::none;
    if (::ftruncate(descriptor(handle), static_cast<off_t>(position)) == 0) return Failure::none;
    // EBADF falls to writeFailure's default, accessDenied.
    return writeFailure(errno == EINVAL ? EBADF : errno);  // EINVAL: a handle not open for writing
}

Failure PosixSystem::close(FileHandle handle) {
    // A negative value marks a handle without a descriptor; closing it succeeds.
    if (handle.value < 0) return Failure::none;
    // Not retried on EINTR: on Linux the descriptor is released either way.
    if (::close(descriptor(handle)) == 0 || errno == EINTR) return Failure::none;
    return writeFailure(errno);
}

Failure PosixSystem::remove(const char* name) {
    return ::unlink(name) == 0 ? Failure::none : openFailure(errno);
}

// Device and inode together identify a file, so two names linked to the same file compare equal.
bool PosixSystem::identity(FileHandle handle, FileIdentity& identity) {
    struct stat info {};
    if (::fstat(descriptor(handle), &info) != 0) return false;
    identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return true;
}

bool PosixSystem::armFloatingPointTraps(TrapHandler handler) {
    // Handler and signal action are in place before the traps are enabled, since a trap may follow
    // at once. Old flags are cleared first because a pending one could trap when unmasked.
    installedTrapHandler = handler;
    struct sigaction action {};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (::sigaction(SIGFPE, &action, nullptr) != 0) return false;
    if (std::fesetround(FE_TONEAREST) != 0) return false;
    std::feclearexcept(FE_ALL_EXCEPT);
    return feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != -1;
}

bool PosixSystem::atOrderlyExit(ExitRoutine routine) { return std::atexit(routine) == 0; }

// Skips the routines registered by atOrderlyExit and the flushing of stdio buffers.
void PosixSystem::endProcess(int status) { _exit(status); }

}  // namespace platform
