// The one way back from an armed trap to the run, shared by the platforms
// whose traps arrive by a handler that is given nothing else (a POSIX
// signal, a Windows structured exception): the handler given at arming.
#pragma once

#include "platform/system.h"

namespace platform {

inline TrapHandler installedTrapHandler = nullptr;

// Hands the trapped exception to the run; returns only without a handler.
inline void reportTrap(FloatingPointException exception) {
    if (installedTrapHandler != nullptr) installedTrapHandler(exception);
}

}  // namespace platform
