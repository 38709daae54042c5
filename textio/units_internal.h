// Pieces shared by the unit and record code of the layer; not for statements.
#pragma once

#include "platform/system.h"
#include "textio/failures.h"
#include "textio/units.h"

namespace textio {

// The unit a statement on `unitNumber` works on.  The console numbers, and
// unit 0 while no file is connected to it, are the console; any other
// unconnected number is opened with a blank name first.
Unit& unitForStatement(Runtime& run, int unitNumber, BufferUse use);

// Writes the file unit's buffer; a refusal is a failure of statement `kind`.
void writeFileBlock(Runtime& run, Unit& unit, StatementKind kind);
int writeErrorNumber(platform::Failure failure);

// Writes a pending console line end and clears it.
void endConsoleLine(Runtime& run);

}  // namespace textio
