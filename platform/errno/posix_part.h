// What the POSIX member of the errno family does its own way (ErrnoSystem
// holds everything the members share): the signals that a failed write
// would raise are blocked, a free standard stream is filled with the null
// device, a descriptor on a standard stream's number is moved above them,
// and a stream that poll cannot wait for is given up.
#pragma once

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

// The calls only POSIX makes: the signal mask (a failed write's signals)
// and a signal's action (the floating-point trap's).
struct PartCalls {
    int (*sigprocmask)(int how, const sigset_t* set, sigset_t* old);
    int (*sigaction)(int signal, const struct sigaction* action, struct sigaction* old);
};

inline constexpr PartCalls partSystemCalls = {
    [](int how, const sigset_t* set, sigset_t* old) { return ::sigprocmask(how, set, old); },
    [](int signal, const struct sigaction* action, struct sigaction* old) {
        return ::sigaction(signal, action, old);
    },
};

namespace errno_part {

// The program works in the current directory it was started in.
inline void startIn(const PartCalls&) {}

// A pipe whose reader has gone makes a write fail (EPIPE) instead of ending
// the process; a file-size limit makes it fail with EFBIG.  Both signals
// are blocked, in one call: the write fails as when they are ignored, and a
// signal left pending goes with the process.
inline void turnWriteSignalsIntoFailures(const PartCalls& calls) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    sigaddset(&signals, SIGXFSZ);
    calls.sigprocmask(SIG_BLOCK, &signals, nullptr);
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
