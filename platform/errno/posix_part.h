// What the POSIX member of the errno family does its own way (ErrnoSystem
// holds everything the members share): the signals that a failed write
// would raise are blocked, a free standard stream is filled with the null
// device, a descriptor on a standard stream's number is moved above them,
// a stream that poll cannot wait for is given up, and the floating-point
// traps are armed through the C library's environment and reported by
// SIGFPE.
#pragma once

#include <cerrno>
#include <cfenv>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/floating_point_flags.h"
#include "platform/system.h"
#include "platform/trap_route.h"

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

// The program works in the current directory it was started in: there is
// nothing to move to, and nothing fails (0).
inline int startIn(const PartCalls&) { return 0; }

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

// --- Floating point ---------------------------------------------------------
// How the trap's handler ends the process should the run's handler return:
// the table's own exit, kept at arming (a signal handler is given nothing).
inline void (*exitAfterTrap)(int status) = nullptr;

inline void onTrapSignal(int, siginfo_t* info, void*) {
    FloatingPointException exception = FloatingPointException::invalid;
    switch (info->si_code) {
    case FPE_FLTDIV:
    case FPE_INTDIV: exception = FloatingPointException::divideByZero; break;
    case FPE_FLTOVF: exception = FloatingPointException::overflow; break;
    default: break;
    }
    reportTrap(exception);
    exitAfterTrap(1);
}

// A processor that cannot trap (most 64-bit ARM ones) refuses the enabling:
// the C library reads the control back and finds the bits not taken.
inline bool canTrapFloatingPoint() {
    std::fenv_t before{};
    if (std::fegetenv(&before) != 0) return false;
    const bool enabled = feenableexcept(reportedExceptions) != -1;
    std::fesetenv(&before);
    return enabled;
}

inline bool armFloatingPointTraps(const PartCalls& calls, void (*exit)(int), TrapHandler handler) {
    installedTrapHandler = handler;
    exitAfterTrap = exit;
    struct sigaction action {};
    action.sa_sigaction = onTrapSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (calls.sigaction(SIGFPE, &action, nullptr) != 0) return false;
    if (std::fesetround(FE_TONEAREST) != 0) return false;
    std::feclearexcept(FE_ALL_EXCEPT);
    return feenableexcept(reportedExceptions) != -1;
}

// Where the processor cannot trap, nothing is armed: the flags tell instead.
inline bool clearFloatingPointFlags() { return clearedFlagsWork(); }

inline bool raisedFloatingPointException(FloatingPointException& exception) {
    return raisedFlag(exception);
}

}  // namespace errno_part
}  // namespace platform
