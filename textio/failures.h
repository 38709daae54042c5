// Run-time failures: the error numbers of the layer and their phrases, the
// mapping of a platform failure to a number and a cause, the report of a
// failure, and the terminator through which every failure leaves the layer.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/system.h"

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

// What was being done to a file when the platform failed.  A write covers
// every way output reaches a file: a block written, the first-output cut,
// the close.
enum class FileOperation { open, read, write };

// The one mapping of a platform failure to what is reported: its error
// number and its phrase.  When the platform gave a cause that the number's
// own phrase does not state (an input/output error, a full medium), the
// phrase states that cause.
RunTimeError fileFailure(FileOperation operation, platform::Failure failure, StatementKind kind,
                         std::string_view fileName);

// The text stating a failure ("" for a number without one).
std::string_view messageText(int errorNumber, char prefix = 'F');

// Writes the report of `failure` to the standard error stream, piece by
// piece, with raw writes only: safe in a signal handler.
void writeFailureReport(platform::Streams& streams, const RunTimeError& failure);
// "runtime error R60nn" and its text, on the standard error stream.
void writeStartUpFailureReport(platform::Streams& streams, const StartUpFailure& failure);

// The one point through which every failure leaves the layer.  The run
// implements what happens to a failure (in the program: the report, then the
// end of the run); the layer below only raises.
class Terminator {
public:
    explicit Terminator(platform::System& system) : system_(system) {}
    Terminator(const Terminator&) = delete;
    Terminator& operator=(const Terminator&) = delete;

    platform::System& system() const { return system_; }

    // Hands the failure to the run; if that returns, the process ends here.
    [[noreturn]] void raise(const RunTimeError& failure);
    // An input/output failure with the phrase of its number.
    [[noreturn]] void raise(int errorNumber, StatementKind kind, std::string_view fileName);
    // A platform failure of a file, mapped by fileFailure.
    [[noreturn]] void raiseFileFailure(FileOperation operation, platform::Failure failure,
                                       StatementKind kind, std::string_view fileName);
    // Raises the failure of a file output if there is one.
    void checkFileOutput(platform::Failure failure, StatementKind kind, std::string_view fileName) {
        if (failure != platform::Failure::none) {
            raiseFileFailure(FileOperation::write, failure, kind, fileName);
        }
    }

protected:
    ~Terminator() = default;
    // Receives every failure; must not return (a test's may unwind).
    virtual void onFailure(const RunTimeError& failure) = 0;

private:
    platform::System& system_;
};

// The run armed for what reaches it from outside a statement (a trap, a
// raised flag, the orderly exit): the one way back to it from there.  Set
// by the start of the run before anything is armed; nullptr before.
void armRun(Terminator& run);
Terminator* armedRun();

}  // namespace textio
