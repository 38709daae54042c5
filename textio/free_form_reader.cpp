#include "textio/free_form_reader.h"

#include <array>
#include <string_view>

#include "textio/failures.h"
#include "textio/number_text.h"

namespace textio {

namespace {

// Bytes that a plain value simply collects: every byte that is neither a
// separator, a record end, nor one of / * ' " ( ).
constexpr std::array<bool, 256> ordinaryBytes = [] {
    std::array<bool, 256> table{};
    table.fill(true);
    for (char c : {' ', '\t', '\r', '\n', ',', '/', '*', '\'', '"', '(', ')'}) {
        table[static_cast<unsigned char>(c)] = false;
    }
    return table;
}();

}  // namespace

FreeFormReader::FreeFormReader(UnitMap& units, int unit)
    : terminator_(units.terminator()), unit_(&units.unitFor(unit, BufferUse::input)) {
    unit_->prepareInput(terminator_);
}

void FreeFormReader::inputReal(double& variable) {
    if (lastSeparator == '/' && repeatLeft == 0) return;  // a slash has ended the statement
    if (repeatLeft != 0) {
        --repeatLeft;  // the previous value's text serves again, as it was collected
    } else {
        if (takeNumberInPlace(variable)) [[likely]] return;
        takeValue();
    }
    if (valueLength == 0) return;  // a null value
    if (valueMode != ValueMode::plain) fail(error::quotedValueForReal);

    double value = 0.0;
    switch (convertNumberText({valueText.data(), valueLength}, value)) {
    case NumberTextStatus::ok: variable = value; return;
    case NumberTextStatus::notANumber: fail(error::notANumber);
    case NumberTextStatus::tooLarge: fail(error::numberTooLarge);
    }
}

void FreeFormReader::end() {
    if (!endedAtRecordEnd) nextRecord();
}

// The common value, taken straight from the unit's buffer without a copy: a
// number text that lies wholly in the bytes the buffer holds, after blanks or
// tabs, and is ended there by a blank, a tab, a comma, a slash or a record
// end, with a value that convertCommonNumber decides.  Returns false for
// anything else, having taken only the blanks before the value; takeValue
// then collects it byte by byte from there, which is the same as if the
// blanks were its own.  That is so for a value that goes on past the
// buffer's end, a value of more than valueTextSize - 1 characters, a repeat
// form, a quoted or parenthesised value, a null value and a text that is not
// a number text in full.
bool FreeFormReader::takeNumberInPlace(double& variable) {
    Unit& unit = *unit_;
    const InputSpan input = unit.pendingInput();
    const char* start = input.begin;
    while (start != input.end && (*start == ' ' || *start == '\t')) ++start;
    const auto blanks = static_cast<std::size_t>(start - input.begin);

    double value = 0.0;
    const char* const end = convertCommonNumber(start, input.end, value);
    if (end == nullptr || end == input.end ||
        static_cast<std::size_t>(end - start) >= valueTextSize ||
        ordinaryBytes[static_cast<unsigned char>(*end)]) [[unlikely]] {
        unit.consumeInput(blanks);
        return false;
    }
    const auto length = static_cast<std::size_t>(end - input.begin);
    switch (*end) {
    case ' ':
    case '\t':
        unit.consumeInput(length + 1);
        lastSeparator = ' ';
        endedAtRecordEnd = false;
        break;
    case ',':
    case '/':
        unit.consumeInput(length + 1);
        lastSeparator = *end;
        endedAtRecordEnd = false;
        break;
    case '\r':
    case '\n':
        // The record end is left for nextRecord, as takeValue leaves it; the
        // value is already converted, so a refill there cannot disturb it.
        unit.consumeInput(length);
        nextRecord();
        lastSeparator = ' ';
        endedAtRecordEnd = true;
        break;
    default:  // an asterisk, a quote or a parenthesis after the number
        unit.consumeInput(blanks);
        return false;
    }
    variable = value;
    return true;
}

// Collects the text of one value, up to the character that ends it, which
// becomes lastSeparator.
void FreeFormReader::takeValue() {
    valueLength = 0;
    valueMode = ValueMode::plain;
    endedAtRecordEnd = false;
    countRead = false;

    for (;;) {
        const unsigned char byte = unit_->nextChar(terminator_);
        char c = static_cast<char>(byte);
        if (valueMode == ValueMode::plain && ordinaryBytes[byte]) {
            appendToValue(c);
            continue;
        }
        bool recordEnd = false;
        if (c == '\r' || c == '\n') {
            if (!crossRecordEnd()) continue;
            recordEnd = true;
            c = ' ';
        } else if (valueMode == ValueMode::quoted) {
            if (takeQuotedByte(c)) return;
            continue;
        }
        if (takeUnquotedByte(c, recordEnd)) return;
    }
}

// A record end met in a value: the step to the next record.  A quoted value
// goes on in the next record, less its first byte (false); any other value
// is ended by it as by a blank (true).
bool FreeFormReader::crossRecordEnd() {
    unit_->unreadChar();
    nextRecord();
    if (valueMode != ValueMode::quoted) return true;
    unit_->nextChar(terminator_);
    return false;
}

// One byte of a quoted value; true when the value has ended.
bool FreeFormReader::takeQuotedByte(char c) {
    if (c != quoteChar) {
        appendToValue(c);
        return false;
    }
    const char after = static_cast<char>(unit_->nextChar(terminator_));
    if (after == quoteChar) {  // a doubled quote stands for one
        appendToValue(c);
        return false;
    }
    // The closing quote: the byte after it ends the value.  A line feed is
    // left to end its record afterwards.
    if (after == '\n') unit_->unreadChar();
    const bool blankLike = after == ' ' || after == '\t' || after == '\r' || after == '\n';
    lastSeparator = blankLike ? ' ' : after;
    return true;
}

// One byte of a value that is not quoted and that plain values do not simply
// collect (a record end comes as a blank); true when the value has ended.
bool FreeFormReader::takeUnquotedByte(char c, bool recordEnd) {
    if (c == ' ' || c == '\t') {
        if (valueLength == 0 && !countRead) return false;  // blanks before a value
        if (valueMode == ValueMode::parenthesised) return false;
        // A null value after a repeat count that a record end closes
        // counts as ended by its record end, like a value with characters.
        endedAtRecordEnd = recordEnd;
        lastSeparator = ' ';
        return true;
    }
    if (c == '(' && valueLength == 0) {
        valueMode = ValueMode::parenthesised;
        return false;
    }
    if (c == ')' && valueMode == ValueMode::parenthesised) {
        lastSeparator = ' ';
        return true;
    }
    if ((c == '\'' || c == '"') && valueLength == 0) {
        valueMode = ValueMode::quoted;
        quoteChar = c;
        lastSeparator = c;
        return false;
    }
    if (c == '*') {
        takeRepeatCount();
        return false;
    }
    if (c == ',') return takeComma();
    if (c == '/') {
        lastSeparator = '/';
        return true;
    }
    appendToValue(c);
    return false;
}

// The asterisk of a repeat form r*v: the text collected so far is the count.
void FreeFormReader::takeRepeatCount() {
    if (countRead) fail(error::secondRepeatCount);
    std::int32_t count = 0;
    switch (readRepeatCount({valueText.data(), valueLength}, count)) {
    case RepeatCountStatus::ok: break;
    case RepeatCountStatus::zero:
    case RepeatCountStatus::negative: fail(error::repeatCountZero);
    case RepeatCountStatus::notInteger: fail(error::repeatCountNotInteger);
    case RepeatCountStatus::tooLarge: fail(error::repeatCountTooLarge);
    case RepeatCountStatus::secondBaseMark: fail(error::secondBaseMark);
    case RepeatCountStatus::baseOutOfRange: fail(error::baseOutOfRange);
    }
    repeatLeft = count - 1;
    valueLength = 0;
    countRead = true;
}

// A comma outside quotes; true when it ends the value.
bool FreeFormReader::takeComma() {
    // A comma right after a blank separator belongs to it: 1 , 2 is two
    // values, not three.
    if (valueLength == 0 && lastSeparator == ' ' && !countRead) {
        lastSeparator = ',';
        return false;
    }
    if (valueMode == ValueMode::parenthesised) {
        appendToValue(',');
        return false;
    }
    lastSeparator = ',';
    return true;
}

void FreeFormReader::appendToValue(char c) {
    // A value has at most valueTextSize - 1 characters; a longer one ends the
    // run rather than being cut.
    if (valueLength == valueTextSize - 1) fail(error::valueTextTooLong);
    valueText[valueLength++] = c;
}

// The step to the start of the next record (Unit::endInputRecord).
void FreeFormReader::nextRecord() { unit_->endInputRecord(terminator_); }

void FreeFormReader::fail(int errorNumber) {
    terminator_.raise(errorNumber, StatementKind::read, unit_->fileName());
}

}  // namespace textio
