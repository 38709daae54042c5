// Unit numbers and what they stand for: connecting a number to a named file
// (or to a device by its name), closing it with its status, and routing a
// statement on a number to its unit.  Routing is here because it depends on
// the same rules as opening: unit 0 is the console while no file is
// connected to it, and an unconnected number is opened before it is used.
#pragma once

#include <cstddef>

#include "textio/byte_window.h"

namespace textio {

class Runtime;
class Unit;

// Connects `unit` to the named file: opened with its contents if it exists,
// else created empty; read-write, else read-only, else write-only.
void openUnit(Runtime& run, int unit, const char* name, std::size_t length);

// `status` is "KEEP", "DELETE" or absent (length 0); case and trailing blanks do not matter.
void closeUnit(Runtime& run, int unit, const char* status, std::size_t length);

// The unit a statement on `unitNumber` works on.  The console numbers, and
// unit 0 while no file is connected to it, are the console (`use` says which
// of its units); any other unconnected number is opened with a blank name first.
Unit& unitForStatement(Runtime& run, int unitNumber, BufferUse use);

// The unit that an output statement on `unit` writes to, with an empty
// record begun (Unit::startOutputStatement).
Unit& startOutputStatement(Runtime& run, int unit);

// The unit that an input statement on `unit` reads from, prepared for
// reading (Unit::startInputStatement).
Unit& startInputStatement(Runtime& run, int unit);

}  // namespace textio
