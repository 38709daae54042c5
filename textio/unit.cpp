/*
 * Moves one unit's bytes between the statements and a file, the console or nowhere, choosing by
 * kind_ at each step. After a connect call, prepareOutput or prepareInput has to run before a
 * statement's bytes move, since input and output share window_ and these turn it the right way.
 * Output gathers in window_ and goes out when that fills or, on the console, when the record ends;
 * nextChar takes input from it and refills it once it is empty. Failures go to the Terminator,
 * whose raise does not return, so the code after a check runs only on success.
 */
#include "textio/unit.h"

#include <algorithm>

namespace textio {
// --- Connecting ---------------------------------------------------------

void Unit::makeUnit(UnitKind kind, std::string_view name, std::size_t capacity) {
    kind_ = kind;
    // The length is not checked here: the caller must pass at most maxNameLength characters, which
    // leaves room for the zero byte that close needs when it hands the name to remove.
    name.copy(name_.data(), name.size());
    name_[name.size()] = '\0';
    nameLength_ = name.size();
    window_.reset(capacity);
    file_ = OpenFile{};
    console_ = nullptr;
    record_ = OutputRecord{};
}

void Unit::connectConsole(Console& console, std::string_view name) {
    makeUnit(UnitKind::console, name, consoleBufferSize);
    console_ = &console;
}

void Unit::connectNullDevice(std::string_view name) {
    makeUnit(UnitKind::nullDevice, name, consoleBufferSize);
}

void Unit::connectFile(std::string_view name, platform::FileHandle handle, bool created,
                       const platform::FileIdentity* identity) {
    makeUnit(UnitKind::file, name, fileBufferSize);
    // Has to follow makeUnit, which replaces file_ with an unconnected one.
    file_.connect(handle, created, identity);
}

// --- Output records -----------------------------------------------------

void Unit::prepareOutput(Terminator& terminator) {
    switch (kind_) {
    case UnitKind::file:
        terminator.checkFileOutput(file_.beginOutput(terminator.system(), window_), StatementKind::write,
                            fileName());
        break;
    case UnitKind::console:
        window_.endInput();
        window_.beginOutput();
        break;
    case UnitKind::nullDevice: break;
    }
    record_ = OutputRecord{};
}

// A full window is written as a block to a file, or shown on the console as
// a part of the record.
void Unit::windowFull(Terminator& terminator) {
    if (kind_ == UnitKind::file) {
        terminator.checkFileOutput(file_.writeBlock(terminator.system(), window_), StatementKind::write,
                            fileName());
        return;
    }
    // The flag is read before it is set, so only the first part of a record is announced as its
    // beginning.
    console_->showRecordPart(window_.held(), !record_.shownInPart);
    record_.shownInPart = true;
    window_.clearOutput();
}

// Flushes as soon as the window is full, not at the next byte. With 3 bytes of room, 5 bytes go in
// as 3, a flush, then 2.
void Unit::putBytes(Terminator& terminator, const char* bytes, std::size_t count) {
    while (count > 0) {
        const std::size_t now = std::min(window_.room(), count);
        window_.append(bytes, now);
        bytes += now;
        count -= now;
        if (window_.room() == 0) windowFull(terminator);
    }
}

void Unit::putBlanks(Terminator& terminator, std::size_t count) {
    static constexpr char blanks[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    while (count > 0) {
        // Goes out in pieces of at most 32: 70 blanks become 32, 32 and 6.
        const std::size_t now = std::min(count, sizeof blanks);
        putBytes(terminator, blanks, now);
        count -= now;
    }
}

void Unit::appendToRecord(Terminator& terminator, const char* characters, std::size_t count) {
    // Counted for the null device too, though no bytes are stored there. With 3 blanks owed and 5
    // characters given, the length grows by 8.
    record_.length += record_.pendingBlanks + count;
    if (kind_ != UnitKind::nullDevice) {
        putBlanks(terminator, record_.pendingBlanks);
        putBytes(terminator, characters, count);
    }
    record_.pendingBlanks = 0;
}

// Blanks still owed are not shown; an empty record counts as one blank.
void Unit::endConsoleRecord() {
    // Tests the length, not the window: a record that exactly filled the window has already been
    // shown and left it empty, yet is no empty record. Owed blanks are not in the length, so a
    // record of nothing else counts as empty.
    if (record_.length == 0) {
        window_.clearOutput();
        window_.append(" ", 1);
    }
    console_->endRecord(window_.held(), !record_.shownInPart);
    window_.clearOutput();
}

void Unit::endOutputRecord(Terminator& terminator) {
    switch (kind_) {
    case UnitKind::file:
        // Unlike on the console, trailing blanks become part of the file's record.
        putBlanks(terminator, record_.pendingBlanks);
        putBytes(terminator, "\r\n", 2);
        break;
    case UnitKind::console: endConsoleRecord(); break;
    case UnitKind::nullDevice: break;
    }
    record_ = OutputRecord{};
}

// --- Input records ------------------------------------------------------

void Unit::prepareInput(Terminator& terminator) {
    switch (kind_) {
    case UnitKind::console:
        if (console_->beginInput()) window_.emptyInput();
        // Bytes left from output must not be taken as input, even when the console asks for no
        // emptying.
        if (window_.use() != BufferUse::input) window_.emptyInput();
        break;
    case UnitKind::file:
        if (window_.use() == BufferUse::output) {
            // The held block must be written before the window turns to input. The read statement
            // sets this off, so a write failure is reported as its own.
            terminator.checkFileOutput(file_.writeBlock(terminator.system(), window_), StatementKind::read,
                                fileName());
            window_.beginInputAfterOutput();
        }
        break;
    case UnitKind::nullDevice: break;
    }
}

bool Unit::refillFromConsole(Terminator& terminator) {
    char* space = window_.inputSpace();
    std::size_t count = 0;
    switch (console_->read(space, window_.capacity(), count)) {
    case ConsoleRead::data: break;
    case ConsoleRead::failed: terminator.raise(error::readFailed, StatementKind::read, fileName());
    case ConsoleRead::tooLong: terminator.raise(error::consoleLineTooLong, StatementKind::read, fileName());
    }
    return window_.acceptInput(count) == RefillResult::data;
}

// Refills the window; false at the end of the data.
bool Unit::refill(Terminator& terminator) {
    switch (kind_) {
    case UnitKind::nullDevice:
        // Even with no data the window goes through the same steps as for a real read, and is told
        // of zero bytes.
        window_.inputSpace();
        return window_.acceptInput(0) == RefillResult::data;
    case UnitKind::file: {
        RefillResult result = RefillResult::ended;
        const platform::Failure failure = file_.readNextBlock(terminator.system(), window_, result);
        if (failure != platform::Failure::none) {
            terminator.raiseFileFailure(FileOperation::read, failure, StatementKind::read, fileName());
        }
        return result == RefillResult::data;
    }
    case UnitKind::console: break;
    }
    return refillFromConsole(terminator);
}

// The end of the data is the statement's failure 6501.
void Unit::refillOrEnd(Terminator& terminator) {
    if (!refill(terminator)) terminator.raise(error::endOfData, StatementKind::read, fileName());
}

unsigned char Unit::nextCharAfterRefill(Terminator& terminator) {
    refillOrEnd(terminator);
    return nextChar(terminator);
}

void Unit::endInputRecord(Terminator& terminator) {
    if (isConsole() && console_->inputIsTerminal()) {
        // The rest of the typed line, reading one first if none has been
        // read since the statement began waiting for it.
        if (!console_->lineReadSinceEmptied()) refillOrEnd(terminator);
        // What is left of the line goes without a search for its line feed.
        window_.dropPending();
    } else {
        // The condition does all the work; the loop ends at a line feed or through the failure
        // nextChar raises at the end of the data.
        while (nextChar(terminator) != '\n') {
        }
    }
    if (isConsole()) console_->typedLineEnded();
}

std::size_t Unit::readRecord(Terminator& terminator, char* into, std::size_t capacity) {
    std::size_t kept = 0;
    for (unsigned char c = nextChar(terminator); c != '\n'; c = nextChar(terminator)) {
        // Characters beyond the capacity are still taken, so the whole record is passed over. From
        // "AB\r\nCD" with capacity 1, "A" is kept, 1 is returned and the next byte is 'C'. No zero
        // byte is added.
        if (c != '\r' && kept < capacity) into[kept++] = static_cast<char>(c);
    }
    // Without this step back, endInputRecord would search on from the next record and lose it.
    unreadChar();  // the line feed ends the record
    endInputRecord(terminator);
    return kept;
}

// --- Closing ------------------------------------------------------------

void Unit::close(Terminator& terminator, bool deleteFile) {
    if (kind_ != UnitKind::file) return;
    const platform::Failure failure = file_.close(terminator.system(), window_, !deleteFile);
    if (deleteFile) terminator.system().remove(name_.data());
    // Checked last, so that a failed close does not keep the file from being removed.
    terminator.checkFileOutput(failure, StatementKind::close, fileName());
}

}  // namespace textio
