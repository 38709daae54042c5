// Run-time failures: what a failing statement reports and the one point
// through which every failure leaves the layer.
#pragma once

#include <string_view>

#include "platform/system.h"

namespace textio {

class Runtime;

enum class StatementKind { close, write, open, read, arithmetic, none };

// Error numbers of the layer, named where the code raises them.
namespace error {
inline constexpr int repeatCountTooLarge = 6100;
inline constexpr int repeatCountNotInteger = 6101;
inline constexpr int numberTooLarge = 6102;
inline constexpr int notANumber = 6103;
inline constexpr int valuesBeyondFormat = 6206;
inline constexpr int secondBaseMark = 6302;
inline constexpr int baseOutOfRange = 6303;
inline constexpr int unitNumberOutOfRange = 6314;
inline constexpr int consoleLineTooLong = 6407;
inline constexpr int invalidNameOrSetting = 6412;
inline constexpr int connectedToOtherUnit = 6413;
inline constexpr int accessDenied = 6414;
inline constexpr int fileExists = 6415;
inline constexpr int fileNotFound = 6416;
inline constexpr int tooManyOpenFiles = 6417;
inline constexpr int unitTableFull = 6418;
inline constexpr int writeAccessDenied = 6421;
inline constexpr int noSpace = 6422;
inline constexpr int readFailed = 6500;
inline constexpr int endOfData = 6501;
inline constexpr int repeatCountZero = 6502;
inline constexpr int secondRepeatCount = 6503;
inline constexpr int quotedValueForReal = 6504;
inline constexpr int valueTextTooLong = 6505;  // more than 259 characters in one value
inline constexpr int noMemory = 6700;
// Arithmetic failures carry the prefix M; 6101 and 6103 are F errors too.
inline constexpr int invalidOperation = 6101;
inline constexpr int divideByZero = 6103;
inline constexpr int overflow = 6104;
}  // namespace error

// A failure before the program's first statement, reported as "R60nn".
struct StartUpFailure {
    int code;
    const char* text;
};

namespace startUp {
// Neither the floating-point traps nor the flags work: arithmetic would go unchecked.
inline constexpr StartUpFailure noFloatingPoint{6002, "floating-point support not available"};
// Without the end-of-run routine, records written before an exit could be lost.
inline constexpr StartUpFailure noExitRoutine{6008, "cannot register the end of the run"};
// The program's own data cannot be allocated.
inline constexpr StartUpFailure noMemory{6009, "not enough memory"};
}  // namespace startUp

struct RunTimeError {
    char prefix = 'F';  // 'F' input/output, 'M' arithmetic
    int errorNumber = 0;
    StatementKind kind = StatementKind::none;
    std::string_view fileName;  // for close, write, open and read
    std::string_view message;
};

// Receives every failure.  In the program it reports, ends the run and exits;
// a test may record the failure and unwind instead.  It must not return.
using FailureHandler = void (*)(Runtime& run, const RunTimeError& failure);

// The text stating a failure ("" for a number without one).
std::string_view messageText(int errorNumber, char prefix = 'F');

// Writes the report of `failure` to the standard error stream, piece by
// piece, with raw writes only: safe in a signal handler.
void writeFailureReport(Runtime& run, const RunTimeError& failure);
// "runtime error R60nn" and its text, on the standard error stream.
void writeStartUpFailureReport(platform::System& system, const StartUpFailure& failure);

// Raises an input/output failure with its message from the table.  When the
// system gave a cause that the number's own phrase does not state (an
// input/output error, a full medium), the phrase states that cause.
[[noreturn]] void raiseRunTimeError(Runtime& run, int errorNumber, StatementKind kind,
                                    std::string_view fileName,
                                    platform::Failure cause = platform::Failure::none);
[[noreturn]] void raiseRunTimeError(Runtime& run, const RunTimeError& failure);

}  // namespace textio
