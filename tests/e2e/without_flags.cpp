// Linked, beside without_traps.cpp, into a test build of a program: the C
// library's exception flags are never found raised, as on a processor that
// has none (WebAssembly), so that the program checks its arithmetic by the
// values on this machine too.
#include <cfenv>

extern "C" int fetestexcept(int) noexcept { return 0; }
