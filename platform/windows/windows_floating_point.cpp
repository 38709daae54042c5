// The floating-point control of the Windows platform: the traps are the two
// x86 control words, and a trapped exception reaches the run through a
// vectored exception handler.
#include "platform/windows/windows_system.h"

#include "platform/floating_point_flags.h"
#include "platform/trap_route.h"
#include "platform/windows/windows_api.h"
#include "platform/x86/x86_floating_point.h"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

constexpr DWORD floatMultipleFaults = 0xC00002B4;  // STATUS_FLOAT_MULTIPLE_FAULTS
constexpr DWORD floatMultipleTraps = 0xC00002B5;   // STATUS_FLOAT_MULTIPLE_TRAPS

// The MXCSR as it was when the exception was raised: a field of the context
// on x86-64; on i386 it is in the context's FXSAVE image, at byte 24.
std::uint32_t savedMxcsr(const CONTEXT& context) {
#if defined(_WIN64)
    return context.MxCsr;
#else
    std::uint32_t mxcsr = 0;
    std::memcpy(&mxcsr, context.ExtendedRegisters + 24, sizeof mxcsr);
    return mxcsr;
#endif
}

// Which of the armed exceptions a structured exception is; false for any
// other exception, which is left to the system.
bool armedException(const EXCEPTION_POINTERS& info, FloatingPointException& exception) {
    switch (info.ExceptionRecord->ExceptionCode) {
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_STACK_CHECK: exception = FloatingPointException::invalid; return true;
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:  // the quotient of an integer division does not fit
        exception = FloatingPointException::divideByZero;
        return true;
    case EXCEPTION_FLT_OVERFLOW: exception = FloatingPointException::overflow; return true;
    case floatMultipleFaults:
    case floatMultipleTraps:
        exception = x86::trappedBySavedMxcsr(savedMxcsr(*info.ContextRecord));
        return true;
    default: return false;
    }
}

// Runs in the thread that did the arithmetic, on its own stack.  The
// handler reports and ends the process; it never returns.
LONG CALLBACK onException(EXCEPTION_POINTERS* info) {
    FloatingPointException exception = FloatingPointException::invalid;
    if (!armedException(*info, exception)) return EXCEPTION_CONTINUE_SEARCH;
    // The end of the run computes nothing that could trap again.
    x86::loadControlWords(x86::allMaskedWords);
    reportTrap(exception);
    ::ExitProcess(1);
}

}  // namespace

// Every x86 processor that Windows runs on traps.
bool WindowsSystem::canTrapFloatingPoint() { return true; }

bool WindowsSystem::armFloatingPointTraps(TrapHandler handler) {
    installedTrapHandler = handler;
    // First in the chain: the trap is reported before any frame's handler
    // sees it, and the system never shows its own report of the crash.
    if (::AddVectoredExceptionHandler(1, onException) == nullptr) return false;
    x86::loadControlWords(x86::armedWords);
    return true;
}

bool WindowsSystem::clearFloatingPointFlags() { return clearedFlagsWork(); }

bool WindowsSystem::raisedFloatingPointException(FloatingPointException& exception) {
    return raisedFlag(exception);
}

}  // namespace platform
