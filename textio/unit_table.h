// The table of units connected to files (and to devices by name): 61 slots,
// searched in slot order by unit number.  The console units are not in it.
// It alone takes, frees and counts its slots.
#pragma once

#include <array>
#include <cstddef>

#include "textio/terminator.h"
#include "textio/unit.h"

namespace textio {

inline constexpr std::size_t unitTableSlots = 61;

// A slot's unit is made when the slot is taken, and a free slot is never
// written: a fresh table costs nothing at the start, where it lies in the
// run's static storage, which the system hands over zeroed.
struct UnitSlot {
    UnitSlot() {}
    int number;
    union {
        Unit unit;  // while the slot is taken, and after it is freed
    };
};

class UnitTable {
public:
    UnitSlot* find(int number);
    // Whether `number` can be connected: it holds a slot already, or one is free.
    bool hasRoomFor(int number);
    // The slot of a file unit whose open file satisfies `same`.
    template <class Same>
    UnitSlot* findFile(Same&& same) {
        for (std::size_t k = 0; k < unitTableSlots; ++k) {
            UnitSlot& slot = slots_[k];
            if (used_[k] && slot.unit.kind() == UnitKind::file && same(slot.unit.file())) return &slot;
        }
        return nullptr;
    }
    // The unit for `number` in the first free slot, to be connected by the
    // caller; a unit connected to `number` before is closed first, keeping
    // its file.  Only after hasRoomFor(number).
    Unit& take(Terminator& terminator, int number);
    // Closes the slot's unit and frees the slot.  The slot is free before a
    // failure is raised, so the end of the run does not meet the unit again.
    void close(Terminator& terminator, UnitSlot& slot, bool deleteFile);
    // Closes every unit, in slot order, keeping each file.
    void closeAll(Terminator& terminator);

private:
    UnitSlot* firstFree();
    std::size_t indexOf(const UnitSlot& slot) const {
        return static_cast<std::size_t>(&slot - slots_.data());
    }

    std::array<bool, unitTableSlots> used_{};  // apart from the slots, which a fresh table leaves untouched
    std::array<UnitSlot, unitTableSlots> slots_;
};

}  // namespace textio
