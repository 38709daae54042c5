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

}  // namespace support
