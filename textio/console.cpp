#include "textio/console.h"

#include <cstring>
#include <string_view>

namespace textio {
namespace {

constexpr char controlZ = 26;
constexpr std::string_view lineEnd = "\r\n";
// The most a record part can be: a console window's worth.
constexpr std::size_t largestPart = consoleBufferSize;

// What the first character of a console record writes before the record:
// '0' an empty line first, '1' a new page, '+' back to the start of the
// same line, anything else a new line.  The pending line end of the record
// before is part of it.
std::string_view carriageControl(char first, bool lineEndPending) {
    switch (first) {
    case '0': return lineEndPending ? "\r\n\r\n" : "\r\n";
    case '1': return {"\r\n\f\r \r", 6};
    case '+': return "\r";
    default: return lineEndPending ? lineEnd : std::string_view{};
    }
}

}  // namespace

Console::Console(platform::Streams& streams) : streams_(streams) {
    streams_.prepareStandardStreams();
    inputIsTerminal_ = streams_.isTerminal(platform::Stream::input);
    outputIsTerminal_ = streams_.isTerminal(platform::Stream::output);
}

void Console::write(const char* bytes, std::size_t count) {
    streams_.writeStream(platform::Stream::output, bytes, count);
}

void Console::showRecordPart(std::string_view part, bool firstPart) {
    // Carriage control and the record's first part go out in one write.
    char shown[8 + largestPart];
    std::size_t length = 0;
    if (firstPart) {
        const std::string_view control =
            carriageControl(part.empty() ? ' ' : part.front(), lineEndPending_);
        control.copy(shown, control.size());
        length = control.size();
        if (!part.empty()) part.remove_prefix(1);
    }
    if (part.size() > largestPart) {  // not a part of a console window: written as it is
        if (length > 0) write(shown, length);
        write(part.data(), part.size());
        return;
    }
    part.copy(shown + length, part.size());
    length += part.size();
    if (length > 0) write(shown, length);
}

void Console::endRecord(std::string_view part, bool firstPart) {
    showRecordPart(part, firstPart);
    lineEndPending_ = true;
}

void Console::endLine() {
    if (!lineEndPending_) return;
    write(lineEnd.data(), lineEnd.size());
    lineEndPending_ = false;
}

void Console::showLine(std::string_view text) {
    char shown[2 + 80 + 2];
    std::size_t length = 0;
    if (lineEndPending_) {
        std::memcpy(shown, lineEnd.data(), lineEnd.size());
        length = lineEnd.size();
        lineEndPending_ = false;
    }
    if (text.size() > sizeof shown - length - lineEnd.size()) {
        write(shown, length);
        write(text.data(), text.size());
        write(lineEnd.data(), lineEnd.size());
        return;
    }
    std::memcpy(shown + length, text.data(), text.size());
    length += text.size();
    std::memcpy(shown + length, lineEnd.data(), lineEnd.size());
    write(shown, length + lineEnd.size());
}

void Console::showPrompt(std::string_view text) {
    endLine();
    write(text.data(), text.size());
}

bool Console::beginInput() {
    if (!shared()) return false;
    if (lineEndPending_) write(lineEnd.data(), lineEnd.size());
    lineRead_ = false;
    return true;
}

ConsoleRead Console::read(char* bytes, std::size_t capacity, std::size_t& count) {
    lineRead_ = true;
    if (capacity > consoleBufferSize) capacity = consoleBufferSize;
    return inputIsTerminal_ ? readTypedLine(bytes, capacity, count)
                            : readRedirected(bytes, capacity, count);
}

ConsoleRead Console::readTypedLine(char* bytes, std::size_t capacity, std::size_t& count) {
    platform::Failure failure = platform::Failure::none;
    count = streams_.readInput(bytes, capacity, failure);
    if (failure != platform::Failure::none) return ConsoleRead::failed;
    // The read is the typed line: Ctrl-Z typed last on it ends the data.
    if (count >= 3 && bytes[count - 3] == controlZ) count = 0;
    if (count == capacity && bytes[count - 1] != '\n') return ConsoleRead::tooLong;
    return ConsoleRead::data;
}

Console::Lines Console::findLines(const char* bytes, std::size_t count) {
    Lines lines;
    for (std::size_t start = 0; start < count;) {
        const void* found = std::memchr(bytes + start, '\n', count - start);
        if (found == nullptr) break;
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - bytes) + 1;
        if (inLongLine_) {
            inLongLine_ = false;  // its start was passed on already
        } else if (end - start >= 3 && bytes[end - 3] == controlZ) {
            lines.controlZLine = true;
            return lines;
        }
        start = lines.complete = end;
    }
    return lines;
}

ConsoleRead Console::readRedirected(char* bytes, std::size_t capacity, std::size_t& count) {
    count = 0;
    if (controlZLineMet_) return ConsoleRead::data;
    std::memcpy(bytes, heldBack_, heldLength_);
    std::size_t filled = heldLength_;
    heldLength_ = 0;
    for (;;) {
        platform::Failure failure = platform::Failure::none;
        const std::size_t got = streams_.readInput(bytes + filled, capacity - filled, failure);
        if (failure != platform::Failure::none) return ConsoleRead::failed;
        if (got == 0) {  // the data end: a last line without its line feed is given as it is
            count = filled;
            return ConsoleRead::data;
        }
        const bool longLine = inLongLine_;
        filled += got;
        const Lines lines = findLines(bytes, filled);
        if (lines.controlZLine) {
            controlZLineMet_ = true;
            count = lines.complete;
            return ConsoleRead::data;
        }
        if (lines.complete > 0) {  // the incomplete line after them waits for its line feed
            heldLength_ = filled - lines.complete;
            std::memcpy(heldBack_, bytes + lines.complete, heldLength_);
            count = lines.complete;
            return ConsoleRead::data;
        }
        // No line ends here.  A line that fills the window, or goes on from
        // one that did, is too long to be a Ctrl-Z line: it is given as it
        // comes.  A shorter one is read on until its line feed.
        if (longLine || filled == capacity) {
            inLongLine_ = true;
            count = filled;
            return ConsoleRead::data;
        }
    }
}

void Console::typedLineEnded() {
    if (shared()) lineEndPending_ = false;
}

}  // namespace textio
