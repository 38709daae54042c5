# Cross-compiling for 32-bit Windows with MinGW-w64, the program's original
# form, for the machines where a 64-bit program does not start.  Its double
# arithmetic is SSE2's (cmake/compile_options.cmake).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TALVORIN_MINGW_TARGET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
