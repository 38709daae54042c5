// The run: everything the layer owns from start-up to the end of the run
// (the console, the table of units, the platform and the failure handler),
// and the steps that begin and end it.
#pragma once

#include "platform/system.h"
#include "textio/console.h"
#include "textio/failures.h"
#include "textio/unit.h"

namespace textio {

// The program's handler: the report on the standard error stream, then the
// end of the run with exit status 1.
void reportAndEndRun(Runtime& run, const RunTimeError& failure);

class Runtime {
public:
    // Connects the console units; nothing is armed and nothing is written yet.
    explicit Runtime(platform::System& system_, FailureHandler onFailure_ = reportAndEndRun)
        : system(system_), onFailure(onFailure_), console(system_) {}
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    platform::System& system;
    FailureHandler onFailure;
    Console console;
    UnitTable units;

    // Arguments of the command line, used only for a blank file name.
    int argumentCount = 0;
    char** arguments = nullptr;
    int nextArgument = 1;

    // The end of the run runs once; a failure inside it ends the process at once.
    bool ending = false;
};

// Before the program's first statement: arms the floating-point traps (or,
// where the processor cannot trap, has the checked arithmetic test the
// flags) and has the end of the run happen at the platform's orderly exit.  A failure here is
// a start-up failure (exit status 255).  `run` must outlive the process.
void startRun(Runtime& run);

// The program's final statement: the closing message, then the end of the run with status 0.
[[noreturn]] void stopRun(Runtime& run);

// Closes and keeps every file, ends a pending console line, exits with
// `status`.  Runs once; a failure inside it is reported and ends the process.
[[noreturn]] void endRun(Runtime& run, int status);

// The handler of the armed floating-point traps and of a raised flag: an M
// error of the run being armed.
[[noreturn]] void onFloatingPointTrap(platform::FloatingPointException exception);

// A start-up failure: its report, then exit status 255.
[[noreturn]] void failStartUp(platform::System& system, int code, const char* text);
[[noreturn]] void failStartUp(platform::System& system, const StartUpFailure& failure);

}  // namespace textio
