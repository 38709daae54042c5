// Every system call that ErrnoSystem makes, gathered in one table so that a
// test can stand in for any of them: the calls the members of the family
// share, then the member's own (PartCalls, in its part).  The program
// itself always uses systemCalls().
#pragma once

#include <cstddef>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "platform/errno/native_part.h"

namespace platform {

struct ErrnoCalls {
    int (*open)(const char* name, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, std::size_t size);
    ssize_t (*write)(int fd, const void* bytes, std::size_t count);
    ssize_t (*pread)(int fd, void* buffer, std::size_t size, off_t position);
    ssize_t (*pwrite)(int fd, const void* bytes, std::size_t count, off_t position);
    int (*ftruncate)(int fd, off_t length);
    int (*close)(int fd);
    int (*poll)(pollfd* entries, nfds_t count, int timeout);
    // fcntl with an int argument or none (F_GETFL, F_SETFL, F_DUPFD_CLOEXEC).
    int (*fcntl)(int fd, int command, int argument);
    int (*stat)(const char* name, struct stat* info);
    int (*fstat)(int fd, struct stat* info);
    int (*isatty)(int fd);
    int (*unlink)(const char* name);
    int (*rename)(const char* from, const char* to);
    int (*atexit)(void (*routine)());
    void (*exit)(int status);  // ends the process at once, without the exit routines
    PartCalls part;
};

// The operating system's own calls.
const ErrnoCalls& systemCalls();

}  // namespace platform
