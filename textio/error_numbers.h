// The failures of the layer as numbers and words: the error numbers and
// the phrase of each, the start-up failures, what a run-time error carries,
// and the one limit of the layer's texts.  Pure: nothing of the platform.
#pragma once

#include <cstddef>
#include <string_view>

namespace textio {

enum class StatementKind { close, write, open, read, arithmetic, none };

// The most characters of a file name and of one value of free-form input:
// the one limit of the layer's texts, which its message states.
inline constexpr std::size_t longestText = 259;

// Error numbers of the layer, each written here once and named where the
// code raises it.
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
inline constexpr int writeFailed = 6421;  // a failed write, cut or close of a file
inline constexpr int noSpace = 6422;
inline constexpr int readFailed = 6500;
inline constexpr int endOfData = 6501;
inline constexpr int repeatCountZero = 6502;
inline constexpr int secondRepeatCount = 6503;
inline constexpr int quotedValueForReal = 6504;
inline constexpr int valueTextTooLong = 6505;  // more than longestText characters in one value
inline constexpr int noMemory = 6700;
// Faults of a format text, stored where the faulty item would have gone and
// raised only when output reaches them.
inline constexpr int formatNumberExpected = 6980;        // after F, or after the full stop of Fw.
inline constexpr int formatNoOpeningParenthesis = 6981;  // the first character that is not a blank or tab
inline constexpr int formatMisplacedRepeatCount = 6983;  // before quoted text, a comma, a full stop or ")"
inline constexpr int formatFullStopExpected = 6987;      // after the width of F
inline constexpr int formatTextEndsEarly = 6988;         // no closing quote, or no ")"
inline constexpr int formatItemExpected = 6989;  // a comma, a full stop or a character that begins no item
inline constexpr int formatNumberTooLarge = 6991;  // above 2147483647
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

// The text stating a failure ("" for a number without one).
std::string_view messageText(int errorNumber, char prefix = 'F');

}  // namespace textio
