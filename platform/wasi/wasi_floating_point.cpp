// The floating-point control of WASI: WebAssembly has neither traps nor
// exception flags, and always rounds to nearest.  Nothing can be armed and
// no flag can be read, so the run checks its arithmetic by the values.
#include "platform/errno/errno_system.h"

namespace platform {

bool ErrnoSystem::canTrapFloatingPoint() { return false; }
bool ErrnoSystem::armFloatingPointTraps(TrapHandler) { return false; }
bool ErrnoSystem::clearFloatingPointFlags() { return false; }
bool ErrnoSystem::raisedFloatingPointException(FloatingPointException&) { return false; }

}  // namespace platform
