// Linked into a test build of a program: every allocation of the free store
// fails, as when the system has no memory left for the process, so that the
// program meets the lack of memory at its first allocation.  Without C++
// exceptions (WebAssembly) a failed throwing allocation ends the process, as
// that C++ library's own does.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
[[noreturn]] void noMemory() {
#if defined(__cpp_exceptions)
    throw std::bad_alloc();
#else
    std::abort();
#endif
}
}  // namespace

void* operator new(std::size_t) { noMemory(); }
void* operator new[](std::size_t) { noMemory(); }
void* operator new(std::size_t, const std::nothrow_t&) noexcept { return nullptr; }
void* operator new[](std::size_t, const std::nothrow_t&) noexcept { return nullptr; }
void* operator new(std::size_t, std::align_val_t) { noMemory(); }
void* operator new[](std::size_t, std::align_val_t) { noMemory(); }
void* operator new(std::size_t, std::align_val_t, const std::nothrow_t&) noexcept { return nullptr; }
void* operator new[](std::size_t, std::align_val_t, const std::nothrow_t&) noexcept { return nullptr; }
