// The console's screen: the standard input and output.  A record is shown
// without its first character, which selects what goes before it; the line
// end of the last record shown waits for the next console event.  Typed
// lines are read into a buffer the caller hands over.  When both streams
// are terminals they are one console window, shared by input and output.
// A line ending in Ctrl-Z ends the console's data, at a terminal and
// through a pipe or from a file alike.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/system.h"
#include "textio/byte_window.h"

namespace textio {

enum class ConsoleRead {
    data,      // the count of bytes read, 0 at the end of the data (or at a Ctrl-Z line)
    failed,    // the read itself failed
    tooLong,   // a typed line that does not fit the buffer with its CR LF
};

class Console {
public:
    // Makes the standard streams safe to use first, then looks which of
    // them are terminals.
    explicit Console(platform::Streams& streams);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    bool inputIsTerminal() const { return inputIsTerminal_; }
    // Both streams are terminals: one window, one line, one buffer for both.
    bool shared() const { return inputIsTerminal_ && outputIsTerminal_; }

    // --- Output ---------------------------------------------------------
    // Shows a part of the current record; the record's first part goes out
    // after the carriage control its first character selects, in the same write.
    void showRecordPart(std::string_view part, bool firstPart);
    // Shows the last part of the record; its line end is now pending.
    void endRecord(std::string_view part, bool firstPart);
    // Writes a pending line end (the next record goes elsewhere, or the run ends).
    void endLine();
    bool lineEndPending() const { return lineEndPending_; }
    // A line of the layer's own, with no carriage control (the closing
    // message): after a pending line end, in one write, and ended at once.
    void showLine(std::string_view text);
    // Text of the layer's own, written as it is after a pending line end
    // (a prompt); the reply is typed on the same line.
    void showPrompt(std::string_view text);

    // --- Input ----------------------------------------------------------
    // An input statement on the console begins.  On a shared console the
    // prompt's line ends on the screen (the pending flag stays until the
    // typed line ends it) and true is returned: the statement waits for a
    // new typed line, so the caller empties its buffer.
    bool beginInput();
    // One refill of the console's window `bytes`, at most `capacity` bytes
    // (the console window at most).  A line whose third byte from its end is
    // Ctrl-Z (typed last on the line, before its CR LF) ends the data where
    // it begins: the lines before it are given, nothing after it is read.
    ConsoleRead read(char* bytes, std::size_t capacity, std::size_t& count);
    // The typed line has been read to its end: its echoed line end has
    // ended the console line.
    void typedLineEnded();
    // Whether a line has been read since the statement began waiting for a new one.
    bool lineReadSinceEmptied() const { return lineRead_; }

private:
    void write(const char* bytes, std::size_t count);
    // At a terminal one read is one typed line.
    ConsoleRead readTypedLine(char* bytes, std::size_t capacity, std::size_t& count);
    // Through a pipe or from a file one read may hold several lines or a part
    // of one: its last incomplete line is held back until its line feed
    // comes, so that a Ctrl-Z line is known however the writer split it.
    ConsoleRead readRedirected(char* bytes, std::size_t capacity, std::size_t& count);
    // Of the lines in `bytes`: where the complete ones end, or where a
    // Ctrl-Z line begins.
    struct Lines {
        std::size_t complete = 0;  // bytes up to the last line feed
        bool controlZLine = false;  // `complete` is where a Ctrl-Z line begins
    };
    Lines findLines(const char* bytes, std::size_t count);

    platform::Streams& streams_;
    bool inputIsTerminal_;
    bool outputIsTerminal_;
    bool lineEndPending_ = false;
    bool lineRead_ = false;
    // Redirected input: the incomplete line held back from the read before,
    // a line passed on in parts (longer than the window, so no Ctrl-Z
    // line), and a Ctrl-Z line met (the data have ended for good).  The
    // held bytes are written before they are read: they need no clearing.
    char heldBack_[consoleBufferSize];
    std::size_t heldLength_ = 0;
    bool inLongLine_ = false;
    bool controlZLineMet_ = false;
};

}  // namespace textio
