#include "textio/free_form_output.h"

#include "textio/run.h"
#include "textio/record.h"

namespace textio {

void writeFreeFormText(Runtime& run, int unitNumber, const TextItem* items, std::size_t count) {
    Unit& unit = startOutputStatement(run, unitNumber);
    unit.record.pendingBlanks = 1;  // the record's leading blank
    std::size_t room = freeFormLineWidth;
    for (std::size_t i = 0; i < count; ++i) {
        const char* characters = items[i].characters;
        std::size_t left = items[i].length;
        for (;;) {
            // Items follow one another with nothing between them; only the
            // leading blank of a record that has no text yet is still owed.
            if (unit.record.pendingBlanks != 1) unit.record.pendingBlanks = 0;
            if (left < room) {
                appendToRecord(run, unit, characters, left);
                room -= left;
                break;
            }
            // The item fills the record: the rest goes on in a new one, and
            // an item that ends exactly there leaves the new record empty.
            appendToRecord(run, unit, characters, room);
            characters += room;
            left -= room;
            endOutputRecord(run, unit);
            unit.record.pendingBlanks = 1;
            room = freeFormLineWidth;
            if (left == 0) break;
        }
    }
    endOutputRecord(run, unit);
}

void writeFreeFormText(Runtime& run, int unitNumber, std::initializer_list<TextItem> items) {
    writeFreeFormText(run, unitNumber, items.begin(), items.size());
}

}  // namespace textio
