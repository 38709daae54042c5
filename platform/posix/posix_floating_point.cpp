// The floating-point control of the POSIX platform: the traps are armed
// through the C library's environment and reported by SIGFPE.  Where the processor cannot trap, nothing is armed and the flags are read.
#include "platform/errno/errno_system.h"

#include "platform/floating_point_flags.h"
#include "platform/trap_route.h"

#include <cfenv>
#include <csignal>
#include <unistd.h>

namespace platform {
namespace {

void onSignal(int, siginfo_t* info, void*) {
    FloatingPointException exception = FloatingPointException::invalid;
    switch (info->si_code) {
    case FPE_FLTDIV:
    case FPE_INTDIV: exception = FloatingPointException::divideByZero; break;
    case FPE_FLTOVF: exception = FloatingPointException::overflow; break;
    default: break;
    }
    reportTrap(exception);
    _exit(1);
}

}  // namespace

// A processor that cannot trap (most 64-bit ARM ones) refuses the enabling:
// the C library reads the control back and finds the bits not taken.
bool ErrnoSystem::canTrapFloatingPoint() {
    std::fenv_t before{};
    if (std::fegetenv(&before) != 0) return false;
    const bool enabled = feenableexcept(reportedExceptions) != -1;
    std::fesetenv(&before);
    return enabled;
}

bool ErrnoSystem::armFloatingPointTraps(TrapHandler handler) {
    installedTrapHandler = handler;
    struct sigaction action {};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (calls_->part.sigaction(SIGFPE, &action, nullptr) != 0) return false;
    if (std::fesetround(FE_TONEAREST) != 0) return false;
    std::feclearexcept(FE_ALL_EXCEPT);
    return feenableexcept(reportedExceptions) != -1;
}

// Where the processor cannot trap, nothing is armed: the flags tell instead.
bool ErrnoSystem::clearFloatingPointFlags() { return clearedFlagsWork(); }

bool ErrnoSystem::raisedFloatingPointException(FloatingPointException& exception) {
    return raisedFlag(exception);
}

}  // namespace platform
