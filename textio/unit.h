// A unit: one numbered connection of the layer.  It is made of its byte
// window, the open file behind it (a file unit), the record being written,
// its kind and its name, and it owns every rule that depends on its kind:
// how a record is put out, where input comes from, how it closes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/system.h"
#include "textio/byte_window.h"
#include "textio/console.h"
#include "textio/io_api.h"
#include "textio/open_file.h"
#include "textio/terminator.h"

namespace textio {

// The console's own numbers, consoleOutputUnit and consoleInputUnit, are the face's (io_api.h).
inline constexpr int lowestUnitNumber = -32767;
inline constexpr int highestUnitNumber = 32767;

inline constexpr std::size_t maxNameLength = longestText;
inline constexpr std::string_view consoleName = "CON";

enum class UnitKind {
    console,     // the standard input and output
    file,        // a file opened by name
    nullDevice,  // "NUL": output vanishes, input is at its end
};

class Unit {
public:
    // --- Connecting -----------------------------------------------------
    // Each makes the unit anew, in place.
    void connectConsole(Console& console, std::string_view name = consoleName);
    void connectNullDevice(std::string_view name);
    // `identity`: which file it is, nullptr when the system cannot tell.
    void connectFile(std::string_view name, platform::FileHandle handle, bool created,
                     const platform::FileIdentity* identity);

    UnitKind kind() const { return kind_; }
    bool isConsole() const { return kind_ == UnitKind::console; }
    // As opened, for failure reports.
    std::string_view fileName() const { return {name_.data(), nameLength_}; }
    // The open file of a file unit.
    const OpenFile& file() const { return file_; }

    // --- Output records -------------------------------------------------
    // Does the first-output cut of a file and begins an empty record.
    void prepareOutput(Terminator& terminator);
    // Puts first the owed blanks, then the characters, into the record.
    void appendToRecord(Terminator& terminator, const char* characters, std::size_t count);
    // Blanks owed before the next characters; on a file they are put in at
    // the next appendToRecord or at the end of the record, on the console
    // only at the next appendToRecord.
    std::size_t pendingBlanks() const { return record_.pendingBlanks; }
    void addPendingBlanks(std::size_t count) { record_.pendingBlanks += count; }
    void dropPendingBlanks() { record_.pendingBlanks = 0; }
    // Ends the record in the manner of the unit and begins a new empty one.
    void endOutputRecord(Terminator& terminator);

    // --- Input records --------------------------------------------------
    // On the console, prepares it for reading; on a file that was written,
    // writes the block held and reads on after it.
    void prepareInput(Terminator& terminator);
    // The next byte of the input, crossing record ends.  Inline while the
    // window holds bytes, since readers take every byte through it;
    // refilling is out of line.  At the end of the data the statement fails
    // with 6501.
    unsigned char nextChar(Terminator& terminator) {
        if (window_.holdsInput()) return window_.take();
        return nextCharAfterRefill(terminator);
    }
    // Steps back over the byte taken last; used only right after nextChar.
    void unreadChar() { window_.untake(); }
    // The bytes the window still holds; an empty span means the next byte
    // needs a refill (nextChar does it).  consumeInput takes `count` of
    // them, as that many nextChar calls would.
    InputSpan pendingInput() const { return window_.pending(); }
    void consumeInput(std::size_t count) { window_.consume(count); }
    // Where the next byte to take lies in a file unit's data.
    std::uint64_t inputOffset() const { return file_.blockStart() + window_.taken(); }
    // The step to the start of the next record: at a terminal the rest of
    // the typed line is dropped; elsewhere bytes are taken up to and
    // including the next line feed.  On the console the typed line end has
    // ended the console line.
    void endInputRecord(Terminator& terminator);
    // One record read whole: its characters up to the line feed, carriage
    // returns left out and at most `capacity` of them kept in `into`, then
    // the step to the next record.  Returns the count kept.
    std::size_t readRecord(Terminator& terminator, char* into, std::size_t capacity);

    // --- Closing --------------------------------------------------------
    // A file unit writes what its window holds (unless the file is deleted)
    // and closes its file; a failure is the close statement's.
    void close(Terminator& terminator, bool deleteFile);

private:
    // The record an output statement is writing.
    struct OutputRecord {
        std::size_t length = 0;         // characters given so far, owed blanks included
        std::size_t pendingBlanks = 0;  // blanks owed before the next characters
        bool shownInPart = false;       // console: the record's first part has already gone out
    };

    void makeUnit(UnitKind kind, std::string_view name, std::size_t capacity);
    unsigned char nextCharAfterRefill(Terminator& terminator);
    bool refill(Terminator& terminator);
    void refillOrEnd(Terminator& terminator);
    bool refillFromConsole(Terminator& terminator);
    void putBytes(Terminator& terminator, const char* bytes, std::size_t count);
    void putBlanks(Terminator& terminator, std::size_t count);
    void windowFull(Terminator& terminator);
    void endConsoleRecord();

    UnitKind kind_ = UnitKind::console;
    std::array<char, maxNameLength + 1> name_;  // written by each connection
    std::size_t nameLength_ = 0;
    ByteWindow window_;
    OpenFile file_;           // a file unit
    Console* console_ = nullptr;  // a console unit
    OutputRecord record_;
};

}  // namespace textio
