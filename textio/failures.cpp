#include "textio/failures.h"

#include "textio/runtime.h"
#include "textio/stop.h"

namespace textio {
namespace {

struct MessageEntry {
    int errorNumber;
    std::string_view text;
};

// One short phrase per failure of the layer.
constexpr MessageEntry messages[] = {
    {6100, "repeat count too large"},
    {6101, "repeat count is not an integer"},
    {6102, "number too large for a real value"},
    {6103, "not a valid number"},
    {6206, "values left over and no field in the format"},
    {6302, "second base mark in a repeat count"},
    {6303, "repeat count base not from 2 to 36"},
    {6314, "unit number out of range"},
    {6407, "console line too long"},
    {6412, "invalid file name or setting"},
    {6413, "file already connected to another unit"},
    {6414, "access to the file denied"},
    {6415, "file already exists"},
    {6416, "file not found"},
    {6417, "too many files open"},
    {6418, "all unit slots in use"},
    {6421, "write access to the file denied"},
    {6422, "no space left on the device"},
    {6500, "read failed"},
    {6501, "end of data"},
    {6502, "repeat count zero or missing"},
    {6503, "second repeat count for one value"},
    {6504, "quoted or parenthesized value for a real variable"},
    {6505, "value longer than 259 characters"},
    {6700, "not enough memory"},
    {6980, "format: number missing after F or its point"},
    {6981, "format: text does not begin with ("},
    {6983, "format: repeat count before an item that takes none"},
    {6987, "format: point missing after the field width"},
    {6988, "format: text ends before its closing parenthesis"},
    {6989, "format: unexpected character"},
    {6991, "format: number too large"},
};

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

bool namesUnit(StatementKind kind) {
    return kind != StatementKind::arithmetic && kind != StatementKind::none;
}

}  // namespace

std::string_view messageText(int errorNumber) {
    for (const MessageEntry& entry : messages) {
        if (entry.errorNumber == errorNumber) return entry.text;
    }
    return {};
}

void writeFailureReport(Runtime& run, const RunTimeError& failure) {
    auto put = [&run](std::string_view piece) {
        run.system.writeStream(platform::Stream::error, piece.data(), piece.size());
    };
    // The prefix letter and the four digits, built without any library formatting.
    char code[5] = {failure.prefix, '0', '0', '0', '0'};
    int number = failure.errorNumber;
    for (int place = 4; place >= 1; --place) {
        code[place] = static_cast<char>('0' + number % 10);
        number /= 10;
    }
    put("\r\n");
    put("run-time error ");
    put({code, sizeof code});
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
                       std::string_view fileName) {
    raiseRunTimeError(run, RunTimeError{'F', errorNumber, kind, fileName, messageText(errorNumber)});
}

void reportAndEndRun(Runtime& run, const RunTimeError& failure) {
    writeFailureReport(run, failure);
    // A failure while the run is already ending skips the rest of the ending.
    // It ends with status 1 even when a normal stop was under way: a report
    // that did not reach its file is not a success.
    if (run.ending) run.system.exitProcess(1);
    endRun(run, 1);
}

}  // namespace textio
