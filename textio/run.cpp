#include "textio/run.h"

#include "textio/checked_arithmetic.h"

namespace textio {
namespace {

// The run armed by armRun; nullptr before.
Runtime* armed = nullptr;

// At an orderly exit that did not pass through the stop (a return from main):
// every file still gets its records.
void endAtExit() {
    if (armed == nullptr || !armed->beginEnding()) return;
    closeAllUnits(*armed);
}

}  // namespace

void armRun(Runtime& run) {
    armed = &run;
    reportArithmeticTo(run);
}

Runtime::Runtime(platform::System& system, FailureHandler handler)
    : Terminator(system), handler_(handler), units_(*this) {}

bool Runtime::beginEnding() {
    if (ending_) return false;
    ending_ = true;
    return true;
}

void reportAndEndRun(Runtime& run, const RunTimeError& failure) {
    writeFailureReport(run.system(), failure);
    // A failure while the run is already ending skips the rest of the ending.
    // It ends with status 1 even when a normal stop was under way: a report
    // that did not reach its file is not a success.
    if (run.ending()) run.system().exitProcess(1);
    endRun(run, 1);
}

void startRun(Runtime& run) {
    armRun(run);
    platform::System& system = run.system();
    if (system.canTrapFloatingPoint()) {
        if (!system.armFloatingPointTraps(raiseArithmeticException)) {
            failStartUp(system, startUp::noFloatingPoint);
        }
        checkArithmetic(ArithmeticCheck::byTraps);
    } else if (system.clearFloatingPointFlags()) {
        checkArithmetic(ArithmeticCheck::byFlags);
    } else {
        // Neither traps nor flags (WebAssembly): the operands and the result tell.
        checkArithmetic(ArithmeticCheck::byValues);
    }
    if (!system.atOrderlyExit(endAtExit)) failStartUp(system, startUp::noExitRoutine);
    // The memory of the statements is had before the program's first statement.
    if (!run.editedOutputMemory().reserve()) failStartUp(system, startUp::noMemory);
}

void stopRun(Runtime& run) {
    run.units().console().showLine("Stop - Program terminated.");
    endRun(run, 0);
}

void endRun(Runtime& run, int status) {
    if (run.beginEnding()) closeAllUnits(run);
    run.system().exitProcess(status);
}

void closeAllUnits(Runtime& run) {
    run.units().closeAll();
}

void failStartUp(platform::System& system, const StartUpFailure& failure) {
    writeStartUpFailureReport(system, failure);
    system.exitProcess(255);
}

void failStartUp(platform::System& system, int code, const char* text) {
    failStartUp(system, StartUpFailure{code, text});
}

}  // namespace textio
