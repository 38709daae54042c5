// The floating-point control of x86 processors, for the platforms that run
// on them: the x87 control word and SSE's MXCSR, both of which decide
// whether an exception traps.  The mask bits of both words are the same six
// bits (invalid, denormal, zero divide, overflow, underflow, precision, from
// bit 0 up, the FE_ bits of <cfenv> on x86); MXCSR holds them seven places up,
// and its raised flags in the low six bits.
#pragma once

#if !(defined(__x86_64__) || defined(__i386__)) || !(defined(__GNUC__) || defined(__clang__))
#error "the x86 floating-point control is for x86 processors and GCC-style compilers"
#endif
// On 32-bit x86 the arithmetic is SSE2's, as on x86-64 (-msse2 -mfpmath=sse):
// the x87 unit keeps a wider exponent even at 53-bit precision, so its
// results would not be those of double.
#if defined(__i386__) && !defined(__SSE2_MATH__)
#error "32-bit x86 is built with SSE2 arithmetic (-msse2 -mfpmath=sse)"
#endif

#include <cstdint>

#include "platform/system.h"

namespace platform::x86 {

struct ControlWords {
    std::uint16_t x87 = 0;
    std::uint32_t sse = 0;
};

inline constexpr std::uint16_t allExceptions = 0x3F;
inline constexpr std::uint16_t invalidBit = 0x01;
inline constexpr std::uint16_t divideByZeroBit = 0x04;
inline constexpr std::uint16_t overflowBit = 0x08;
inline constexpr int sseMaskShift = 7;

// The run's words: x87 at 53-bit precision, both rounding to nearest, no
// flush to zero; invalid, zero divide and overflow unmasked, the others masked.
inline constexpr ControlWords armedWords = {0x0272, 0x1900};
// The same with every exception masked.
inline constexpr ControlWords allMaskedWords = {0x027F, 0x1F80};

inline ControlWords readControlWords() noexcept {
    ControlWords words;
    asm volatile("fnstcw %0" : "=m"(words.x87));
    asm volatile("stmxcsr %0" : "=m"(words.sse));
    return words;
}

// Pending x87 flags are dropped first: an unmasked one would trap at the
// next x87 instruction.  The SSE flags are those of `words`.
inline void loadControlWords(ControlWords words) noexcept {
    asm volatile("fnclex");
    asm volatile("fldcw %0" : : "m"(words.x87));
    asm volatile("ldmxcsr %0" : : "m"(words.sse));
}

// `words` with `exceptions` (mask bits) masked, or unmasked, in both units.
constexpr ControlWords masking(ControlWords words, std::uint16_t exceptions) {
    const auto bits = static_cast<std::uint16_t>(exceptions & allExceptions);
    return {static_cast<std::uint16_t>(words.x87 | bits),
            words.sse | (std::uint32_t{bits} << sseMaskShift)};
}
constexpr ControlWords unmasking(ControlWords words, std::uint16_t exceptions) {
    const auto bits = static_cast<std::uint16_t>(exceptions & allExceptions);
    return {static_cast<std::uint16_t>(words.x87 & ~bits),
            words.sse & ~(std::uint32_t{bits} << sseMaskShift)};
}

// The exceptions that trap in both units.
constexpr std::uint16_t unmaskedInBoth(ControlWords words) {
    return static_cast<std::uint16_t>(~(words.x87 | (words.sse >> sseMaskShift)) & allExceptions);
}

// An SSE instruction may report several exceptions at once: the raised
// flags of the unmasked ones in the MXCSR saved at the trap tell which, the
// first of invalid, zero divide and overflow deciding.
constexpr FloatingPointException trappedBySavedMxcsr(std::uint32_t mxcsr) {
    const std::uint32_t raised = mxcsr & ~(mxcsr >> sseMaskShift) & allExceptions;
    if ((raised & invalidBit) != 0) return FloatingPointException::invalid;
    if ((raised & divideByZeroBit) != 0) return FloatingPointException::divideByZero;
    if ((raised & overflowBit) != 0) return FloatingPointException::overflow;
    return FloatingPointException::invalid;
}

}  // namespace platform::x86
