// The run: everything the layer owns from start-up to the end of the run.
// One instance per process in the program; tests make their own.
#pragma once

#include <cstddef>

#include "platform/system.h"
#include "textio/failures.h"
#include "textio/units.h"

namespace textio {

class Runtime {
public:
    // Connects the console units; nothing is armed and nothing is written yet.
    Runtime(platform::System& system, FailureHandler onFailure = reportAndEndRun);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    platform::System& system;
    FailureHandler onFailure;

    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
    // Both streams terminals: input and output share the console unit.
    bool consoleShared() const { return inputIsTerminal && outputIsTerminal; }
    Unit& consoleInput() { return consoleIn_; }
    Unit& consoleOutput() { return consoleShared() ? consoleIn_ : consoleOut_; }

    UnitTable units;

    // Arguments of the command line, used only for a blank file name.
    int argumentCount = 0;
    char** arguments = nullptr;
    int nextArgument = 1;

    // The end of the run runs once; a failure inside it ends the process at once.
    bool ending = false;
    int endingStatus = 0;

private:
    Unit consoleIn_;
    Unit consoleOut_;
};

}  // namespace textio
