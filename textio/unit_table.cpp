#include "textio/unit_table.h"

namespace textio {

UnitSlot* UnitTable::find(int number) {
    for (UnitSlot& slot : slots_) {
        if (slot.used && slot.number == number) return &slot;
    }
    return nullptr;
}

UnitSlot* UnitTable::firstFree() {
    for (UnitSlot& slot : slots_) {
        if (!slot.used) return &slot;
    }
    return nullptr;
}

void UnitTable::close(Terminator& run, UnitSlot& slot, bool deleteFile) {
    slot.used = false;
    slot.unit.close(run, deleteFile);
}

void UnitTable::closeAll(Terminator& run) {
    for (UnitSlot& slot : slots_) {
        if (slot.used) close(run, slot, false);
    }
}

}  // namespace textio
