/*
 * Refills and empties the window: inputSpace, the caller's read, then acceptInput, with the last
 * byte taken remembered between fills.
 */
#include "textio/byte_window.h"

#include <cstring>

namespace textio {

void ByteWindow::reset(std::size_t capacity) {
    capacity_ = capacity;
    taken_ = filled_ = 0;
    use_ = BufferUse::none;
    suppliedLineFeed_ = false;
    // Empty data thus end without a supplied line feed.
    lastTaken_ = '\n';
}

void ByteWindow::emptyInput() {
    inputSpace();
}

char* ByteWindow::inputSpace() {
    endInput();
    use_ = BufferUse::input;
    return bytes_.data();
}

RefillResult ByteWindow::acceptInput(std::size_t count) {
    taken_ = 0;
    filled_ = count;
    if (count > 0) return RefillResult::data;
    // Once the supplied line feed is taken, the next empty read ends here.
    if (lastTaken_ == '\n') return RefillResult::ended;
    bytes_[0] = '\n';
    filled_ = 1;
    suppliedLineFeed_ = true;
    return RefillResult::data;
}

void ByteWindow::endInput() {
    // Must come before taken_ is zeroed, since taken_ locates that byte.
    if (use_ == BufferUse::input) noteLastTaken();
    taken_ = filled_ = 0;
    suppliedLineFeed_ = false;
}

// The caller keeps `count` within room().
void ByteWindow::append(const char* bytes, std::size_t count) {
    if (count == 0) return;
    std::memcpy(bytes_.data() + filled_, bytes, count);
    filled_ += count;
}

}  // namespace textio
