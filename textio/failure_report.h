// The report of a failure: what a platform failure of a file is to the
// layer (its error number and phrase), and the report of a run-time error
// or a start-up failure on the standard error stream.
#pragma once

#include <string_view>

#include "platform/system.h"
#include "textio/error_numbers.h"

namespace textio {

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

// Writes the report of `failure` to the standard error stream, piece by
// piece, with raw writes only: safe in a signal handler.
void writeFailureReport(platform::Streams& streams, const RunTimeError& failure);
// "runtime error R60nn" and its text, on the standard error stream.
void writeStartUpFailureReport(platform::Streams& streams, const StartUpFailure& failure);

}  // namespace textio
