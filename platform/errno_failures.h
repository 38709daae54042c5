// What the POSIX and the WASI sides share, both standing on a C library
// with POSIX's descriptors and error numbers: the descriptor of a standard
// stream, the open flags of an access mode, what an opening's error number
// is to the layer, and whether an error asks to wait for the stream.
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

inline bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace platform::errno_failures
