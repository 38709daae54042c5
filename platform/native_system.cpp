// The one System of the program: the platform's that platform/CMakeLists.txt
// chooses for this build.
#include "platform/native_system.h"

namespace platform {

System& nativeSystem() {
    static NativeSystem system;
    return system;
}

}  // namespace platform
