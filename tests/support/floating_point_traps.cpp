#include "tests/support/floating_point_traps.h"

#if !defined(__GLIBC__)
#include <cstdint>
#endif

namespace support {

#if defined(__GLIBC__)

bool enableTraps(int exceptions) { return feenableexcept(exceptions) != -1; }
void disableTraps(int exceptions) { fedisableexcept(exceptions); }
int enabledTraps() { return fegetexcept(); }

#elif (defined(__x86_64__) || (defined(__i386__) && defined(__SSE2_MATH__))) && defined(__GNUC__)

// x86-64, and i386 with SSE2 arithmetic (the 32-bit build has no other): the
// x87 unit and SSE.  The mask bits of the x87 control word are the FE_ bits;
// those of MXCSR are the same bits seven places up.
namespace {

constexpr int sseMaskShift = 7;

struct ControlWords {
    std::uint16_t x87 = 0;
    std::uint32_t sse = 0;
};

ControlWords load() {
    ControlWords words;
    asm volatile("fnstcw %0" : "=m"(words.x87));
    asm volatile("stmxcsr %0" : "=m"(words.sse));
    return words;
}

void store(ControlWords words) {
    asm volatile("fldcw %0" : : "m"(words.x87));
    asm volatile("ldmxcsr %0" : : "m"(words.sse));
}

std::uint16_t bits(int exceptions) { return static_cast<std::uint16_t>(exceptions & FE_ALL_EXCEPT); }

}  // namespace

bool enableTraps(int exceptions) {
    ControlWords words = load();
    words.x87 = static_cast<std::uint16_t>(words.x87 & ~bits(exceptions));
    words.sse &= ~(std::uint32_t{bits(exceptions)} << sseMaskShift);
    store(words);
    return true;
}

void disableTraps(int exceptions) {
    ControlWords words = load();
    words.x87 = static_cast<std::uint16_t>(words.x87 | bits(exceptions));
    words.sse |= std::uint32_t{bits(exceptions)} << sseMaskShift;
    store(words);
}

// Only what both units trap counts as armed.
int enabledTraps() {
    const ControlWords words = load();
    return ~(words.x87 | (words.sse >> sseMaskShift)) & FE_ALL_EXCEPT;
}

#else
#error "no way to arm the floating-point traps on this platform"
#endif

}  // namespace support
