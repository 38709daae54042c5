#include "textio/free_form_reader.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "textio/number_text.h"
#include "textio/terminator.h"

namespace textio {

namespace {

// What each byte is to free-form input: the one statement of which bytes
// end a value, read by the in-place path and the byte-by-byte one alike.
enum class ByteRole : std::uint8_t {
    ordinary,   // collected by a plain value
    blank,      // a blank or a tab
    recordEnd,  // a carriage return or a line feed
    comma,
    slash,
    special,    // * ' " ( ): a repeat count, a quoted or a parenthesised value
};

constexpr std::array<ByteRole, 256> byteRoles = [] {
    std::array<ByteRole, 256> roles{};
    roles.fill(ByteRole::ordinary);
    for (char c : {' ', '\t'}) roles[static_cast<unsigned char>(c)] = ByteRole::blank;
    for (char c : {'\r', '\n'}) roles[static_cast<unsigned char>(c)] = ByteRole::recordEnd;
    roles[static_cast<unsigned char>(',')] = ByteRole::comma;
    roles[static_cast<unsigned char>('/')] = ByteRole::slash;
    for (char c : {'*', '\'', '"', '(', ')'}) roles[static_cast<unsigned char>(c)] = ByteRole::special;
    return roles;
}();

ByteRole roleOf(char c) { return byteRoles[static_cast<unsigned char>(c)]; }

// The separator a value ended by `c` leaves behind: a blank stands for a
// blank, a tab and a record end.
char separatorAfter(char c) {
    const ByteRole role = roleOf(c);
    return role == ByteRole::blank || role == ByteRole::recordEnd ? ' ' : c;
}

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
    while (start != input.end && roleOf(*start) == ByteRole::blank) ++start;
    const auto blanks = static_cast<std::size_t>(start - input.begin);

    double value = 0.0;
    const char* const end = convertCommonNumber(start, input.end, value);
    if (end == nullptr || end == input.end ||
        static_cast<std::size_t>(end - start) >= valueTextSize) [[unlikely]] {
        unit.consumeInput(blanks);
        return false;
    }
    const auto length = static_cast<std::size_t>(end - input.begin);
    switch (roleOf(*end)) {
    case ByteRole::blank:
        unit.consumeInput(length + 1);
        lastSeparator = ' ';
        endedAtRecordEnd = false;
        break;
    case ByteRole::comma:
    case ByteRole::slash:
        unit.consumeInput(length + 1);
        lastSeparator = *end;
        endedAtRecordEnd = false;
        break;
    case ByteRole::recordEnd:
        // The record end is left for nextRecord, as takeValue leaves it; the
        // value is already converted, so a refill there cannot disturb it.
        unit.consumeInput(length);
        nextRecord();
        lastSeparator = ' ';
        endedAtRecordEnd = true;
        break;
    case ByteRole::ordinary:  // the number text goes on: not a number text in full
    case ByteRole::special:   // an asterisk, a quote or a parenthesis after the number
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
        char c = static_cast<char>(unit_->nextChar(terminator_));
        const ByteRole role = roleOf(c);
        if (valueMode == ValueMode::plain && role == ByteRole::ordinary) {
            appendToValue(c);
            continue;
        }
        bool recordEnd = false;
        if (role == ByteRole::recordEnd) {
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
    lastSeparator = separatorAfter(after);
    return true;
}

// One byte of a value that is not quoted and that plain values do not simply
// collect (a record end comes as a blank); true when the value has ended.
bool FreeFormReader::takeUnquotedByte(char c, bool recordEnd) {
    if (roleOf(c) == ByteRole::blank) {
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
    if (roleOf(c) == ByteRole::comma) return takeComma();
    if (roleOf(c) == ByteRole::slash) {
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
