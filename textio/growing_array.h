// Storage that grows without exceptions: every growth asks for memory by a
// nothrow allocation and says whether it got it, so that a lack of memory
// is the caller's failure to report, on every platform, whether its C++
// library has exceptions or not.  For trivially copyable elements.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

namespace textio {

template <class T>
class GrowingArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    GrowingArray() = default;
    GrowingArray(const GrowingArray&) = delete;
    GrowingArray& operator=(const GrowingArray&) = delete;
    ~GrowingArray() { ::operator delete(items_); }

    // Room for `count` elements; false, with nothing changed, without the memory.
    [[nodiscard]] bool reserve(std::size_t count) {
        if (count <= capacity_) return true;
        void* room = ::operator new(count * sizeof(T), std::nothrow);
        if (room == nullptr) return false;
        if (size_ > 0) std::memcpy(room, items_, size_ * sizeof(T));
        ::operator delete(items_);
        items_ = static_cast<T*>(room);
        capacity_ = count;
        return true;
    }
    // False, with nothing added, without the memory.
    [[nodiscard]] bool push_back(const T& item) {
        if (size_ == capacity_ && !reserve(capacity_ < 4 ? 8 : 2 * capacity_)) return false;
        ::new (static_cast<void*>(items_ + size_)) T(item);
        ++size_;
        return true;
    }
    void clear() { size_ = 0; }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    const T* data() const { return items_; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + size_; }

private:
    T* items_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace textio
