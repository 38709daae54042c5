// The coefficient file's bytes as the checker holds them beside the
// reader: where each line begins, so that a place in the data (the offset
// of a byte) becomes a line and a column as editors count them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace checker {

struct LineColumn {
    std::size_t line = 1;    // from 1
    std::size_t column = 1;  // from 1, in bytes
};

class SourceText {
public:
    // A line ends in a line feed, in a carriage return and a line feed, or
    // in a carriage return alone, as editors take them.
    explicit SourceText(std::string bytes);

    const std::string& bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    // A place past the end is the end.
    LineColumn at(std::size_t place) const;
    std::size_t lineOf(std::size_t place) const { return at(place).line; }
    // A carriage return not followed by a line feed.
    bool loneCarriageReturn(std::size_t place) const;
    // The text of one value from `place` up to the byte that ends it, at
    // most `most` bytes.
    std::string_view valueText(std::size_t place, std::size_t most = 40) const;

private:
    std::string bytes_;
    std::vector<std::size_t> lineStarts_;
};

// The bytes that end a plain value: a blank, a tab, a comma, a slash, a
// carriage return and a line feed.
bool endsValue(char c);

}  // namespace checker
