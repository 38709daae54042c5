#include "textio/edited_output.h"

#include <algorithm>
#include <bit>

#include "textio/failures.h"
#include "textio/open_close.h"
#include "textio/run.h"
#include "textio/unit.h"

namespace textio {

namespace {

// An allocation of the statement that failed (`allocated` false) is its failure 6700.
void withMemory(Runtime& run, bool allocated) {
    if (!allocated) run.raise(error::noMemory, StatementKind::none, {});
}

}  // namespace

EditedOutput::EditedOutput(Runtime& run) : run_(run) {
    static_cast<void>(values_.reserve(valuesReserved));  // told by ready()
}

void EditedOutput::startEditedOutput(int unit, const char* format, int length) {
    if (unit != consoleOutputUnit && (unit < lowestUnitNumber || unit > highestUnitNumber)) {
        run_.raise(error::unitNumberOutOfRange, StatementKind::none, {});
    }
    unit_ = unit;
    values_.clear();
    withMemory(run_, compileFormat(FormatString{format, length}, format_));
}

void EditedOutput::addRealValue(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if (values_.size() < values_.capacity()) [[likely]] {
        static_cast<void>(values_.push_back(bits));  // there is room
        return;
    }
    withMemory(run_, values_.push_back(bits));
}

void EditedOutput::endEditedOutput() {
    // Edited output adds nothing of its own to a record: no blank is owed.
    Unit& unit = startOutputStatement(run_, unit_);
    position_ = 0;
    remainingRepeats_ = 0;

    for (const std::uint64_t bits : values_) {
        nextField(unit, true);
        putField(unit, std::bit_cast<double>(bits));
    }
    nextField(unit, false);

    // Output has stopped: blanks still owed are dropped.
    unit.dropPendingBlanks();
    unit.endOutputRecord(run_);
    values_.clear();
}

void EditedOutput::nextField(Unit& unit, bool valueWaiting) {
    if (--remainingRepeats_ > 0) return;  // the current field again
    for (;;) {
        const FormatOperation& operation = format_.operations[position_];
        switch (operation.kind) {
        case OperationKind::quotedText: {
            std::string_view text = format_.quotedText(operation);
            if (!text.empty()) unit.appendToRecord(run_, text.data(), text.size());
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
            if (!format_.hasFixedField) {
                run_.raise(error::valuesBeyondFormat, StatementKind::write, unit.fileName());
            }
            // Values remain: the record is ended and the format taken again
            // from its start for a new record.
            unit.endOutputRecord(run_);
            position_ = 0;
            break;
        case OperationKind::fault:
            run_.raise(operation.faultNumber, StatementKind::write, unit.fileName());
        }
    }
}

// The text stands at the right end of its field with blanks in front of it;
// a text wider than the field, or one too long to be built, makes the field
// w asterisks.  An infinity's or NaN's field is always exactly w characters.
void EditedOutput::putField(Unit& unit, double value) {
    const FieldText text = renderFixedField(value, current_.width, current_.decimals, field_);
    const auto width = static_cast<std::size_t>(current_.width);
    if (!text.built || (!text.marker && text.length > width)) {
        appendRepeated(unit, '*', width);
        return;
    }
    unit.addPendingBlanks(width - text.length - text.fullStops);
    unit.appendToRecord(run_, field_.data(), text.length);
    appendRepeated(unit, '.', text.fullStops);
}

// `count` copies of `c`, put in from the field buffer a buffer's worth at a time.
void EditedOutput::appendRepeated(Unit& unit, char c, std::size_t count) {
    std::fill_n(field_.begin(), std::min(count, field_.size()), c);
    while (count > 0) {
        std::size_t part = std::min(count, field_.size());
        unit.appendToRecord(run_, field_.data(), part);
        count -= part;
    }
}

}  // namespace textio
