/*
 * Carries a statement's characters to its unit: startOutputStatement begins an empty record,
 * appendToRecord adds to it and endOutputRecord finishes it, in that order. Trailing blanks are
 * only counted in record.pendingBlanks until more characters or the record's end settle them.
 * Input and output statements find their unit by the same lookup, and input on a file first writes
 * out what output left in the buffer.
 */
#include "textio/record.h"

#include <algorithm>

#include "textio/console.h"
#include "textio/failures.h"
#include "textio/open_close.h"
#include "textio/run.h"

namespace textio {
namespace {

// Fills the unit's buffer; a full buffer is written as a block to a file,
// or shown on the console as a part of the record.
void putBytes(Runtime& run, Unit& unit, const char* bytes, std::size_t count) {
    while (count > 0) {
        const std::size_t now = std::min(unit.buffer.room(), count);
        unit.buffer.append(bytes, now);
        bytes += now;
        count -= now;
        // Flushing as soon as the buffer is full, not at the next call, leaves room for whatever
        // comes next. With room for 10 and 25 bytes to put, 10 complete the block and 15 start the
        // following one. Callers keep the null device out, as the else branch takes any unit but a
        // file for the console.
        if (unit.buffer.room() > 0) continue;
        if (unit.kind == UnitKind::file) {
            checkFileOutput(run, unit.buffer.writeBlock(run.system), StatementKind::write,
                            unit.fileName());
        } else {
            run.console.showRecordPart(unit);
        }
    }
}

void putBlanks(Runtime& run, Unit& unit, std::size_t count) {
    static constexpr char blanks[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    // 70 blanks go out as 32, 32 and 6.
    while (count > 0) {
        const std::size_t now = std::min(count, sizeof blanks);
        putBytes(run, unit, blanks, now);
        count -= now;
    }
}

}  // namespace

Unit& unitForStatement(Runtime& run, int unitNumber, BufferUse use) {
    Unit& console = use == BufferUse::output ? run.console.output() : run.console.input();
    if (unitNumber == consoleOutputUnit || unitNumber == consoleInputUnit) return console;
    UnitSlot* slot = run.units.find(unitNumber);
    if (slot == nullptr) {
        // Tested only after the lookup, so a file connected to unit 0 wins over the console.
        if (unitNumber == 0) return console;
        openUnit(run, unitNumber, "", 0);
        slot = run.units.find(unitNumber);
    }
    // A number connected to the console by name shares the console's own units, so `use` picks the
    // right one here too.
    if (slot->unit.kind == UnitKind::console) return console;
    return slot->unit;
}

Unit& startOutputStatement(Runtime& run, int unitNumber) {
    Unit& unit = unitForStatement(run, unitNumber, BufferUse::output);
    switch (unit.kind) {
    case UnitKind::file:
        checkFileOutput(run, unit.buffer.beginFileOutput(run.system), StatementKind::write,
                        unit.fileName());
        break;
    case UnitKind::console: unit.buffer.beginConsoleOutput(); break;
    case UnitKind::nullDevice: break;
    }
    unit.record = OutputRecord{};
    return unit;
}

void appendToRecord(Runtime& run, Unit& unit, const char* characters, std::size_t count) {
    // Length 3 with 2 blanks owed and 4 new characters becomes 9. The null device is counted as
    // well, though it gets no bytes.
    unit.record.length += unit.record.pendingBlanks + count;
    if (unit.kind != UnitKind::nullDevice) {
        putBlanks(run, unit, unit.record.pendingBlanks);
        unit.record.pendingBlanks = 0;
        putBytes(run, unit, characters, count);
    }
    unit.record.pendingBlanks = 0;
}

void endOutputRecord(Runtime& run, Unit& unit) {
    switch (unit.kind) {
    case UnitKind::file:
        // A file keeps the record's trailing blanks, so they must precede the CR LF; for the
        // console they are still owed when endRecord is called.
        putBlanks(run, unit, unit.record.pendingBlanks);
        putBytes(run, unit, "\r\n", 2);
        break;
    case UnitKind::console: run.console.endRecord(unit); break;
    case UnitKind::nullDevice: break;
    }
    unit.record = OutputRecord{};
}

Unit& startInputStatement(Runtime& run, int unitNumber) {
    Unit& unit = unitForStatement(run, unitNumber, BufferUse::input);
    switch (unit.kind) {
    case UnitKind::console: run.console.beginInput(); break;
    case UnitKind::file:
        // Held output has to reach the file before the buffer turns to input. A file already being
        // read keeps its buffer and goes on where the last statement stopped.
        if (unit.buffer.use() == BufferUse::output) {
            checkFileOutput(run, unit.buffer.writeBlock(run.system), StatementKind::read,
                            unit.fileName());
            unit.buffer.beginFileInput();
        }
        break;
    case UnitKind::nullDevice: break;
    }
    return unit;
}

}  // namespace textio
