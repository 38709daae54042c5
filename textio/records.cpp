// Records on units: output records on files (block-buffered, CR LF) and on
// the console (first-character control, line end written late), and the
// byte-by-byte input side.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "textio/failures.h"
#include "textio/runtime.h"
#include "textio/units.h"
#include "textio/units_internal.h"

namespace textio {
namespace {

constexpr char controlZ = 26;

void writeConsole(Runtime& run, std::string_view bytes) {
    run.system.writeStream(platform::Stream::output, bytes.data(), bytes.size());
}

// What the first character of a console record writes before the record.
void firstCharacterControl(Runtime& run, Unit& unit, char first) {
    const bool pending = unit.lineEndPending;
    switch (first) {
    case '0': writeConsole(run, pending ? "\r\n\r\n" : "\r\n"); break;
    case '1': writeConsole(run, std::string_view("\r\n\f\r \r", 6)); break;
    case '+': writeConsole(run, "\r"); break;
    default:
        if (pending) writeConsole(run, "\r\n");
        break;
    }
}

// Writes what the console buffer holds of the current record: the first
// part of a record goes out after its carriage control, without its first character.
void showConsolePart(Runtime& run, Unit& unit) {
    const char* bytes = unit.buffer.data();
    std::size_t count = unit.position;
    if (!unit.recordShownInPart) {
        firstCharacterControl(run, unit, count > 0 ? bytes[0] : ' ');
        if (count > 0) {
            ++bytes;
            --count;
        }
        unit.recordShownInPart = true;
    }
    writeConsole(run, {bytes, count});
    unit.position = 0;
}

void putBytes(Runtime& run, Unit& unit, const char* bytes, std::size_t count) {
    while (count > 0) {
        std::size_t room = unit.capacity - unit.position;
        std::size_t now = std::min(room, count);
        std::memcpy(unit.buffer.data() + unit.position, bytes, now);
        unit.position += now;
        bytes += now;
        count -= now;
        if (unit.position == unit.capacity) {
            if (unit.kind == UnitKind::file) {
                writeFileBlock(run, unit, StatementKind::write);
            } else {
                showConsolePart(run, unit);
            }
        }
    }
    if (unit.kind == UnitKind::file) unit.holdsUnwritten = unit.position > 0;
}

void putBlanks(Runtime& run, Unit& unit, std::size_t count) {
    static constexpr char blanks[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    while (count > 0) {
        std::size_t now = std::min(count, sizeof blanks);
        putBytes(run, unit, blanks, now);
        count -= now;
    }
}

void beginRecord(Unit& unit) {
    unit.recordLength = 0;
    unit.pendingBlanks = 0;
    unit.recordShownInPart = false;
}

// The first output on a file opened with its contents cuts it at the current
// position, so no tail of the old contents survives the new records.
void prepareFileOutput(Runtime& run, Unit& unit) {
    if (unit.use == BufferUse::input) {
        unit.bufferFilePosition += unit.position;
        unit.position = 0;
        unit.validEnd = 0;
    }
    if (!unit.written) {
        platform::Failure failure = run.system.cutAt(unit.handle, unit.bufferFilePosition);
        if (failure != platform::Failure::none) {
            raiseRunTimeError(run, writeErrorNumber(failure), StatementKind::write,
                              unit.fileName());
        }
        unit.written = true;
    }
    if (unit.use != BufferUse::output) {
        unit.use = BufferUse::output;
        unit.position = 0;
    }
}

// Refills the input buffer.  Returns false at the end of the data.
bool refill(Runtime& run, Unit& unit) {
    std::size_t count = 0;
    platform::Failure failure = platform::Failure::none;
    switch (unit.kind) {
    case UnitKind::nullDevice: break;
    case UnitKind::file:
        unit.bufferFilePosition += unit.validEnd;
        failure = run.system.readAt(unit.handle, unit.bufferFilePosition, unit.buffer.data(),
                                    unit.capacity, count);
        break;
    case UnitKind::console:
        count = run.system.readInput(unit.buffer.data(), unit.capacity, failure);
        unit.filledSinceEmptied = true;
        break;
    }
    unit.use = BufferUse::input;
    unit.position = 0;
    unit.validEnd = 0;
    if (failure != platform::Failure::none) {
        raiseRunTimeError(run, error::readFailed, StatementKind::read, unit.fileName());
    }
    if (unit.isConsole()) {
        // Ctrl-Z typed last on a line ends the console's data.
        if (count >= 3 && unit.buffer[count - 3] == controlZ) count = 0;
        if (run.inputIsTerminal && count == unit.capacity && unit.buffer[count - 1] != '\n') {
            raiseRunTimeError(run, error::consoleLineTooLong, StatementKind::read,
                              unit.fileName());
        }
    }
    if (count == 0) {
        // Data that end without a line feed get one, so their last record ends too.
        if (unit.lastDelivered == '\n') return false;
        unit.buffer[0] = '\n';
        count = 1;
    }
    unit.validEnd = count;
    return true;
}

}  // namespace

int writeErrorNumber(platform::Failure failure) {
    return failure == platform::Failure::noSpace ? error::noSpace : error::writeAccessDenied;
}

void writeFileBlock(Runtime& run, Unit& unit, StatementKind kind) {
    if (unit.position == 0) return;
    platform::Failure failure =
        run.system.writeAt(unit.handle, unit.bufferFilePosition, unit.buffer.data(), unit.position);
    if (failure == platform::Failure::none) unit.bufferFilePosition += unit.position;
    // A block that could not be written is dropped: it is reported once, and
    // the end of the run does not try it again.
    unit.position = 0;
    unit.holdsUnwritten = false;
    if (failure != platform::Failure::none) {
        raiseRunTimeError(run, writeErrorNumber(failure), kind, unit.fileName());
    }
}

void endConsoleLine(Runtime& run) {
    Unit& console = run.consoleOutput();
    if (console.lineEndPending) {
        writeConsole(run, "\r\n");
        console.lineEndPending = false;
    }
}

Unit& startOutputStatement(Runtime& run, int unitNumber) {
    Unit& unit = unitForStatement(run, unitNumber, BufferUse::output);
    switch (unit.kind) {
    case UnitKind::file: prepareFileOutput(run, unit); break;
    case UnitKind::console:
        unit.use = BufferUse::output;
        unit.position = 0;
        break;
    case UnitKind::nullDevice: break;
    }
    beginRecord(unit);
    return unit;
}

void appendToRecord(Runtime& run, Unit& unit, const char* characters, std::size_t count) {
    unit.recordLength += unit.pendingBlanks + count;
    if (unit.kind != UnitKind::nullDevice) {
        putBlanks(run, unit, unit.pendingBlanks);
        unit.pendingBlanks = 0;
        putBytes(run, unit, characters, count);
    }
    unit.pendingBlanks = 0;
}

void endOutputRecord(Runtime& run, Unit& unit) {
    switch (unit.kind) {
    case UnitKind::file:
        putBlanks(run, unit, unit.pendingBlanks);
        putBytes(run, unit, "\r\n", 2);
        break;
    case UnitKind::console:
        // Blanks still owed are not shown; an empty record counts as one blank.
        if (unit.recordLength == 0) {
            unit.buffer[0] = ' ';
            unit.position = 1;
        }
        showConsolePart(run, unit);
        unit.lineEndPending = true;
        break;
    case UnitKind::nullDevice: break;
    }
    beginRecord(unit);
}

Unit& startInputStatement(Runtime& run, int unitNumber) {
    Unit& unit = unitForStatement(run, unitNumber, BufferUse::input);
    if (unit.isConsole()) {
        if (run.consoleShared()) {
            if (unit.lineEndPending) writeConsole(run, "\r\n");  // the flag stays until the record ends
            unit.position = 0;
            unit.validEnd = 0;
            unit.filledSinceEmptied = false;
        }
        if (unit.use != BufferUse::input) {
            unit.position = 0;
            unit.validEnd = 0;
        }
        unit.use = BufferUse::input;
        return unit;
    }
    if (unit.use == BufferUse::output) {
        writeFileBlock(run, unit, StatementKind::read);
        unit.validEnd = 0;
    }
    unit.use = BufferUse::input;
    return unit;
}

unsigned char nextCharAfterRefill(Runtime& run, Unit& unit) {
    if (!refill(run, unit)) {
        raiseRunTimeError(run, error::endOfData, StatementKind::read, unit.fileName());
    }
    return nextChar(run, unit);
}

void unreadChar(Unit& unit) {
    if (unit.position > 0) --unit.position;
}

void dropTypedLine(Runtime& run, Unit& unit) {
    if (!unit.filledSinceEmptied && !refill(run, unit)) {
        raiseRunTimeError(run, error::endOfData, StatementKind::read, unit.fileName());
    }
    if (unit.validEnd > 0) unit.lastDelivered = unit.buffer[unit.validEnd - 1];
    unit.position = unit.validEnd;
}

}  // namespace textio
