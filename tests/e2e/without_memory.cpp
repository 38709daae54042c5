// Linked into a test build of a program: every allocation of the free store
// fails, as when the system has no memory left for the process, so that the
// program meets the lack of memory at its first allocation.
#include <cstddef>
#include <new>

void* operator new(std::size_t) { throw std::bad_alloc(); }
void* operator new[](std::size_t) { throw std::bad_alloc(); }
void* operator new(std::size_t, const std::nothrow_t&) noexcept { return nullptr; }
void* operator new[](std::size_t, const std::nothrow_t&) noexcept { return nullptr; }
void* operator new(std::size_t, std::align_val_t) { throw std::bad_alloc(); }
void* operator new[](std::size_t, std::align_val_t) { throw std::bad_alloc(); }
void* operator new(std::size_t, std::align_val_t, const std::nothrow_t&) noexcept { return nullptr; }
void* operator new[](std::size_t, std::align_val_t, const std::nothrow_t&) noexcept { return nullptr; }
