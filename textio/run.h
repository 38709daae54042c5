// The run: its lifecycle, on top of everything it ends.  The Runtime owns
// the unit map (the console, its units, the table of units, the command
// line), the memory the statements share, the statement under way, and the
// failure handler; it is the terminator of the layer: every failure raised
// below reaches its handler.  Start-up, the normal stop and the end of the
// run are here.  The face (io_api.h) shows the Runtime only as a handle.
#pragma once

#include <optional>

#include "platform/system.h"
#include "textio/edited_output.h"
#include "textio/free_form_output.h"
#include "textio/free_form_reader.h"
#include "textio/terminator.h"
#include "textio/unit.h"
#include "textio/unit_map.h"

namespace textio {

class Runtime;

// Receives every failure.  In the program it reports, ends the run and exits;
// a test may record the failure and unwind instead.  It must not return.
using FailureHandler = void (*)(Runtime& run, const RunTimeError& failure);

// The program's handler: the report on the standard error stream, then the
// end of the run with exit status 1.
void reportAndEndRun(Runtime& run, const RunTimeError& failure);

// The statement under way, held by the run for the face, which hands it out
// as a handle: one of each kind, made anew by each statement's beginning.
struct Statements {
    std::optional<FreeFormOutput> freeFormOutput;
    std::optional<EditedOutput> editedOutput;
    std::optional<FreeFormReader> freeFormReader;
};

class Runtime final : public Terminator {
public:
    // Connects the console units; nothing is armed and nothing is written yet.
    explicit Runtime(platform::System& system, FailureHandler handler = reportAndEndRun);

    UnitMap& units() { return units_; }
    // The command line whose arguments name the files of blank names.
    void setCommandLine(int count, char** arguments) { units_.setCommandLine(count, arguments); }
    EditedOutputMemory& editedOutputMemory() { return editedOutput_; }
    Statements& statements() { return statements_; }

    // The end of the run runs once: true for the first caller only.  A
    // failure while ending ends the process at once.
    bool beginEnding();
    bool ending() const { return ending_; }

private:
    void onFailure(const RunTimeError& failure) override { handler_(*this, failure); }

    FailureHandler handler_;
    UnitMap units_;
    EditedOutputMemory editedOutput_;
    Statements statements_;
    bool ending_ = false;
};

// The run armed for what reaches it from outside a statement: the orderly
// exit finds it here, and the checked arithmetic (a trap, a raised flag, a
// judged value) reports to it.  Set by startRun before anything is armed.
void armRun(Runtime& run);

// Before the program's first statement: arms the run, arms the
// floating-point traps (or, where the processor cannot trap, has the
// checked arithmetic test the flags, and where there are no flags either,
// judge the values), has the end of the run happen at the platform's
// orderly exit, and has the memory of the statements.  A failure here is a
// start-up failure (exit status 255).  `run` must outlive the process.
void startRun(Runtime& run);

// The program's final statement: the closing message, then the end of the run with status 0.
[[noreturn]] void stopRun(Runtime& run);

// Closes and keeps every file, ends a pending console line, exits with
// `status`.  Runs once; a failure inside it is reported and ends the process.
[[noreturn]] void endRun(Runtime& run, int status);

// Closes every unit connected to a file, in slot order, keeping each, then
// ends a pending console line.  Run once by the end of the run.
void closeAllUnits(Runtime& run);

// A start-up failure: its report, then exit status 255.
[[noreturn]] void failStartUp(platform::System& system, const StartUpFailure& failure);
[[noreturn]] void failStartUp(platform::System& system, int code, const char* text);

}  // namespace textio
