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
    platform::Failure failure = platform::Failure::none;
    count = streams_.readInput(bytes, capacity, failure);
    lineRead_ = true;
    if (failure != platform::Failure::none) return ConsoleRead::failed;
    // Ctrl-Z typed last on a line ends the console's data.
    if (count >= 3 && bytes[count - 3] == controlZ) count = 0;
    if (inputIsTerminal_ && count == capacity && bytes[count - 1] != '\n') {
        return ConsoleRead::tooLong;
    }
    return ConsoleRead::data;
}

void Console::typedLineEnded() {
    if (shared()) lineEndPending_ = false;
}

}  // namespace textio
