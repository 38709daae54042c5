// The coefficient file's bytes as the unit reads them, kept only as far
// as the checker still asks about them: where each kept line begins, so
// that a place in the data (the offset of a byte) becomes a line and a
// column as editors count them.  The lines before the kept bytes are
// counted, not kept, so its memory does not grow with the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace checker {

// A place in the data: the offset of a byte, and its line and column
// (from 1, the column in bytes).
struct Place {
    std::uint64_t offset = 0;
    std::uint64_t line = 1;
    std::uint64_t column = 1;
};

class SourceText {
public:
    // At most this many bytes are kept behind the last one received; more
    // are dropped from the front even when no one has released them.
    static constexpr std::size_t keptMost = std::size_t{1} << 20;

    // The bytes the unit has just read at `position`.  A line ends in a line
    // feed, in a carriage return and a line feed, or in a carriage return
    // alone, as editors take them.  Bytes before the end already received
    // are not taken again.
    void received(std::uint64_t position, const char* bytes, std::size_t count);
    // Bytes before `offset` are asked about no more.
    void release(std::uint64_t offset);

    // The count of bytes received: the end of the data read so far.
    std::uint64_t size() const { return end_; }
    // The first byte still kept.
    std::uint64_t keptFrom() const { return keptFrom_; }
    // Where `offset` lies: a kept byte, or the end.  An offset before the
    // kept bytes is taken as the first of them.
    Place at(std::uint64_t asked) const;
    // The kept bytes from `from` up to `to`, cut to what is kept.
    std::string_view text(std::uint64_t from, std::uint64_t to) const;
    // The first bytes of the file, at most 4 of them.
    std::string_view head() const { return head_; }
    // The first bytes of the file, at most sampleMost of them: an export's
    // layout is judged from them (checker/export_layout.h).
    static constexpr std::size_t sampleMost = std::size_t{4} << 20;
    std::string_view sample() const { return sample_; }
    // The carriage return at `offset` is followed by no line feed (or by the end).
    bool loneCarriageReturn(std::uint64_t offset) const;
    // The first carriage return alone in the data received.
    const std::optional<Place>& firstLoneCarriageReturn() const { return firstLoneCr_; }

private:
    void dropBefore(std::uint64_t offset);
    void noteLineStart(std::uint64_t offset);

    std::string kept_;                       // the bytes from keptFrom_ up to end_
    std::uint64_t keptFrom_ = 0;
    std::uint64_t end_ = 0;
    std::uint64_t released_ = 0;             // asked about no more before this
    // The line starts in (keptFrom_, end_], ascending, as offsets from keptFrom_.
    std::vector<std::uint32_t> lineStarts_;
    std::uint64_t firstLine_ = 1;            // the line of keptFrom_
    std::uint64_t firstLineStart_ = 0;       // where that line begins
    std::string head_;
    std::string sample_;
    std::optional<Place> firstLoneCr_;
};

}  // namespace checker
