/*
 * Keeps the numbered slots by linear scans: a slot counts only while its used flag is set, and
 * take closes the number's old unit before claiming the first free slot, so a number does not hold
 * two.
 */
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

bool UnitTable::hasRoomFor(int number) { return find(number) != nullptr || firstFree() != nullptr; }

Unit& UnitTable::take(Terminator& terminator, int number) {
    if (UnitSlot* existing = find(number)) close(terminator, *existing, false);
    // Not null once hasRoomFor(number) held: a slot was free, or the close above freed one.
    UnitSlot* slot = firstFree();
    slot->used = true;
    slot->number = number;
    return slot->unit;
}

void UnitTable::close(Terminator& terminator, UnitSlot& slot, bool deleteFile) {
    slot.used = false;
    slot.unit.close(terminator, deleteFile);
}

void UnitTable::closeAll(Terminator& terminator) {
    for (UnitSlot& slot : slots_) {
        if (slot.used) close(terminator, slot, false);
    }
}

}  // namespace textio
