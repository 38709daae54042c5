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

template <class Observer>
BasicFreeFormReader<Observer>::BasicFreeFormReader(UnitMap& units, int unit, Observer observer)
    : BasicFreeFormReader(units.terminator(), units.unitFor(unit, BufferUse::input), observer) {}

template <class Observer>
BasicFreeFormReader<Observer>::BasicFreeFormReader(Terminator& terminator, Unit& unit,
                                                   Observer observer)
    : terminator_(terminator), unit_(&unit), observer_(observer) {
    unit_->prepareInput(terminator_);
}

template <class Observer>
void BasicFreeFormReader<Observer>::inputReal(double& variable) {
    if (lastSeparator == '/' && repeatLeft == 0) {  // a slash has ended the statement
        observer_.passedAfterSlash();
        return;
    }
    if (repeatLeft != 0) {
        --repeatLeft;  // the previous value's text serves again, as it was collected
    } else {
        if (takeNumberInPlace(variable)) [[likely]] return;
        takeValue();
        if (lastSeparator == '/') observer_.slash(unit_->inputOffset() - 1);
    }
    if (valueLength == 0) {
        observer_.nullValue();
        return;
    }
    convertValue(variable);
}

template <class Observer>
void BasicFreeFormReader<Observer>::convertValue(double& variable) {
    if (valueMode != ValueMode::plain) fail(error::quotedValueForReal);
    double value = 0.0;
    switch (convertNumberText({valueText.data(), valueLength}, value)) {
    case NumberTextStatus::ok:
        variable = value;
        observer_.stored();
        return;
    case NumberTextStatus::notANumber: fail(error::notANumber);
    case NumberTextStatus::tooLarge: fail(error::numberTooLarge);
    }
}

template <class Observer>
void BasicFreeFormReader<Observer>::end() {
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
template <class Observer>
bool BasicFreeFormReader<Observer>::takeNumberInPlace(double& variable) {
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
    const std::uint64_t place = unit.inputOffset() + blanks;
    switch (roleOf(*end)) {
    case ByteRole::blank:
        observer_.valueBegins(place);
        observer_.valueEnds(unit.inputOffset() + length);
        unit.consumeInput(length + 1);
        lastSeparator = ' ';
        endedAtRecordEnd = false;
        break;
    case ByteRole::comma:
    case ByteRole::slash:
        observer_.valueBegins(place);
        observer_.valueEnds(unit.inputOffset() + length);
        if (*end == '/') observer_.slash(unit.inputOffset() + length);
        unit.consumeInput(length + 1);
        lastSeparator = *end;
        endedAtRecordEnd = false;
        break;
    case ByteRole::recordEnd:
        observer_.valueBegins(place);
        observer_.valueEnds(unit.inputOffset() + length);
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
    observer_.stored();
    return true;
}

// Collects the text of one value, up to the character that ends it, which
// becomes lastSeparator.
template <class Observer>
void BasicFreeFormReader<Observer>::takeValue() {
    valueLength = 0;
    valueMode = ValueMode::plain;
    endedAtRecordEnd = false;
    countRead = false;

    for (;;) {
        char c = static_cast<char>(unit_->nextChar(terminator_));
        const ByteRole role = roleOf(c);
        if (valueMode == ValueMode::plain && role == ByteRole::ordinary) {
            if (valueLength == 0 && !countRead) noteValueBegins(c);
            appendToValue(c);
            continue;
        }
        if (valueMode == ValueMode::plain && valueLength == 0 && !countRead) noteValueBegins(c);
        if (role == ByteRole::recordEnd) {
            // A record end ends every value that has begun, but one in quotes
            // or parentheses; its end is told before the record is passed.
            if (valueMode == ValueMode::plain && (valueLength != 0 || countRead)) {
                observer_.valueEnds(unit_->inputOffset() - 1);
            }
            if (!crossRecordEnd()) continue;
            if (takeUnquotedByte(' ', true)) return;
            continue;
        }
        if (valueMode == ValueMode::quoted) {
            if (takeQuotedByte(c)) return;
            continue;
        }
        if (takeUnquotedByte(c, false)) {
            // A closing parenthesis is the value's own; any other byte ends it.
            const std::uint64_t after = unit_->inputOffset();
            observer_.valueEnds(c == ')' ? after : after - 1);
            return;
        }
    }
}

// The byte just taken, `c`, may be the first of the value's text: anything
// but a blank before the value, or a comma that belongs to such a blank.
template <class Observer>
void BasicFreeFormReader<Observer>::noteValueBegins(char c) {
    const ByteRole role = roleOf(c);
    if (role == ByteRole::blank || role == ByteRole::recordEnd) return;
    if (role == ByteRole::comma && lastSeparator == ' ') return;
    observer_.valueBegins(unit_->inputOffset() - 1);
}

// A record end met in a value: the step to the next record.  A quoted value
// goes on in the next record, less its first byte (false); any other value
// is ended by it as by a blank (true).
template <class Observer>
bool BasicFreeFormReader<Observer>::crossRecordEnd() {
    unit_->unreadChar();
    nextRecord();
    if (valueMode != ValueMode::quoted) return true;
    unit_->nextChar(terminator_);
    return false;
}

// One byte of a quoted value; true when the value has ended.
template <class Observer>
bool BasicFreeFormReader<Observer>::takeQuotedByte(char c) {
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
    observer_.valueEnds(after == '\n' ? unit_->inputOffset() : unit_->inputOffset() - 1);
    lastSeparator = separatorAfter(after);
    return true;
}

// One byte of a value that is not quoted and that plain values do not simply
// collect (a record end comes as a blank); true when the value has ended.
template <class Observer>
bool BasicFreeFormReader<Observer>::takeUnquotedByte(char c, bool recordEnd) {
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
template <class Observer>
void BasicFreeFormReader<Observer>::takeRepeatCount() {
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
    observer_.repeatForm(unit_->inputOffset() - 1, count);
    repeatLeft = count - 1;
    valueLength = 0;
    countRead = true;
}

// A comma outside quotes; true when it ends the value.
template <class Observer>
bool BasicFreeFormReader<Observer>::takeComma() {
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

template <class Observer>
void BasicFreeFormReader<Observer>::appendToValue(char c) {
    // A value has at most valueTextSize - 1 characters; a longer one ends the
    // run rather than being cut.
    if (valueLength == valueTextSize - 1) fail(error::valueTextTooLong);
    valueText[valueLength++] = c;
}

// The step to the start of the next record (Unit::endInputRecord).
template <class Observer>
void BasicFreeFormReader<Observer>::nextRecord() {
    const std::uint64_t from = unit_->inputOffset();
    unit_->endInputRecord(terminator_);
    observer_.recordPassed(from, unit_->inputOffset());
}

template <class Observer>
void BasicFreeFormReader<Observer>::fail(int errorNumber) {
    terminator_.raise(errorNumber, StatementKind::read, unit_->fileName());
}

template class BasicFreeFormReader<NoObserver>;
template class BasicFreeFormReader<ReadObserver&>;

}  // namespace textio
