# Cross-compiling for 64-bit ARM Linux with GCC, every program linked
# statically and run under qemu's user-mode emulator: the tests, their
# discovery and the end-to-end runs all start through it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A static program needs no ARM C library on the machine that runs it.  It
# is a static PIE, as the program is on every Linux: GCC given -static too
# links a PIE that crashes at start.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-pie")

find_program(TALVORIN_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TALVORIN_QEMU_AARCH64})
