// The console: the standard input and output as units.  When both are
// terminals they share one unit, as one console window does; otherwise
// each has its own.  A record is shown without its first character, which
// selects what goes before it; the line end of the last record shown waits
// for the next console event.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/system.h"
#include "textio/unit.h"

namespace textio {

enum class ConsoleRead {
    data,
    ended,     // the end of the data, or Ctrl-Z as the last character typed on a line
    failed,    // the read itself failed
    tooLong,   // a typed line that does not fit the 132-byte buffer with its CR LF
};

class Console {
public:
    // Makes the standard streams safe to use first, then looks which of
    // them are terminals.
    explicit Console(platform::System& system);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    bool inputIsTerminal() const { return inputIsTerminal_; }
    bool shared() const { return inputIsTerminal_ && outputIsTerminal_; }
    Unit& input() { return in_; }
    // Output on a shared console goes through the input's unit: one console
    // has one buffer and one line, so a read sees the prompt's line end.
    Unit& output() { return shared() ? in_ : out_; }

    // --- Output ---------------------------------------------------------
    // Shows what the output buffer holds of the current record; its first
    // part goes out after the carriage control its first character selects,
    // in the same write.
    void showRecordPart(Unit& unit);
    // Shows the rest of the record; its line end is now pending.
    void endRecord(Unit& unit);
    // Writes a pending line end (the next record goes elsewhere, or the run ends).
    void endLine();
    bool lineEndPending() const { return lineEndPending_; }
    // A line of the layer's own, with no carriage control (the closing
    // message): after a pending line end, in one write, and ended at once.
    void showLine(std::string_view text);

    // --- Input ----------------------------------------------------------
    // An input statement on the console begins: on a shared console the
    // prompt's line ends on the screen and the buffer is emptied, so the
    // statement waits for a new typed line.
    void beginInput();
    // One read of the standard input into the input unit's buffer.
    ConsoleRead refill();
    // The typed line has been read to its end: its echoed line end has
    // ended the console line.
    void typedLineEnded();
    // Whether a line has been read since the shared buffer was emptied.
    bool lineReadSinceEmptied() const { return lineRead_; }

private:
    void write(const char* bytes, std::size_t count);

    platform::System& system_;
    bool inputIsTerminal_;
    bool outputIsTerminal_;
    bool lineEndPending_ = false;
    bool lineRead_ = false;
    Unit in_;
    Unit out_;
};

}  // namespace textio
