// Records: how an output statement builds its record on a unit and how an
// input statement starts on one.  A file's record is its characters and
// CR LF, block-buffered; a console record is shown at once, with its line
// end left pending (console.h).
#pragma once

#include <cstddef>

#include "textio/unit.h"

namespace textio {

class Runtime;

// The unit a statement on `unitNumber` works on.  The console numbers, and
// unit 0 while no file is connected to it, are the console; any other
// unconnected number is opened with a blank name first.
Unit& unitForStatement(Runtime& run, int unitNumber, BufferUse use);

// The unit that an output statement on `unit` writes to: the console output
// for the console output unit and for unit 0 while no file is connected to it.
// Does the first-output cut of a file and begins an empty record.
Unit& startOutputStatement(Runtime& run, int unit);
void appendToRecord(Runtime& run, Unit& unit, const char* characters, std::size_t count);
void endOutputRecord(Runtime& run, Unit& unit);

// The unit that an input statement on `unit` reads from; on the console that
// shares its unit with the output, ends a pending line and empties the buffer.
Unit& startInputStatement(Runtime& run, int unit);

}  // namespace textio
