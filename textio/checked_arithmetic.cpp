#include "textio/checked_arithmetic.h"

namespace textio {
namespace detail {

bool flagsChecked = false;

namespace {
platform::System* flagSystem = nullptr;
platform::TrapHandler flagHandler = nullptr;
}  // namespace

// Out of line, and given the result: the operation is done before its flags are read.
[[gnu::noinline]] double checkFlags(double result) {
    platform::FloatingPointException exception{};
    if (flagSystem->raisedFloatingPointException(exception)) flagHandler(exception);
    return result;
}

}  // namespace detail

void checkArithmeticByFlags(platform::System& system, platform::TrapHandler onRaised) {
    detail::flagSystem = &system;
    detail::flagHandler = onRaised;
    detail::flagsChecked = true;
}

void checkArithmeticByTraps() {
    detail::flagsChecked = false;
    detail::flagSystem = nullptr;
    detail::flagHandler = nullptr;
}

}  // namespace textio
