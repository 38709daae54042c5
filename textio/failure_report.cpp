/*
 * Maps a platform failure to an error number and phrase, and prints failures on the standard error
 * stream. fileFailure takes the number from the operation and the cause, then prefers a phrase for
 * the cause over the number's own. The two report writers send their pieces straight to the stream
 * and need only a small array on the stack, so they allocate nothing.
 */
#include "textio/failure_report.h"

#include "textio/integer_text.h"

namespace textio {
namespace {

// The error number of a platform failure met while opening a file.
int openErrorNumber(platform::Failure failure) {
    switch (failure) {
    case platform::Failure::notFound: return error::fileNotFound;
    case platform::Failure::exists: return error::fileExists;
    case platform::Failure::tooManyOpen: return error::tooManyOpenFiles;
    case platform::Failure::invalidName: return error::invalidNameOrSetting;
    // Causes without a number of their own end here too: an ioError while opening becomes 6414,
    // and causeText then supplies the phrase that tells it from a refusal.
    default: return error::accessDenied;
    }
}

int errorNumberOf(FileOperation operation, platform::Failure failure) {
    switch (operation) {
    case FileOperation::open: return openErrorNumber(failure);
    case FileOperation::read: return error::readFailed;
    case FileOperation::write:
        // Both causes share 6422, but fileTooLarge keeps its own phrase through causeText.
        return failure == platform::Failure::noSpace || failure == platform::Failure::fileTooLarge
                   ? error::noSpace
                   : error::writeFailed;
    }
    return error::readFailed;
}

// The phrase for a cause that the number's own phrase would misstate.
std::string_view causeText(int errorNumber, platform::Failure cause) {
    switch (cause) {
    case platform::Failure::ioError: return "input/output error on the device";
    case platform::Failure::noSpace:
        // Under 6422 the table already says this, so the empty result lets fileFailure use it.
        // While opening, the same cause has number 6414 and needs the phrase here.
        return errorNumber == error::noSpace ? std::string_view{} : "no space left on the device";
    case platform::Failure::fileTooLarge: return "file size limit exceeded";
    case platform::Failure::readerGone: return "reader of the pipe has gone";
    case platform::Failure::noMemory: return "not enough memory";
    case platform::Failure::inUse: return "the file is in use by another program";
    default: return {};
    }
}

// The file kinds end in an open parenthesis that writeFailureReport closes after the name. The
// other two bring their own line break and dash, because no name follows.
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

// Room for the prefix and the longest 32-bit int, a sign and ten digits: 12 characters.
constexpr std::size_t errorCodeSize = 16;

// The prefix letter and the four digits: "F6501", "M6103", "R6002".
std::string_view errorCode(char prefix, int number, char (&code)[errorCodeSize]) {
    code[0] = prefix;
    // The view points into the caller's array, which must outlive it. For 6501 the length is 1 + 4
    // = 5.
    return {code, 1 + formatInteger(number, 4, code + 1)};
}

bool namesUnit(StatementKind kind) {
    return kind != StatementKind::arithmetic && kind != StatementKind::none;
}

}  // namespace

// The result holds views, so the characters behind fileName must live until the failure has been
// reported.
RunTimeError fileFailure(FileOperation operation, platform::Failure failure, StatementKind kind,
                         std::string_view fileName) {
    const int number = errorNumberOf(operation, failure);
    std::string_view message = causeText(number, failure);
    if (message.empty()) message = messageText(number);
    return {'F', number, kind, fileName, message};
}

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
        // A READ on data.txt that fails with 6501 prints "run-time error F6501: READ(data.txt)"
        // and, on the next line, "- end of data".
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
    // The text becomes a string_view here, so it must be zero-terminated and not null.
    put(failure.text);
    put("\r\n");
}

}  // namespace textio
