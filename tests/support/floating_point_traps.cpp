#include "tests/support/floating_point_traps.h"

#if !defined(__GLIBC__)
#include <cstdint>

#include "platform/x86/x86_floating_point.h"
#endif

namespace support {

#if defined(__GLIBC__)

bool enableTraps(int exceptions) { return feenableexcept(exceptions) != -1; }
void disableTraps(int exceptions) { fedisableexcept(exceptions); }
int enabledTraps() { return fegetexcept(); }

#else

// Through the platform's own x86 control: the FE_ bits are its mask bits.
namespace {

std::uint16_t bits(int exceptions) { return static_cast<std::uint16_t>(exceptions & FE_ALL_EXCEPT); }

}  // namespace

bool enableTraps(int exceptions) {
    const platform::x86::ControlWords words = platform::x86::readControlWords();
    platform::x86::loadControlWords(platform::x86::unmasking(words, bits(exceptions)));
    return true;
}

void disableTraps(int exceptions) {
    const platform::x86::ControlWords words = platform::x86::readControlWords();
    platform::x86::loadControlWords(platform::x86::masking(words, bits(exceptions)));
}

// Only what both units trap counts as armed.
int enabledTraps() { return platform::x86::unmaskedInBoth(platform::x86::readControlWords()); }

#endif

}  // namespace support
