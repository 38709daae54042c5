// Linked into a test build of the program: no nothrow allocation ever
// succeeds, as on a machine that has no memory left for the program's
// statements when it starts.
#include <cstddef>
#include <new>

void* operator new(std::size_t, const std::nothrow_t&) noexcept { return nullptr; }
