// Holding the floating-point traps around library routines that may raise
// overflow or invalid internally (strtod and its kin).  While a TrapsHeld
// lives, no floating-point exception traps; when it ends, every flag raised in
// the meantime is dropped and the environment before it, armed traps
// included, is back.  Nothing is re-raised: where the processor cannot trap
// and the run tests the flags instead, the routines' flags stay out of them.
// Also the test of those flags that the platforms share.
#pragma once

#include <cfenv>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cstdint>
#endif

#include "platform/system.h"

namespace platform {

// The exception flags that the run reports where the processor cannot trap.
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

// Whether the processor raises the flags at all: an overflow made on purpose,
// its flag read and every flag cleared again.
inline bool flagsWork() {
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double huge = 1e308;
    volatile double product = huge * 10.0;
    static_cast<void>(product);
    const bool raised = std::fetestexcept(FE_OVERFLOW) != 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    return raised;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// On x86-64 only the two control words matter, and saving them is far
// cheaper than the whole environment: the reader holds the traps once per
// number on its slow path.  All six exceptions are masked in both units;
// at the end the x87 flags are cleared (an unmasked pending flag would trap
// at the next x87 instruction) and both words are put back as they were,
// the SSE flags with them.
class TrapsHeld {
public:
    TrapsHeld() noexcept {
        asm volatile("fnstcw %0" : "=m"(x87Control_));
        asm volatile("stmxcsr %0" : "=m"(sseControl_));
        const std::uint16_t x87Masked = static_cast<std::uint16_t>(x87Control_ | allMasks);
        const std::uint32_t sseMasked = sseControl_ | (std::uint32_t{allMasks} << sseMaskShift);
        asm volatile("fldcw %0" : : "m"(x87Masked));
        asm volatile("ldmxcsr %0" : : "m"(sseMasked));
    }
    ~TrapsHeld() {
        asm volatile("fnclex");
        asm volatile("fldcw %0" : : "m"(x87Control_));
        asm volatile("ldmxcsr %0" : : "m"(sseControl_));
    }
    TrapsHeld(const TrapsHeld&) = delete;
    TrapsHeld& operator=(const TrapsHeld&) = delete;

private:
    static constexpr std::uint16_t allMasks = 0x3F;  // invalid, denormal, zero divide, overflow, underflow, precision
    static constexpr int sseMaskShift = 7;
    std::uint16_t x87Control_ = 0;
    std::uint32_t sseControl_ = 0;
};

#else

class TrapsHeld {
public:
    TrapsHeld() noexcept { std::feholdexcept(&saved_); }
    ~TrapsHeld() { std::fesetenv(&saved_); }
    TrapsHeld(const TrapsHeld&) = delete;
    TrapsHeld& operator=(const TrapsHeld&) = delete;

private:
    std::fenv_t saved_{};
};

#endif

}  // namespace platform
