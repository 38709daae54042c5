#include "textio/edited_output.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "textio/failures.h"
#include "textio/record.h"

namespace textio {

namespace {

// A value is stored as the bits of its double and rendered from those bits:
// no floating-point operation is done on it between the statement's list
// and its field text.
constexpr std::size_t valueSize = sizeof(std::uint64_t);

// Runs `allocate`; an allocation that fails is the statement's failure 6700.
// The failure is raised outside the handler, so no exception is in flight
// while the run ends.
template <class Allocate>
void withMemory(Runtime& run, Allocate&& allocate) {
    bool noMemory = false;
    try {
        allocate();
    } catch (const std::bad_alloc&) {
        noMemory = true;
    }
    if (noMemory) raiseRunTimeError(run, error::noMemory, StatementKind::none, {});
}

}  // namespace

EditedOutput::EditedOutput(Runtime& run) : run_(run) {
    withMemory(run_, [this] {
        values_.reset(new unsigned char[valueBufferStep]);
        valueCapacity_ = valueBufferStep;
    });
}

void EditedOutput::startEditedOutput(int unit, const char* format, int length) {
    if (unit != consoleOutputUnit && (unit < lowestUnitNumber || unit > highestUnitNumber)) {
        raiseRunTimeError(run_, error::unitNumberOutOfRange, StatementKind::none, {});
    }
    unit_ = unit;
    valueBytes_ = 0;
    withMemory(run_, [&] { compileFormat(FormatString{format, length}, format_); });
}

void EditedOutput::addRealValue(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    std::memcpy(values_.get() + valueBytes_, &bits, valueSize);
    valueBytes_ += valueSize;
    if (valueCapacity_ - valueBytes_ < valueReserve) growValueBuffer();
}

void EditedOutput::growValueBuffer() {
    withMemory(run_, [this] {
        std::unique_ptr<unsigned char[]> larger(new unsigned char[valueCapacity_ + valueBufferStep]);
        std::memcpy(larger.get(), values_.get(), valueBytes_);
        values_ = std::move(larger);
        valueCapacity_ += valueBufferStep;
    });
}

void EditedOutput::endEditedOutput() {
    Unit& unit = startOutputStatement(run_, unit_);
    unit.record.pendingBlanks = 0;  // edited output adds nothing of its own to a record
    position_ = 0;
    remainingRepeats_ = 0;

    for (std::size_t offset = 0; offset < valueBytes_; offset += valueSize) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, values_.get() + offset, valueSize);
        nextField(unit, true);  // with a value waiting it finds a field or fails
        putField(unit, std::bit_cast<double>(bits));
    }
    nextField(unit, false);

    // Output has stopped: blanks still owed are dropped.
    unit.record.pendingBlanks = 0;
    endOutputRecord(run_, unit);
    valueBytes_ = 0;
}

bool EditedOutput::nextField(Unit& unit, bool valueWaiting) {
    if (--remainingRepeats_ > 0) return valueWaiting;  // the current field again
    for (;;) {
        const FormatOperation& operation = format_.operations[position_];
        switch (operation.kind) {
        case OperationKind::quotedText: {
            std::string_view text = format_.quotedText(operation);
            if (!text.empty()) appendToRecord(run_, unit, text.data(), text.size());
            ++position_;
            break;
        }
        case OperationKind::fixedField:
            current_ = operation.field;
            remainingRepeats_ = operation.field.repeatCount;
            ++position_;
            return valueWaiting;
        case OperationKind::endOfFormat:
            if (!valueWaiting) return false;
            if (!format_.hasFixedField) {
                raiseRunTimeError(run_, error::valuesBeyondFormat, StatementKind::write,
                                  unit.fileName());
            }
            // Values remain: the record is ended and the format taken again
            // from its start for a new record.
            endOutputRecord(run_, unit);
            position_ = 0;
            break;
        case OperationKind::fault:
            raiseRunTimeError(run_, 6000 + operation.faultCode, StatementKind::write,
                              unit.fileName());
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
    unit.record.pendingBlanks += width - text.length - text.fullStops;
    appendToRecord(run_, unit, field_.data(), text.length);
    appendRepeated(unit, '.', text.fullStops);
}

// `count` copies of `c`, put in from the field buffer a buffer's worth at a time.
void EditedOutput::appendRepeated(Unit& unit, char c, std::size_t count) {
    std::fill_n(field_.begin(), std::min(count, field_.size()), c);
    while (count > 0) {
        std::size_t part = std::min(count, field_.size());
        appendToRecord(run_, unit, field_.data(), part);
        count -= part;
    }
}

}  // namespace textio
