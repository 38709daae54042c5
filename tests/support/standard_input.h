// The standard input of a test platform, kept in memory: redirected, each
// read takes what fits; at a terminal, each read gives (part of) one typed
// line, ended CR LF as System::readInput promises, and the rest of the line
// waits for the next read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace support {

class StandardInput {
public:
    std::size_t read(std::string_view input, bool terminal, char* buffer, std::size_t size) {
        if (!terminal) {
            const std::size_t count = copy(input.substr(std::min(position_, input.size())), buffer, size);
            position_ += count;
            return count;
        }
        if (line_.empty()) nextLine(input);
        const std::size_t count = copy(line_, buffer, size);
        line_.erase(0, count);
        return count;
    }

private:
    static std::size_t copy(std::string_view from, char* buffer, std::size_t size) {
        const std::size_t count = std::min(size, from.size());
        std::memcpy(buffer, from.data(), count);
        return count;
    }

    // The next typed line, its LF made CR LF (a CR LF stays as it is).
    void nextLine(std::string_view input) {
        const std::size_t start = std::min(position_, input.size());
        const std::size_t end = input.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? input.size() : end + 1;
        line_.assign(input.substr(start, stop - start));
        position_ = stop;
        if (!line_.empty() && line_.back() == '\n' &&
            (line_.size() < 2 || line_[line_.size() - 2] != '\r')) {
            line_.back() = '\r';
            line_.push_back('\n');
        }
    }

    std::size_t position_ = 0;  // in the input, of the next byte not yet read
    std::string line_;          // terminal: the rest of a typed line
};

}  // namespace support
