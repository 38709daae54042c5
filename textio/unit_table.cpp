/*
 * Taking, finding and closing all go by the used flags, scanned from slot 0.
 */
#include "textio/unit_table.h"

#include <new>

namespace textio {

UnitSlot* UnitTable::find(int number) {
    for (std::size_t k = 0; k < unitTableSlots; ++k) {
        // The flag is tested first, since a never-taken slot's number is unset and a freed slot
        // keeps its old one.
        if (used_[k] && slots_[k].number == number) return &slots_[k];
    }
    return nullptr;
}

UnitSlot* UnitTable::firstFree() {
    for (std::size_t k = 0; k < unitTableSlots; ++k) {
        if (!used_[k]) return &slots_[k];
    }
    return nullptr;
}

bool UnitTable::hasRoomFor(int number) { return find(number) != nullptr || firstFree() != nullptr; }

Unit& UnitTable::take(Terminator& terminator, int number) {
    if (UnitSlot* existing = find(number)) close(terminator, *existing, false);
    // Not null after hasRoomFor, as the close above frees a slot even in a full table. A number
    // reconnected from slot 3 moves to slot 1 if that is the first free.
    UnitSlot* slot = firstFree();
    used_[indexOf(*slot)] = true;
    slot->number = number;
    return *new (&slot->unit) Unit;
}

void UnitTable::close(Terminator& terminator, UnitSlot& slot, bool deleteFile) {
    used_[indexOf(slot)] = false;
    slot.unit.close(terminator, deleteFile);
}

void UnitTable::closeAll(Terminator& terminator) {
    for (std::size_t k = 0; k < unitTableSlots; ++k) {
        // Skips slots already freed, so a repeated call closes only what is left.
        if (used_[k]) close(terminator, slots_[k], false);
    }
}

}  // namespace textio
