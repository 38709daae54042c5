/*
 * Turns a failure into a report and the end of the run. A raise by number or by platform failure
 * first becomes a RunTimeError, its phrase found by the table or by the cause, and then goes
 * through the one raise that hands it to onFailure and ends the process if that returns. The
 * report writers put such a failure on the error stream in pieces, without building the whole text
 * in memory. The armed run is a single pointer that must be set before code outside a statement
 * asks for it.
 */
#include "textio/failures.h"

#include <array>

#include "textio/integer_text.h"

namespace textio {
namespace {

// "value longer than 259 characters", its number the limit itself.
struct Phrase {
    // The phrase takes 18 + 3 + 11 = 32 of the 48 characters with a limit of 259. It is built at
    // compile time, so a text that outgrew the array would stop the build.
    std::array<char, 48> text{};
    std::size_t length = 0;
};
// The message table keeps a view into this object's characters, so it must be a constant that
// lives as long as the program.
constexpr Phrase valueTooLongPhrase = [] {
    Phrase phrase;
    auto add = [&phrase](std::string_view part) {
        for (char c : part) phrase.text[phrase.length++] = c;
    };
    add("value longer than ");
    // The result of formatInteger is added to the length, so the next part lands directly behind
    // the digits.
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

// The error number of a platform failure met while opening a file.
int openErrorNumber(platform::Failure failure) {
    switch (failure) {
    case platform::Failure::notFound: return error::fileNotFound;
    case platform::Failure::exists: return error::fileExists;
    case platform::Failure::tooManyOpen: return error::tooManyOpenFiles;
    case platform::Failure::invalidName: return error::invalidNameOrSetting;
    // Other causes share 6414, but causeText may still tell them apart: a file in use is reported
    // as 6414 with the phrase that another program has it.
    default: return error::accessDenied;
    }
}

int errorNumberOf(FileOperation operation, platform::Failure failure) {
    switch (operation) {
    case FileOperation::open: return openErrorNumber(failure);
    case FileOperation::read: return error::readFailed;
    case FileOperation::write:
        // A file at its size limit shares 6422 with a full device; causeText then gives it a
        // phrase of its own.
        return failure == platform::Failure::noSpace || failure == platform::Failure::fileTooLarge
                   ? error::noSpace
                   : error::writeFailed;
    }
    // The switch returns for each enumerator, so this serves only a value outside the enumeration.
    return error::readFailed;
}

// The phrase for a cause that the number's own phrase would misstate.
std::string_view causeText(int errorNumber, platform::Failure cause) {
    switch (cause) {
    case platform::Failure::ioError: return "input/output error on the device";
    case platform::Failure::noSpace:
        // With 6422 the table already says this, so the empty result leaves the phrase to it.
        // Under another number, such as 6414 from an open, the cause has to be spelled out.
        return errorNumber == error::noSpace ? std::string_view{} : "no space left on the device";
    case platform::Failure::fileTooLarge: return "file size limit exceeded";
    case platform::Failure::readerGone: return "reader of the pipe has gone";
    case platform::Failure::noMemory: return "not enough memory";
    case platform::Failure::inUse: return "the file is in use by another program";
    default: return {};
    }
}

// The texts for the four file statements end in an open parenthesis, which writeFailureReport
// closes after the file name. The other two already start the message line with "- ". A new kind
// must be given the matching answer in namesUnit.
std::string_view kindText(StatementKind kind) {
    switch (kind) {
    case StatementKind::close: return ": CLOSE(";
    case StatementKind::write: return ": WRITE(";
    case StatementKind::open: return ": OPEN(";
    case StatementKind::read: return ": READ(";
    case StatementKind::arithmetic: return ": MATH\r\n- ";
    case StatementKind::none: return "\r\n- ";
    }
    return "\r\n- ";
}

// The letter and the longest 32-bit integer, 11 characters with its sign, need 12.
constexpr std::size_t errorCodeSize = 16;

// The prefix letter and the four digits: "F6501", "M6103", "R6002".
std::string_view errorCode(char prefix, int number, char (&code)[errorCodeSize]) {
    // The view returned points into the caller's array and is good only as long as that array.
    code[0] = prefix;
    return {code, 1 + formatInteger(number, 4, code + 1)};
}

bool namesUnit(StatementKind kind) {
    return kind != StatementKind::arithmetic && kind != StatementKind::none;
}

}  // namespace

// The cause's phrase wins over the number's. A write that met a vanished pipe reader gives 6421
// with "reader of the pipe has gone", while a read failure without a phrase of its own gives 6500
// with "read failed". The file name is held as a view, so its characters must outlive the handling
// of the failure.
RunTimeError fileFailure(FileOperation operation, platform::Failure failure, StatementKind kind,
                         std::string_view fileName) {
    const int number = errorNumberOf(operation, failure);
    std::string_view message = causeText(number, failure);
    if (message.empty()) message = messageText(number);
    return {'F', number, kind, fileName, message};
}

// Number and prefix must both match: 6103 is "not a valid number" under F and "floating-point
// error: divide by zero" under M. The views returned refer to constants and stay valid.
std::string_view messageText(int errorNumber, char prefix) {
    for (const MessageEntry& entry : messages) {
        if (entry.errorNumber == errorNumber && entry.prefix == prefix) return entry.text;
    }
    return {};
}

// A full device during a write to a file named A reads "run-time error F6422: WRITE(A)" and, on
// the next line, "- no space left on the device".
void writeFailureReport(platform::Streams& streams, const RunTimeError& failure) {
    char code[errorCodeSize];
    auto put = [&streams](std::string_view piece) {
        streams.writeStream(platform::Stream::error, piece.data(), piece.size());
    };
    put("\r\n");
    put("run-time error ");
    put(errorCode(failure.prefix, failure.errorNumber, code));
    put(kindText(failure.kind));
    if (namesUnit(failure.kind)) {
        put(failure.fileName);
        // The dash is left out when no message follows it.
        put(failure.message.empty() ? ")\r\n" : ")\r\n- ");
    }
    put(failure.message);
    put("\r\n");
}

void writeStartUpFailureReport(platform::Streams& streams, const StartUpFailure& failure) {
    auto put = [&streams](std::string_view piece) {
        streams.writeStream(platform::Stream::error, piece.data(), piece.size());
    };
    char code[errorCodeSize];
    put("\r\nruntime error ");
    put(errorCode('R', failure.code, code));
    put("\r\n- ");
    put(failure.text);
    put("\r\n");
}

void Terminator::raise(const RunTimeError& failure) {
    onFailure(failure);
    // A handler must not return; if one does, the run still ends here.
    system_.exitProcess(1);
}

// The prefix is fixed to F here, so an arithmetic failure has to be raised as a complete
// RunTimeError with prefix M.
void Terminator::raise(int errorNumber, StatementKind kind, std::string_view fileName) {
    raise(RunTimeError{'F', errorNumber, kind, fileName, messageText(errorNumber)});
}

// There is no test for Failure::none here: it would be raised like a real failure, so callers
// check first, as Terminator::checkFileOutput does.
void Terminator::raiseFileFailure(FileOperation operation, platform::Failure failure,
                                  StatementKind kind, std::string_view fileName) {
    raise(fileFailure(operation, failure, kind, fileName));
}

namespace {
// Not owned: the run must outlive every use made of it through armedRun.
Terminator* armed = nullptr;
}  // namespace

void armRun(Terminator& run) { armed = &run; }
Terminator* armedRun() { return armed; }

}  // namespace textio
