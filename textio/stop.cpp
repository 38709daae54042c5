#include "textio/stop.h"

#include <cstdlib>
#include <string_view>

#include "textio/failures.h"
#include "textio/runtime.h"
#include "textio/units.h"

namespace textio {
namespace {

// The run whose traps are armed: the only way from a signal handler or an
// exit routine back to the run.
Runtime* armedRun = nullptr;

void write(platform::System& system, platform::Stream stream, std::string_view bytes) {
    system.writeStream(stream, bytes.data(), bytes.size());
}

// At an orderly exit that did not pass through the stop (a return from main):
// every file still gets its records.
void endAtExit() {
    if (armedRun == nullptr || armedRun->ending) return;
    armedRun->ending = true;
    closeAllUnits(*armedRun);
}

}  // namespace

void startRun(Runtime& run) {
    armedRun = &run;
    if (!run.system.armFloatingPointTraps(onFloatingPointTrap)) {
        failStartUp(run.system, 6002, "floating-point support not available");
    }
    if (!run.system.atOrderlyExit(endAtExit)) {
        failStartUp(run.system, 6008, "cannot register the end of the run");
    }
}

void stopRun(Runtime& run) {
    Unit& console = run.consoleOutput();
    if (console.lineEndPending) {
        write(run.system, platform::Stream::output, "\r\n");
        console.lineEndPending = false;
    }
    write(run.system, platform::Stream::output, "Stop - Program terminated.\r\n");
    endRun(run, 0);
}

void endRun(Runtime& run, int status) {
    if (!run.ending) {
        run.ending = true;
        run.endingStatus = status;
        closeAllUnits(run);  // ends a pending console line too
    }
    run.system.exitProcess(status);
}

void onFloatingPointTrap(platform::FloatingPointException exception) {
    if (armedRun == nullptr) std::abort();
    RunTimeError failure{'M', error::invalidOperation, StatementKind::arithmetic, {},
                         "floating-point error: invalid"};
    if (exception == platform::FloatingPointException::divideByZero) {
        failure.errorNumber = error::divideByZero;
        failure.message = "floating-point error: divide by zero";
    } else if (exception == platform::FloatingPointException::overflow) {
        failure.errorNumber = error::overflow;
        failure.message = "floating-point error: overflow";
    }
    raiseRunTimeError(*armedRun, failure);
}

void failStartUp(platform::System& system, int code, const char* text) {
    char digits[6] = {'R', '0', '0', '0', '0', 0};
    for (int place = 4; place >= 1; --place) {
        digits[place] = static_cast<char>('0' + code % 10);
        code /= 10;
    }
    write(system, platform::Stream::error, "\r\nruntime error ");
    write(system, platform::Stream::error, digits);
    write(system, platform::Stream::error, "\r\n- ");
    write(system, platform::Stream::error, text);
    write(system, platform::Stream::error, "\r\n");
    system.exitProcess(255);
}

}  // namespace textio
