#include "textio/checked_arithmetic.h"

#include <cmath>
#include <cstdlib>

namespace textio {
namespace {
// The run the arithmetic reports to (reportArithmeticTo); nullptr before.
Terminator* reportedTo = nullptr;
}  // namespace

namespace detail {

ArithmeticCheck arithmeticCheck = ArithmeticCheck::byTraps;

// Out of line, and given the result: the operation is done before its flags are read.
[[gnu::noinline]] double checkFlags(double result) {
    platform::FloatingPointException exception{};
    if (reportedTo->system().raisedFloatingPointException(exception)) {
        raiseArithmeticException(exception);
    }
    return result;
}

// What the traps would have caught, told by the values: a NaN made from
// operands that are none is an invalid operation (0/0, an infinity less
// itself, zero times an infinity); an infinity made from finite operands is
// a division by zero where a finite number is divided by zero, else an
// overflow.  Operations on infinities that give infinities trap nowhere.
[[gnu::noinline]] double checkValues(double result, double left, double right, bool divides) {
    if (std::isnan(result) && !std::isnan(left) && !std::isnan(right)) {
        raiseArithmeticException(platform::FloatingPointException::invalid);
    }
    if (std::isinf(result) && std::isfinite(left) && std::isfinite(right)) {
        raiseArithmeticException(divides && right == 0.0
                                     ? platform::FloatingPointException::divideByZero
                                     : platform::FloatingPointException::overflow);
    }
    return result;
}

}  // namespace detail

double checkedSum(double left, double right) {
    return detail::check(left + right, left, right, false);
}
double checkedDifference(double left, double right) {
    return detail::check(left - right, left, right, false);
}
double checkedProduct(double left, double right) {
    return detail::check(left * right, left, right, false);
}
double checkedQuotient(double left, double right) {
    return detail::check(left / right, left, right, true);
}

void reportArithmeticTo(Terminator& terminator) { reportedTo = &terminator; }

void checkArithmetic(ArithmeticCheck how) { detail::arithmeticCheck = how; }

void raiseArithmeticException(platform::FloatingPointException exception) {
    Terminator* run = reportedTo;
    if (run == nullptr) std::abort();
    int number = error::invalidOperation;
    if (exception == platform::FloatingPointException::divideByZero) number = error::divideByZero;
    if (exception == platform::FloatingPointException::overflow) number = error::overflow;
    run->raise({'M', number, StatementKind::arithmetic, {}, messageText(number, 'M')});
}

}  // namespace textio
