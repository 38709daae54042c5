#include "textio/failures.h"

#include "textio/integer_text.h"
#include "textio/run.h"

namespace textio {
namespace {

struct MessageEntry {
    char prefix;
    int errorNumber;
    std::string_view text;
};

// One short phrase per failure of the layer, keyed by prefix and number:
// 6101 and 6103 are both an input failure (F) and an arithmetic one (M).
constexpr MessageEntry messages[] = {
    {'F', 6100, "repeat count too large"},
    {'F', 6101, "repeat count is not an integer"},
    {'F', 6102, "number too large for a real value"},
    {'F', 6103, "not a valid number"},
    {'F', 6206, "values left over and no field in the format"},
    {'F', 6302, "second base mark in a repeat count"},
    {'F', 6303, "repeat count base not from 2 to 36"},
    {'F', 6314, "unit number out of range"},
    {'F', 6407, "console line too long"},
    {'F', 6412, "invalid file name or setting"},
    {'F', 6413, "file already connected to another unit"},
    {'F', 6414, "access to the file denied"},
    {'F', 6415, "file already exists"},
    {'F', 6416, "file not found"},
    {'F', 6417, "too many files open"},
    {'F', 6418, "all unit slots in use"},
    {'F', 6421, "write access to the file denied"},
    {'F', 6422, "no space left on the device"},
    {'F', 6500, "read failed"},
    {'F', 6501, "end of data"},
    {'F', 6502, "repeat count zero or missing"},
    {'F', 6503, "second repeat count for one value"},
    {'F', 6504, "quoted or parenthesized value for a real variable"},
    {'F', 6505, "value longer than 259 characters"},
    {'F', 6700, "not enough memory"},
    {'F', 6980, "format: number missing after F or its point"},
    {'F', 6981, "format: text does not begin with ("},
    {'F', 6983, "format: repeat count before an item that takes none"},
    {'F', 6987, "format: point missing after the field width"},
    {'F', 6988, "format: text ends before its closing parenthesis"},
    {'F', 6989, "format: unexpected character"},
    {'F', 6991, "format: number too large"},
    {'M', 6101, "floating-point error: invalid"},
    {'M', 6103, "floating-point error: divide by zero"},
    {'M', 6104, "floating-point error: overflow"},
};

// The phrase for a cause that the number's own phrase would misstate.
std::string_view causeText(int errorNumber, platform::Failure cause) {
    switch (cause) {
    case platform::Failure::ioError: return "input/output error on the device";
    case platform::Failure::noSpace:
        return errorNumber == error::noSpace ? std::string_view{} : "no space left on the device";
    default: return {};
    }
}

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

constexpr std::size_t errorCodeSize = 16;

// The prefix letter and the four digits: "F6501", "M6103", "R6002".
std::string_view errorCode(char prefix, int number, char (&code)[errorCodeSize]) {
    code[0] = prefix;
    return {code, 1 + formatInteger(number, 4, code + 1)};
}

bool namesUnit(StatementKind kind) {
    return kind != StatementKind::arithmetic && kind != StatementKind::none;
}

}  // namespace

std::string_view messageText(int errorNumber, char prefix) {
    for (const MessageEntry& entry : messages) {
        if (entry.errorNumber == errorNumber && entry.prefix == prefix) return entry.text;
    }
    return {};
}

void writeFailureReport(Runtime& run, const RunTimeError& failure) {
    char code[errorCodeSize];
    auto put = [&run](std::string_view piece) {
        run.system.writeStream(platform::Stream::error, piece.data(), piece.size());
    };
    put("\r\n");
    put("run-time error ");
    put(errorCode(failure.prefix, failure.errorNumber, code));
    put(kindText(failure.kind));
    if (namesUnit(failure.kind)) {
        put(failure.fileName);
        put(failure.message.empty() ? ")\r\n" : ")\r\n- ");
    }
    put(failure.message);
    put("\r\n");
}

void raiseRunTimeError(Runtime& run, const RunTimeError& failure) {
    run.onFailure(run, failure);
    // A handler must not return; if one does, the run still ends here.
    run.system.exitProcess(1);
}

void raiseRunTimeError(Runtime& run, int errorNumber, StatementKind kind,
                       std::string_view fileName, platform::Failure cause) {
    std::string_view message = causeText(errorNumber, cause);
    if (message.empty()) message = messageText(errorNumber);
    raiseRunTimeError(run, RunTimeError{'F', errorNumber, kind, fileName, message});
}

void writeStartUpFailureReport(platform::System& system, const StartUpFailure& failure) {
    auto put = [&system](std::string_view piece) {
        system.writeStream(platform::Stream::error, piece.data(), piece.size());
    };
    char code[errorCodeSize];
    put("\r\nruntime error ");
    put(errorCode('R', failure.code, code));
    put("\r\n- ");
    put(failure.text);
    put("\r\n");
}

}  // namespace textio
