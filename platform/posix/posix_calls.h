// The system calls that PosixSystem makes where the system may interrupt,
// refuse or stall them, gathered in one table so that a test can stand in
// for any of them.  The program itself always uses systemCalls().
#pragma once

#include <cstddef>
#include <poll.h>
#include <sys/types.h>

namespace platform {

struct PosixCalls {
    int (*open)(const char* name, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, std::size_t size);
    ssize_t (*write)(int fd, const void* bytes, std::size_t count);
    ssize_t (*pread)(int fd, void* buffer, std::size_t size, off_t position);
    ssize_t (*pwrite)(int fd, const void* bytes, std::size_t count, off_t position);
    int (*ftruncate)(int fd, off_t length);
    int (*close)(int fd);
    int (*poll)(pollfd* entries, nfds_t count, int timeout);
    // fcntl with an int argument or none (F_GETFD, F_GETFL, F_SETFL, F_DUPFD_CLOEXEC).
    int (*fcntl)(int fd, int command, int argument);
};

// The operating system's own calls.
const PosixCalls& systemCalls();

}  // namespace platform
