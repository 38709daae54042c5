#include "textio/unit.h"

#include "textio/console.h"
#include "textio/failures.h"
#include "textio/run.h"

namespace textio {
namespace {

// Refills the unit's buffer; false at the end of the data.
bool refill(Runtime& run, Unit& unit) {
    switch (unit.kind) {
    case UnitKind::nullDevice:
        unit.buffer.inputSpace();
        return unit.buffer.acceptInput(0) == RefillResult::data;
    case UnitKind::file: {
        platform::Failure failure = platform::Failure::none;
        const RefillResult result = unit.buffer.refillFromFile(run.system, failure);
        if (failure != platform::Failure::none) {
            raiseRunTimeError(run, error::readFailed, StatementKind::read, unit.fileName(), failure);
        }
        return result == RefillResult::data;
    }
    case UnitKind::console: break;
    }
    switch (run.console.refill()) {
    case ConsoleRead::data: return true;
    case ConsoleRead::ended: return false;
    case ConsoleRead::failed:
        raiseRunTimeError(run, error::readFailed, StatementKind::read, unit.fileName());
    case ConsoleRead::tooLong:
        raiseRunTimeError(run, error::consoleLineTooLong, StatementKind::read, unit.fileName());
    }
    return false;
}

}  // namespace

UnitSlot* UnitTable::find(int number) {
    for (UnitSlot& slot : slots) {
        if (slot.used && slot.number == number) return &slot;
    }
    return nullptr;
}

UnitSlot* UnitTable::firstFree() {
    for (UnitSlot& slot : slots) {
        if (!slot.used) return &slot;
    }
    return nullptr;
}

unsigned char nextCharAfterRefill(Runtime& run, Unit& unit) {
    if (!refill(run, unit)) {
        raiseRunTimeError(run, error::endOfData, StatementKind::read, unit.fileName());
    }
    return nextChar(run, unit);
}

void dropTypedLine(Runtime& run, Unit& unit) {
    if (!run.console.lineReadSinceEmptied() && !refill(run, unit)) {
        raiseRunTimeError(run, error::endOfData, StatementKind::read, unit.fileName());
    }
    unit.buffer.dropPending();
}

}  // namespace textio
