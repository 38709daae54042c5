#include "checker/source_text.h"

#include <algorithm>

namespace checker {

namespace {

// Dropping kept bytes one at a time would move the rest each time: they
// are dropped in pieces of at least this many.
constexpr std::uint64_t dropAtLeast = 64 * 1024;

}  // namespace

void SourceText::noteLineStart(std::uint64_t offset) {
    lineStarts_.push_back(static_cast<std::uint32_t>(offset - keptFrom_));
}

void SourceText::received(std::uint64_t position, const char* bytes, std::size_t count) {
    if (position > end_) return;  // never: the unit reads its file in order
    const std::uint64_t known = end_ - position;
    if (known >= count) return;
    for (std::size_t i = static_cast<std::size_t>(known); i < count; ++i) {
        const char c = bytes[i];
        const std::uint64_t offset = end_;
        // A carriage return before: a line feed makes it one line end with
        // it, anything else makes it a line end of its own.
        if (!kept_.empty() && kept_.back() == '\r' && c != '\n') {
            noteLineStart(offset);
            if (!firstLoneCr_) firstLoneCr_ = at(offset - 1);
        }
        kept_ += c;
        ++end_;
        if (head_.size() < 4) head_ += c;
        if (sample_.size() < sampleMost) sample_ += c;
        if (c == '\n') noteLineStart(end_);
    }
    if (kept_.size() > keptMost) dropBefore(end_ - keptMost / 2);
    // The last byte stays: a carriage return's line end waits for the byte after it.
    if (released_ > keptFrom_ + dropAtLeast) dropBefore(std::min(released_, end_ - 1));
}

void SourceText::release(std::uint64_t offset) {
    released_ = std::max(released_, std::min(offset, end_));
}

void SourceText::dropBefore(std::uint64_t offset) {
    if (offset <= keptFrom_) return;
    const auto dropped = static_cast<std::uint32_t>(offset - keptFrom_);
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), dropped);
    if (after != lineStarts_.begin()) {
        firstLine_ += static_cast<std::uint64_t>(after - lineStarts_.begin());
        firstLineStart_ = keptFrom_ + *(after - 1);
        lineStarts_.erase(lineStarts_.begin(), after);
    }
    for (std::uint32_t& start : lineStarts_) start -= dropped;
    kept_.erase(0, dropped);
    keptFrom_ = offset;
}

Place SourceText::at(std::uint64_t asked) const {
    const std::uint64_t offset = std::clamp(asked, keptFrom_, end_);
    const auto within = static_cast<std::uint32_t>(offset - keptFrom_);
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), within);
    const auto passed = static_cast<std::uint64_t>(after - lineStarts_.begin());
    std::uint64_t line = firstLine_ + passed;
    std::uint64_t start = passed == 0 ? firstLineStart_ : keptFrom_ + *(after - 1);
    // The end after a carriage return that nothing follows yet: it ends a line.
    if (offset == end_ && !kept_.empty() && kept_.back() == '\r' && end_ > keptFrom_) {
        ++line;
        start = end_;
    }
    return {asked, line, offset - start + 1};
}

std::string_view SourceText::text(std::uint64_t from, std::uint64_t to) const {
    from = std::clamp(from, keptFrom_, end_);
    to = std::clamp(to, from, end_);
    return std::string_view(kept_).substr(static_cast<std::size_t>(from - keptFrom_),
                                          static_cast<std::size_t>(to - from));
}

bool SourceText::loneCarriageReturn(std::uint64_t offset) const {
    const std::string_view pair = text(offset, offset + 2);
    return offset >= keptFrom_ && !pair.empty() && pair[0] == '\r' && (pair.size() == 1 || pair[1] != '\n');
}

}  // namespace checker
