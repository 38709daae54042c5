#include "textio/console.h"

#include <cstring>
#include <string_view>

namespace textio {
namespace {

constexpr std::string_view consoleName = "CON";
constexpr char controlZ = 26;
constexpr std::string_view lineEnd = "\r\n";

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

void makeConsoleUnit(Unit& unit) {
    unit = Unit{};
    unit.kind = UnitKind::console;
    unit.buffer = FileBuffer(consoleBufferSize);
    unit.setName(consoleName);
}

}  // namespace

Console::Console(platform::System& system) : system_(system) {
    system_.prepareStandardStreams();
    inputIsTerminal_ = system_.isTerminal(platform::Stream::input);
    outputIsTerminal_ = system_.isTerminal(platform::Stream::output);
    makeConsoleUnit(in_);
    makeConsoleUnit(out_);
}

void Console::write(const char* bytes, std::size_t count) {
    system_.writeStream(platform::Stream::output, bytes, count);
}

void Console::showRecordPart(Unit& unit) {
    std::string_view part = unit.buffer.held();
    // Carriage control and the record's first part go out in one write.
    char shown[8 + consoleBufferSize];
    std::size_t length = 0;
    if (!unit.record.shownInPart) {
        const std::string_view control =
            carriageControl(part.empty() ? ' ' : part.front(), lineEndPending_);
        control.copy(shown, control.size());
        length = control.size();
        if (!part.empty()) part.remove_prefix(1);
        unit.record.shownInPart = true;
    }
    part.copy(shown + length, part.size());
    length += part.size();
    if (length > 0) write(shown, length);
    unit.buffer.clearOutput();
}

void Console::endRecord(Unit& unit) {
    // Blanks still owed are not shown; an empty record counts as one blank.
    if (unit.record.length == 0) {
        unit.buffer.clearOutput();
        unit.buffer.append(" ", 1);
    }
    showRecordPart(unit);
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

void Console::beginInput() {
    Unit& unit = input();
    if (shared()) {
        // The line ends on the screen; the flag stays until the typed line ends it.
        if (lineEndPending_) write(lineEnd.data(), lineEnd.size());
        unit.buffer.emptyInput();
        lineRead_ = false;
    }
    if (unit.buffer.use() != BufferUse::input) unit.buffer.emptyInput();
}

ConsoleRead Console::refill() {
    FileBuffer& buffer = in_.buffer;
    char* bytes = buffer.inputSpace();
    platform::Failure failure = platform::Failure::none;
    std::size_t count = system_.readInput(bytes, buffer.capacity(), failure);
    lineRead_ = true;
    if (failure != platform::Failure::none) return ConsoleRead::failed;
    // Ctrl-Z typed last on a line ends the console's data.
    if (count >= 3 && bytes[count - 3] == controlZ) count = 0;
    if (inputIsTerminal_ && count == buffer.capacity() && bytes[count - 1] != '\n') {
        return ConsoleRead::tooLong;
    }
    return buffer.acceptInput(count) == RefillResult::data ? ConsoleRead::data
                                                           : ConsoleRead::ended;
}

void Console::typedLineEnded() {
    if (shared()) lineEndPending_ = false;
}

}  // namespace textio
