#include "textio/free_form_output.h"

namespace textio {

FreeFormOutput::FreeFormOutput(UnitMap& units, int unit)
    : terminator_(units.terminator()), unit_(units.startOutputStatement(unit)) {
    unit_.addPendingBlanks(1);  // the record's leading blank
}

void FreeFormOutput::outputText(TextItem item) {
    const char* characters = item.characters;
    std::size_t left = item.length;
    // Items follow one another with nothing between them: appendToRecord
    // has put in the owed blanks, so only the leading blank of a record
    // that has no text yet can still be owed here.
    for (;;) {
        if (left < room_) {
            unit_.appendToRecord(terminator_, characters, left);
            room_ -= left;
            return;
        }
        // The item fills the record: the rest goes on in a new one, and
        // an item that ends exactly there leaves the new record empty.
        unit_.appendToRecord(terminator_, characters, room_);
        characters += room_;
        left -= room_;
        unit_.endOutputRecord(terminator_);
        unit_.addPendingBlanks(1);
        room_ = freeFormLineWidth;
        if (left == 0) return;
    }
}

void FreeFormOutput::end() { unit_.endOutputRecord(terminator_); }

}  // namespace textio
