// Opening and closing units: connecting a number to a named file (or to a
// device name), the close status, and the closing of every file at the end
// of the run.
#pragma once

#include <cstddef>

namespace textio {

class Runtime;

// Connects `unit` to the named file: opened with its contents if it exists,
// else created empty; read-write, else read-only, else write-only.
void openUnit(Runtime& run, int unit, const char* name, std::size_t length);

// `status` is "KEEP", "DELETE" or absent (length 0); case and trailing blanks do not matter.
void closeUnit(Runtime& run, int unit, const char* status, std::size_t length);

// Closes every unit connected to a file, in slot order, keeping each, then
// ends a pending console line.  Run once by the end of the run.
void closeAllUnits(Runtime& run);

}  // namespace textio
