// Start-up, the normal stop and the end of the run.
#pragma once

#include "platform/system.h"

namespace textio {

class Runtime;

// Before the program's first statement: arms the floating-point traps and has
// the end of the run happen at the platform's orderly exit.  A failure here is
// a start-up failure (exit status 255).  `run` must outlive the process.
void startRun(Runtime& run);

// The program's final statement: the closing message, then the end of the run with status 0.
[[noreturn]] void stopRun(Runtime& run);

// Closes and keeps every file, ends a pending console line, exits with
// `status`.  Runs once; a failure inside it is reported and ends the process.
[[noreturn]] void endRun(Runtime& run, int status);

// The handler of the armed floating-point traps: an M error of the run being armed.
[[noreturn]] void onFloatingPointTrap(platform::FloatingPointException exception);

// A start-up failure: "runtime error R60nn", its text, exit status 255.
[[noreturn]] void failStartUp(platform::System& system, int code, const char* text);

}  // namespace textio
