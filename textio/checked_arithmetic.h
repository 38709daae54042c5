// Arithmetic whose invalid operation, division by zero or overflow ends the
// run with its M error.  Where the processor traps, the trap reports it at
// the operation itself and a check is one test of a mode that is never set.
// Where it cannot trap, the check reports what the trap would have, at the
// same point: by the exception flags after the operation, or, where there
// are no flags either (WebAssembly), by the operands and the result.  The
// first checked operation that raises an exception decides its number.
// Every way ends in raiseArithmeticException, which raises the M error on
// the run the arithmetic reports to.
//
//     const double difference = textio::checkedDifference(next, base);
#pragma once

#include "platform/system.h"
#include "textio/io_api.h"
#include "textio/terminator.h"

namespace textio {

enum class ArithmeticCheck { byTraps, byFlags, byValues };

namespace detail {
// How the armed run checks its arithmetic; the traps until the run says otherwise.
extern ArithmeticCheck arithmeticCheck;
// Tests the flags after the operation that gave `result`; a raised one is
// reported, which does not return.
double checkFlags(double result);
// Judges `result` of `left` and `right`, the operation dividing when `divides`.
double checkValues(double result, double left, double right, bool divides);

inline double check(double result, double left, double right, bool divides) {
    if (arithmeticCheck == ArithmeticCheck::byTraps) [[likely]] return result;
    if (arithmeticCheck == ArithmeticCheck::byFlags) return checkFlags(result);
    return checkValues(result, left, right, divides);
}
}  // namespace detail

// The four operations of the run, each checked before the next one runs.
// checkedSum, checkedDifference, checkedProduct and checkedQuotient, the
// face's (io_api.h), are detail::check of their operation.

// The run whose failures the arithmetic raises, and whose platform's flags
// it reads: set when the run is armed, before anything can trap.
void reportArithmeticTo(Terminator& terminator);

// Set by the start of the run as the platform reports: by the traps, by
// the flags or by the values.
void checkArithmetic(ArithmeticCheck how);

// The M error of `exception`, raised on the run the arithmetic reports to:
// the handler of the platform's traps and the end of every check that finds
// an exception.  Safe in a signal handler; before a run is armed the
// process aborts.
[[noreturn]] void raiseArithmeticException(platform::FloatingPointException exception);

}  // namespace textio
