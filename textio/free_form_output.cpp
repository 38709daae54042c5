#include "textio/free_form_output.h"

#include "textio/open_close.h"
#include "textio/run.h"
#include "textio/unit.h"

namespace textio {

void writeFreeFormText(Runtime& run, int unitNumber, const TextItem* items, std::size_t count) {
    Unit& unit = startOutputStatement(run, unitNumber);
    unit.addPendingBlanks(1);  // the record's leading blank
    std::size_t room = freeFormLineWidth;
    for (std::size_t i = 0; i < count; ++i) {
        const char* characters = items[i].characters;
        std::size_t left = items[i].length;
        // Items follow one another with nothing between them: appendToRecord
        // has put in the owed blanks, so only the leading blank of a record
        // that has no text yet can still be owed here.
        for (;;) {
            if (left < room) {
                unit.appendToRecord(run, characters, left);
                room -= left;
                break;
            }
            // The item fills the record: the rest goes on in a new one, and
            // an item that ends exactly there leaves the new record empty.
            unit.appendToRecord(run, characters, room);
            characters += room;
            left -= room;
            unit.endOutputRecord(run);
            unit.addPendingBlanks(1);
            room = freeFormLineWidth;
            if (left == 0) break;
        }
    }
    unit.endOutputRecord(run);
}

void writeFreeFormText(Runtime& run, int unitNumber, std::initializer_list<TextItem> items) {
    writeFreeFormText(run, unitNumber, items.begin(), items.size());
}

}  // namespace textio
