#include "textio/checked_arithmetic.h"

#include <cmath>

namespace textio {
namespace detail {

ArithmeticCheck arithmeticCheck = ArithmeticCheck::byTraps;

namespace {
platform::System* flagSystem = nullptr;
platform::TrapHandler raisedHandler = nullptr;
}  // namespace

// Out of line, and given the result: the operation is done before its flags are read.
[[gnu::noinline]] double checkFlags(double result) {
    platform::FloatingPointException exception{};
    if (flagSystem->raisedFloatingPointException(exception)) raisedHandler(exception);
    return result;
}

// What the traps would have caught, told by the values: a NaN made from
// operands that are none is an invalid operation (0/0, an infinity less
// itself, zero times an infinity); an infinity made from finite operands is
// a division by zero where a finite number is divided by zero, else an
// overflow.  Operations on infinities that give infinities trap nowhere.
[[gnu::noinline]] double checkValues(double result, double left, double right, bool divides) {
    if (std::isnan(result) && !std::isnan(left) && !std::isnan(right)) {
        raisedHandler(platform::FloatingPointException::invalid);
    }
    if (std::isinf(result) && std::isfinite(left) && std::isfinite(right)) {
        raisedHandler(divides && right == 0.0 ? platform::FloatingPointException::divideByZero
                                              : platform::FloatingPointException::overflow);
    }
    return result;
}

}  // namespace detail

void checkArithmeticByTraps() {
    detail::arithmeticCheck = ArithmeticCheck::byTraps;
    detail::flagSystem = nullptr;
    detail::raisedHandler = nullptr;
}

void checkArithmeticByFlags(platform::System& system, platform::TrapHandler onRaised) {
    detail::flagSystem = &system;
    detail::raisedHandler = onRaised;
    detail::arithmeticCheck = ArithmeticCheck::byFlags;
}

void checkArithmeticByValues(platform::TrapHandler onRaised) {
    detail::flagSystem = nullptr;
    detail::raisedHandler = onRaised;
    detail::arithmeticCheck = ArithmeticCheck::byValues;
}

}  // namespace textio
