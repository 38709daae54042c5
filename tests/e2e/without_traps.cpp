// Linked into a test build of a program: the C library's arming of the
// floating-point traps refuses, as on a processor that cannot trap (most
// 64-bit ARM processors), so that the program checks its arithmetic
// through the exception flags on this machine too.
#include <cfenv>

extern "C" int feenableexcept(int) noexcept { return -1; }
