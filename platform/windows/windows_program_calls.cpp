// The calls the program's WindowsSystem makes, in a file of their own so
// that a test build of the program can link its own table instead.
#include "platform/windows/windows_calls.h"

namespace platform {

const WindowsCalls& windowsCalls() { return win32Calls(); }

}  // namespace platform
