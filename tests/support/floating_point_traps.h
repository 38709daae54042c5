// Arming and reading the floating-point traps from a test, where the C
// library has no calls for it (feenableexcept and its kin are GNU's).  The
// exceptions are the FE_ bits of <cfenv>.
#pragma once

#include <cfenv>

namespace support {

// Unmasks `exceptions` on every floating-point unit; false if impossible.
bool enableTraps(int exceptions);
void disableTraps(int exceptions);
// The exceptions that trap now (on x86-64 and i386: on both units).
int enabledTraps();

// Whether the processor traps floating-point exceptions at all.  An x86
// processor always does; elsewhere (64-bit ARM makes it optional, and most
// processors leave it out) only trying tells.  Where it cannot, a test of
// "no exception here" reads the flags that the traps would have caught.
bool processorTraps();

}  // namespace support
