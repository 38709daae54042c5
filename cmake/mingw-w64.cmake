# Cross-compiling for Windows with MinGW-w64, for the toolchain files of the
# 64-bit and the 32-bit build, which set CMAKE_SYSTEM_PROCESSOR and
# TALVORIN_MINGW_TARGET (the compilers' prefix).  The posix threading
# model: the win32 one of GCC 12 has no std::mutex or std::thread, which the
# test framework needs.  Debian's unsuffixed compilers are the win32 ones.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TALVORIN_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALVORIN_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${TALVORIN_MINGW_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TALVORIN_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every executable carries its C++ runtime, its GCC support and its thread
# library: it then needs no DLL beyond the system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
