// Holding the floating-point traps around library routines that may raise
// overflow or invalid internally (strtod and its kin).  While a TrapsHeld
// lives, no floating-point exception traps; when it ends, every flag raised in
// the meantime is dropped and the environment before it, armed traps
// included, is back.  Nothing is re-raised.
#pragma once

#if (defined(__x86_64__) || (defined(__i386__) && defined(__SSE2_MATH__))) && \
    (defined(__GNUC__) || defined(__clang__))
#include <cstdint>
#else
#include <cfenv>
#endif

namespace platform {

#if (defined(__x86_64__) || (defined(__i386__) && defined(__SSE2_MATH__))) && \
    (defined(__GNUC__) || defined(__clang__))

// On x86-64, and on i386 with SSE2 arithmetic, only the two control words
// matter, and saving them is far cheaper than the whole environment: the
// reader holds the traps once per number on its slow path.  All six
// exceptions are masked in both units; at the end the x87 flags are cleared
// (an unmasked pending flag would trap at the next x87 instruction) and both
// words are put back as they were, the SSE flags with them.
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
