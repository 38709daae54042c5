// The floating-point control of WASI: WebAssembly has neither traps nor
// exception flags, and always rounds to nearest.  Nothing can be armed and
// no flag can be read, so the run checks its arithmetic by the values.
#include "platform/wasi/wasi_system.h"

namespace platform {

bool WasiSystem::canTrapFloatingPoint() { return false; }
bool WasiSystem::armFloatingPointTraps(TrapHandler) { return false; }
bool WasiSystem::clearFloatingPointFlags() { return false; }
bool WasiSystem::raisedFloatingPointException(FloatingPointException&) { return false; }

}  // namespace platform
