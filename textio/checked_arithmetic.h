// Arithmetic whose invalid operation, division by zero or overflow ends the
// run with its M error.  Where the processor traps, the trap reports it at
// the operation itself and a check is one test of a flag that is never set.
// Where it cannot, the check tests the exception flags after the operation
// and reports a raised one as the trap would have, at the same point: the
// first checked operation that raises an exception decides its number.
//
//     const double difference = textio::checked(next - base);
#pragma once

#include "platform/system.h"

namespace textio {

namespace detail {
// Set while the armed run reports its arithmetic by the flags.
extern bool flagsChecked;
// Tests the flags after the operation that gave `result`; a raised one is
// reported through the run's handler, which does not return.
double checkFlags(double result);
}  // namespace detail

// The result of an operation of the run, once its exceptions are checked.
inline double checked(double result) {
    if (detail::flagsChecked) [[unlikely]] return detail::checkFlags(result);
    return result;
}

// Called by the start of the run as the platform reports: by the flags, a
// raised one then going to `onRaised`, or by the traps.
void checkArithmeticByFlags(platform::System& system, platform::TrapHandler onRaised);
void checkArithmeticByTraps();

}  // namespace textio
