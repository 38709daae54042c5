#include "checker/source_text.h"

#include <algorithm>
#include <utility>

namespace checker {

bool endsValue(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '/' || c == '\r' || c == '\n';
}

SourceText::SourceText(std::string bytes) : bytes_(std::move(bytes)) {
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        const bool lineFeed = bytes_[i] == '\n';
        if (lineFeed || loneCarriageReturn(i)) lineStarts_.push_back(i + 1);
    }
}

LineColumn SourceText::at(std::size_t place) const {
    place = std::min(place, bytes_.size());
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), place);
    const auto line = static_cast<std::size_t>(after - lineStarts_.begin());
    return {line, static_cast<std::size_t>(place - lineStarts_[line - 1]) + 1};
}

bool SourceText::loneCarriageReturn(std::size_t place) const {
    return place < bytes_.size() && bytes_[place] == '\r' &&
           (place + 1 == bytes_.size() || bytes_[place + 1] != '\n');
}

std::string_view SourceText::valueText(std::size_t place, std::size_t most) const {
    if (place >= bytes_.size()) return {};
    std::size_t end = place;
    const char first = bytes_[end];
    if (first == '\'' || first == '"') {  // a quoted value runs to its closing quote
        end = bytes_.find(first, place + 1);
        end = end == std::string::npos ? bytes_.size() : end + 1;
    } else {
        while (end < bytes_.size() && !endsValue(bytes_[end])) ++end;
    }
    return std::string_view(bytes_).substr(place, std::min(end - place, most));
}

}  // namespace checker
