// What the POSIX member of the errno family does its own way (ErrnoSystem
// holds everything the members share): the signals that a failed write
// would raise are ignored, a free standard stream is filled with the null
// device, a descriptor on a standard stream's number is moved above them,
// and a stream that poll cannot wait for is given up.
#pragma once

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

// The calls only POSIX makes.
struct PartCalls {
    int (*ignoreSignal)(int signal);
};

inline constexpr PartCalls partSystemCalls = {
    [](int signal) { return ::signal(signal, SIG_IGN) == SIG_ERR ? -1 : 0; },
};

namespace errno_part {

// The program works in the current directory it was started in.
inline void startIn(const PartCalls&) {}

// A pipe whose reader has gone makes a write fail (EPIPE) instead of ending
// the process; a file-size limit makes it fail with EFBIG.
inline void turnWriteSignalsIntoFailures(const PartCalls& calls) {
    calls.ignoreSignal(SIGPIPE);
    calls.ignoreSignal(SIGXFSZ);
}

// What a free standard stream is opened on.
inline constexpr const char* placeholderName = "/dev/null";
inline constexpr int placeholderFlags = O_RDWR;

// The fcntl command that moves a descriptor to a number above the standard streams.
inline constexpr int moveCommand = F_DUPFD_CLOEXEC;

// A file that is a stream between processes.
inline bool isStreamFile(mode_t mode) { return S_ISFIFO(mode); }

// A positional read or write refused because the file has no positions (a
// device, a FIFO): it is read or written as a stream.
inline bool withoutPositions(int error) { return error == ESPIPE; }

// A descriptor that poll cannot wait for is not waited for: false.
inline bool waitWithoutPoll(const PartCalls&) { return false; }

// A FIFO is blocking once opened: a write that would block is a locked region.
inline constexpr bool writesMayStayNonBlocking = false;

}  // namespace errno_part
}  // namespace platform
