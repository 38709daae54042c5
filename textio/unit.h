// Units: the numbered connections of the layer, each with its name, its
// buffer and the record being written; the table of units connected to
// files; and the byte-by-byte input every reader takes through.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "textio/file_buffer.h"

namespace textio {

class Runtime;

inline constexpr int consoleOutputUnit = -34000;
inline constexpr int consoleInputUnit = -33000;
inline constexpr int lowestUnitNumber = -32767;
inline constexpr int highestUnitNumber = 32767;

inline constexpr std::size_t maxNameLength = 259;
inline constexpr std::size_t unitTableSlots = 61;

enum class UnitKind {
    console,     // the standard input and output
    file,        // a file opened by name
    nullDevice,  // "NUL": output vanishes, input is at its end
};

// The record an output statement is writing.
struct OutputRecord {
    std::size_t length = 0;         // characters given so far, owed blanks included
    std::size_t pendingBlanks = 0;  // blanks owed before the next characters
    bool shownInPart = false;       // console: the record's first part has already gone out
};

struct Unit {
    // The console's records are shown with first-character control; a
    // file's first character is data like any other.
    UnitKind kind = UnitKind::console;
    std::array<char, maxNameLength + 1> name{};  // as opened, for failure reports
    std::size_t nameLength = 0;
    FileBuffer buffer;
    OutputRecord record;

    void setName(std::string_view text) {
        text.copy(name.data(), text.size());
        name[text.size()] = '\0';
        nameLength = text.size();
    }
    std::string_view fileName() const { return {name.data(), nameLength}; }
    bool isConsole() const { return kind == UnitKind::console; }
};

struct UnitSlot {
    bool used = false;
    int number = 0;
    Unit unit;
};

struct UnitTable {
    std::array<UnitSlot, unitTableSlots> slots{};
    UnitSlot* find(int number);
    UnitSlot* firstFree();
};

// --- Input bytes --------------------------------------------------------

// The next byte of the unit's input.  Inline while the buffer holds bytes,
// since readers take every byte through it; refilling is out of line.  At
// the end of the data the statement fails with 6501.
unsigned char nextCharAfterRefill(Runtime& run, Unit& unit);
inline unsigned char nextChar(Runtime& run, Unit& unit) {
    if (unit.buffer.holdsInput()) return unit.buffer.take();
    return nextCharAfterRefill(run, unit);
}
inline void unreadChar(Unit& unit) { unit.buffer.untake(); }

// The bytes the unit's buffer still holds; an empty span means the next
// byte needs a refill (nextChar does it).  consumeInput takes `count` of
// them, as that many nextChar calls would.
inline InputSpan pendingInput(Unit& unit) { return unit.buffer.pending(); }
inline void consumeInput(Unit& unit, std::size_t count) { unit.buffer.consume(count); }

// Console input at a terminal: drops the rest of the typed line, reading one
// first if none has been read since the buffer was emptied.
void dropTypedLine(Runtime& run, Unit& unit);

}  // namespace textio
