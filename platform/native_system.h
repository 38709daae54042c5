// The System of the platform this build runs on: the one place that chooses.
#pragma once

#if defined(_WIN32)
#include "platform/windows/windows_system.h"
#else
#include "platform/posix/posix_system.h"
#endif

namespace platform {

#if defined(_WIN32)
using NativeSystem = WindowsSystem;
#else
using NativeSystem = PosixSystem;
#endif

}  // namespace platform
