// What the error numbers of the errno family's C libraries are to the
// layer: the descriptor of a standard stream, the open flags of an access
// mode, what an opening's and a write's error number is, and whether an
// error asks to wait for the stream.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/system.h"

namespace platform::errno_failures {

inline int descriptorOf(Stream stream) {
    switch (stream) {
    case Stream::input: return STDIN_FILENO;
    case Stream::output: return STDOUT_FILENO;
    case Stream::error: return STDERR_FILENO;
    }
    return STDERR_FILENO;
}

inline int openFlags(Access access) {
    switch (access) {
    case Access::readWrite: return O_RDWR;
    case Access::readOnly: return O_RDONLY;
    case Access::writeOnly: return O_WRONLY;
    }
    return O_RDWR;
}

// An opening's (or a removal's) error.  Every cause that is not the access
// itself has its own failure, so that the layer tries no weaker access mode
// for it.
inline Failure openFailure(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return Failure::notFound;
    case EEXIST: return Failure::exists;
    case EMFILE:
    case ENFILE: return Failure::tooManyOpen;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:  // a name the file system cannot hold
    case ELOOP: return Failure::invalidName;
    case ENOSPC:
    case EDQUOT: return Failure::noSpace;  // no block or no inode left for a new file
    case EIO: return Failure::ioError;
    case ENOMEM: return Failure::noMemory;
    // EACCES, EPERM, EROFS, EISDIR, ETXTBSY, ENXIO (a FIFO that nobody reads),
    // and under WASI ENOTCAPABLE (a name outside the directories the program
    // was given, or an operation its descriptor has no right to), ...
    default: return Failure::accessDenied;
    }
}

// A write's (or a cut's, or a close's) error.
inline Failure writeFailure(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return Failure::noSpace;
    case EFBIG: return Failure::fileTooLarge;
    case EPIPE: return Failure::readerGone;
    case EAGAIN: return Failure::locked;  // a region under a mandatory lock
    case EIO: return Failure::ioError;
    // EBADF on a read-only handle, EACCES, EPERM, and under WASI ENOTCAPABLE
    // on a handle without the right to write, ...
    default: return Failure::accessDenied;
    }
}

inline bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace platform::errno_failures
