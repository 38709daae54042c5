#include "textio/edited_output.h"

#include <algorithm>
#include <bit>

#include "textio/terminator.h"

namespace textio {

namespace {

// An allocation of the statement that failed (`allocated` false) is its failure 6700.
void withMemory(Terminator& terminator, bool allocated) {
    if (!allocated) terminator.raise(error::noMemory, StatementKind::none, {});
}

}  // namespace

EditedOutput::EditedOutput(UnitMap& units, EditedOutputMemory& memory, int unit,
                           const char* format, int length)
    : units_(units), terminator_(units.terminator()), memory_(memory), unit_(unit) {
    if (unit != consoleOutputUnit && (unit < lowestUnitNumber || unit > highestUnitNumber)) {
        terminator_.raise(error::unitNumberOutOfRange, StatementKind::none, {});
    }
    memory_.values.clear();
    withMemory(terminator_, compileFormat(FormatString{format, length}, memory_.format));
}

void EditedOutput::outputReal(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    GrowingArray<std::uint64_t>& values = memory_.values;
    if (values.size() < values.capacity()) [[likely]] {
        static_cast<void>(values.push_back(bits));  // there is room
        return;
    }
    withMemory(terminator_, values.push_back(bits));
}

void EditedOutput::end() {
    // Edited output adds nothing of its own to a record: no blank is owed.
    Unit& unit = units_.startOutputStatement(unit_);
    position_ = 0;
    remainingRepeats_ = 0;

    for (const std::uint64_t bits : memory_.values) {
        nextField(unit, true);
        putField(unit, std::bit_cast<double>(bits));
    }
    nextField(unit, false);

    // Output has stopped: blanks still owed are dropped.
    unit.dropPendingBlanks();
    unit.endOutputRecord(terminator_);
    memory_.values.clear();
}

void EditedOutput::nextField(Unit& unit, bool valueWaiting) {
    if (--remainingRepeats_ > 0) return;  // the current field again
    for (;;) {
        const FormatOperation& operation = memory_.format.operations[position_];
        switch (operation.kind) {
        case OperationKind::quotedText: {
            std::string_view text = memory_.format.quotedText(operation);
            if (!text.empty()) unit.appendToRecord(terminator_, text.data(), text.size());
            ++position_;
            break;
        }
        case OperationKind::fixedField:
            current_ = operation.field;
            remainingRepeats_ = operation.field.repeatCount;
            ++position_;
            return;
        case OperationKind::endOfFormat:
            if (!valueWaiting) return;
            if (!memory_.format.hasFixedField) {
                terminator_.raise(error::valuesBeyondFormat, StatementKind::write, unit.fileName());
            }
            // Values remain: the record is ended and the format taken again
            // from its start for a new record.
            unit.endOutputRecord(terminator_);
            position_ = 0;
            break;
        case OperationKind::fault:
            terminator_.raise(operation.faultNumber, StatementKind::write, unit.fileName());
        }
    }
}

// The text stands at the right end of its field with blanks in front of it;
// a text wider than the field, or one too long to be built, makes the field
// w asterisks.  An infinity's or NaN's field is always exactly w characters.
void EditedOutput::putField(Unit& unit, double value) {
    const FieldText text = renderFixedField(value, current_.width, current_.decimals, memory_.field);
    const auto width = static_cast<std::size_t>(current_.width);
    if (!text.built || (!text.marker && text.length > width)) {
        appendRepeated(unit, '*', width);
        return;
    }
    unit.addPendingBlanks(width - text.length - text.fullStops);
    unit.appendToRecord(terminator_, memory_.field.data(), text.length);
    appendRepeated(unit, '.', text.fullStops);
}

// `count` copies of `c`, put in from the field buffer a buffer's worth at a time.
void EditedOutput::appendRepeated(Unit& unit, char c, std::size_t count) {
    std::fill_n(memory_.field.begin(), std::min(count, memory_.field.size()), c);
    while (count > 0) {
        std::size_t part = std::min(count, memory_.field.size());
        unit.appendToRecord(terminator_, memory_.field.data(), part);
        count -= part;
    }
}

}  // namespace textio
