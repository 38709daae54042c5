// The exception flags that tell, where the processor cannot trap, what the
// traps would have caught: read and probed alike by every platform.
#pragma once

#include <cfenv>

#include "platform/system.h"

namespace platform {

// The exceptions the run reports.
inline constexpr int reportedExceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// The reported exception whose flag is raised, if any: invalid before
// division by zero before overflow, the order in which they would trap.
inline bool raisedFlag(FloatingPointException& exception) {
    const int raised = std::fetestexcept(reportedExceptions);
    if (raised == 0) return false;
    if (raised & FE_INVALID) exception = FloatingPointException::invalid;
    else if (raised & FE_DIVBYZERO) exception = FloatingPointException::divideByZero;
    else exception = FloatingPointException::overflow;
    return true;
}

// Every flag cleared, rounding to nearest, and whether the processor raises
// the flags at all: an overflow made on purpose, its flag read, and every
// flag cleared again.
inline bool clearedFlagsWork() {
    if (std::fesetround(FE_TONEAREST) != 0) return false;
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double huge = 1e308;
    volatile double product = huge * 10.0;
    static_cast<void>(product);
    const bool raised = std::fetestexcept(FE_OVERFLOW) != 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    return raised;
}

}  // namespace platform
