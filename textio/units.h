// Units and records: the console units, the table of units connected to
// files, opening and closing, and the record operations that the statements
// build on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/system.h"

namespace textio {

class Runtime;

inline constexpr int consoleOutputUnit = -34000;
inline constexpr int consoleInputUnit = -33000;
inline constexpr int lowestUnitNumber = -32767;
inline constexpr int highestUnitNumber = 32767;

inline constexpr std::size_t consoleBufferSize = 132;
inline constexpr std::size_t fileBufferSize = 1024;
inline constexpr std::size_t maxNameLength = 259;
inline constexpr std::size_t unitTableSlots = 61;

enum class UnitKind {
    console,     // the standard input and output
    file,        // a file opened by name
    nullDevice,  // "NUL": output vanishes, input is at its end
};

enum class BufferUse { none, input, output };

struct Unit {
    // The console's records are shown with first-character control; a
    // file's first character is data like any other.
    UnitKind kind = UnitKind::console;
    std::array<char, maxNameLength + 1> name{};  // as opened, for failure reports
    std::size_t nameLength = 0;
    platform::FileHandle handle{};
    platform::Access access = platform::Access::readWrite;

    std::array<char, fileBufferSize> buffer{};
    std::size_t capacity = consoleBufferSize;
    BufferUse use = BufferUse::none;
    std::size_t position = 0;  // next byte to take or to fill
    std::size_t validEnd = 0;  // input: end of the valid data
    std::uint64_t bufferFilePosition = 0;  // where the buffer's first byte belongs in the file

    bool written = false;  // first output done, or the file was created by the opening
    bool holdsUnwritten = false;
    bool lineEndPending = false;  // console: a record was shown, its line end not yet
    bool filledSinceEmptied = false;  // console input: a read has happened since the buffer was emptied
    char lastDelivered = '\n';  // the last byte nextChar gave; an LF is supplied at the end if it is not one

    // The record being written.
    std::size_t recordLength = 0;
    std::size_t pendingBlanks = 0;
    bool recordShownInPart = false;  // console: the record's first part has already gone out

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

// --- Statements of the program --------------------------------------------

// Connects `unit` to the named file: opened with its contents if it exists,
// else created empty; read-write, else read-only, else write-only.
void openUnit(Runtime& run, int unit, const char* name, std::size_t length);

// `status` is "KEEP", "DELETE" or absent (length 0); case and trailing blanks do not matter.
void closeUnit(Runtime& run, int unit, const char* status, std::size_t length);

// Closes every unit connected to a file, in slot order, keeping each, then
// ends a pending console line.  Run once by the end of the run.
void closeAllUnits(Runtime& run);

// --- Record operations for the statements -----------------------------------

// The unit that an output statement on `unit` writes to: the console output
// for the console output unit and for unit 0 while no file is connected to it.
// Does the first-output cut of a file and begins an empty record.
Unit& startOutputStatement(Runtime& run, int unit);
void appendToRecord(Runtime& run, Unit& unit, const char* characters, std::size_t count);
void endOutputRecord(Runtime& run, Unit& unit);

// The unit that an input statement on `unit` reads from; on the console that
// shares its unit with the output, ends a pending line and empties the buffer.
Unit& startInputStatement(Runtime& run, int unit);
// The next byte of the unit's input.  Inline while the buffer holds bytes,
// since readers take every byte through it; refilling is out of line.
unsigned char nextCharAfterRefill(Runtime& run, Unit& unit);
inline unsigned char nextChar(Runtime& run, Unit& unit) {
    if (unit.position < unit.validEnd) {
        const char byte = unit.buffer[unit.position++];
        unit.lastDelivered = byte;
        return static_cast<unsigned char>(byte);
    }
    return nextCharAfterRefill(run, unit);
}
void unreadChar(Unit& unit);

// The input bytes the unit's buffer still holds, for readers that scan a
// value in place; an empty span means the next byte needs a refill
// (nextChar does it).  consumeInput takes `count` of them, as that many
// nextChar calls would.
struct InputSpan {
    const char* begin;
    const char* end;
};
inline InputSpan pendingInput(Unit& unit) {
    return {unit.buffer.data() + unit.position, unit.buffer.data() + unit.validEnd};
}
inline void consumeInput(Unit& unit, std::size_t count) {
    if (count == 0) return;
    unit.position += count;
    unit.lastDelivered = unit.buffer[unit.position - 1];
}
// Console input at a terminal: drops the rest of the typed line, reading one
// first if none has been read since the buffer was emptied.
void dropTypedLine(Runtime& run, Unit& unit);

}  // namespace textio
