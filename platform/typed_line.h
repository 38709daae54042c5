// The typed line of a terminal, held whole by the platform's reading of the
// standard input: the caller takes it a buffer at a time and the part that
// did not fit waits for the next read, as a console does.  The same on
// every side; each side fills it in its own way.
#pragma once

#include <cstddef>
#include <cstring>

namespace platform {

template <std::size_t Capacity>
class TypedLine {
public:
    static constexpr std::size_t capacity = Capacity;

    // Whether the line has been taken to its end: the next read fills it.
    bool taken() const { return start_ == end_; }
    // Where a read puts the line, `capacity` bytes at most.
    char* space() { return line_; }
    // The line just read into space(): `length` bytes, none taken yet.
    void hold(std::size_t length) {
        start_ = 0;
        end_ = length;
    }
    // A line ended by LF alone (a POSIX terminal) is ended CR LF, as the
    // console's lines are: needs one byte of room beyond `length`.
    // Returns the new length.
    std::size_t endWithCrLf(std::size_t length) {
        if (length > 0 && line_[length - 1] == '\n' && (length < 2 || line_[length - 2] != '\r')) {
            line_[length - 1] = '\r';
            line_[length] = '\n';
            ++length;
        }
        return length;
    }
    // The next part of the line, at most `size` bytes of it.
    std::size_t take(char* buffer, std::size_t size) {
        std::size_t count = end_ - start_;
        if (count > size) count = size;
        std::memcpy(buffer, line_ + start_, count);
        start_ += count;
        return count;
    }

private:
    char line_[Capacity] = {};
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

}  // namespace platform
