/*
 * Turns an error number and its prefix letter into the short phrase that a failure report prints.
 * The phrases stand in one constant table, which messageText searches from the top. The phrase
 * that quotes a limit is built from longestText during compilation, so the wording follows the
 * constant when it changes. A lookup allocates nothing and changes no state, so it also works once
 * memory has run out.
 */
#include "textio/error_numbers.h"

#include <array>

#include "textio/integer_text.h"

namespace textio {
namespace {

// "value longer than 259 characters", its number the limit itself.
struct Phrase {
    // The pieces take 18 + 3 + 11 = 32 of the 48 characters. A longer wording that ran past the
    // array would stop the compilation, since the phrase is a constant expression.
    std::array<char, 48> text{};
    std::size_t length = 0;
};
constexpr Phrase valueTooLongPhrase = [] {
    Phrase phrase;
    auto add = [&phrase](std::string_view part) {
        for (char c : part) phrase.text[phrase.length++] = c;
    };
    add("value longer than ");
    // The digits go directly behind the text so far: 259 lands at index 18, and the returned count
    // moves length to 21.
    phrase.length += formatInteger(static_cast<int>(longestText), 1, phrase.text.data() + phrase.length);
    add(" characters");
    return phrase;
}();

struct MessageEntry {
    char prefix;
    int errorNumber;
    std::string_view text;
};

// One short phrase per failure of the layer, keyed by prefix and number:
// 6101 and 6103 are both an input failure (F) and an arithmetic one (M).
constexpr MessageEntry messages[] = {
    {'F', error::repeatCountTooLarge, "repeat count too large"},
    {'F', error::repeatCountNotInteger, "repeat count is not an integer"},
    {'F', error::numberTooLarge, "number too large for a real value"},
    {'F', error::notANumber, "not a valid number"},
    {'F', error::valuesBeyondFormat, "values left over and no field in the format"},
    {'F', error::secondBaseMark, "second base mark in a repeat count"},
    {'F', error::baseOutOfRange, "repeat count base not from 2 to 36"},
    {'F', error::unitNumberOutOfRange, "unit number out of range"},
    {'F', error::consoleLineTooLong, "console line too long"},
    {'F', error::invalidNameOrSetting, "invalid file name or setting"},
    {'F', error::connectedToOtherUnit, "file already connected to another unit"},
    {'F', error::accessDenied, "access to the file denied"},
    {'F', error::fileExists, "file already exists"},
    {'F', error::fileNotFound, "file not found"},
    {'F', error::tooManyOpenFiles, "too many files open"},
    {'F', error::unitTableFull, "all unit slots in use"},
    {'F', error::writeFailed, "write access to the file denied"},
    {'F', error::noSpace, "no space left on the device"},
    {'F', error::readFailed, "read failed"},
    {'F', error::endOfData, "end of data"},
    {'F', error::repeatCountZero, "repeat count zero or missing"},
    {'F', error::secondRepeatCount, "second repeat count for one value"},
    {'F', error::quotedValueForReal, "quoted or parenthesized value for a real variable"},
    {'F', error::valueTextTooLong, {valueTooLongPhrase.text.data(), valueTooLongPhrase.length}},
    {'F', error::noMemory, "not enough memory"},
    {'F', error::formatNumberExpected, "format: number missing after F or its point"},
    {'F', error::formatNoOpeningParenthesis, "format: text does not begin with ("},
    {'F', error::formatMisplacedRepeatCount, "format: repeat count before an item that takes none"},
    {'F', error::formatFullStopExpected, "format: point missing after the field width"},
    {'F', error::formatTextEndsEarly, "format: text ends before its closing parenthesis"},
    {'F', error::formatItemExpected, "format: unexpected character"},
    {'F', error::formatNumberTooLarge, "format: number too large"},
    {'M', error::invalidOperation, "floating-point error: invalid"},
    {'M', error::divideByZero, "floating-point error: divide by zero"},
    {'M', error::overflow, "floating-point error: overflow"},
};

}  // namespace

// Arithmetic failures must pass 'M': with the default 'F', 6104 finds nothing and 6101 gives the
// repeat count phrase. The view refers to constant storage, so it stays valid for the whole run.
std::string_view messageText(int errorNumber, char prefix) {
    for (const MessageEntry& entry : messages) {
        // For 6103 with 'M' the scan passes over "not a valid number" and stops at "floating-point
        // error: divide by zero".
        if (entry.errorNumber == errorNumber && entry.prefix == prefix) return entry.text;
    }
    // An empty phrase is a valid answer, and writeFailureReport leaves out the dash after a file
    // name for it.
    return {};
}

}  // namespace textio
