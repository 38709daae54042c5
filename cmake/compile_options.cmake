# The compile options of the build, the end-to-end host build included.
# Every operation rounds to double on its own: no contraction into fused
# multiply-add, no fast-math.  These, the hardening and the 32-bit x86
# arithmetic below reach every target of the build, the test libraries
# built from source among them, since every object of a program must share
# them (its arithmetic, its position-independent link).
add_compile_options(-ffp-contract=off -fno-fast-math)

# The project's own code carries its warnings on a target: talvorin_options,
# which the target of the project's headers (talvorin_headers) passes on to
# every target that names them.  TALVORIN_WERROR makes warnings errors.
add_library(talvorin_options INTERFACE)
target_compile_options(talvorin_options INTERFACE
                       -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
                       $<$<BOOL:${TALVORIN_WERROR}>:-Werror>)

# On Linux every function with an array or an address taken on its stack
# checks a canary before it returns, and the code is position-independent
# for the program's static PIE link.  Not on Windows: MinGW-w64's guard
# seeds its canary through ADVAPI32, a library the program does not load
# otherwise, and loading it costs more than the whole run (under Wine).
# (-fcf-protection would mark nothing: the static C library has no CET marks.)
# Not for WebAssembly either: its stack of locals and return addresses is
# the engine's own, out of reach of the program's memory.
if(NOT WIN32 AND NOT CMAKE_SYSTEM_NAME STREQUAL "WASI")
  add_compile_options(-fstack-protector-strong -fPIE)
endif()

# On 32-bit x86 every double operation must round to double as on x86-64:
# SSE2 arithmetic, never the x87 unit (even at 53-bit precision it keeps a
# wider exponent, and results near the ends of the range would differ).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
  add_compile_options(-msse2 -mfpmath=sse)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-msse2 -mfpmath=sse")
  check_cxx_source_compiles("
#if !defined(__SSE2_MATH__)
#error no SSE2 arithmetic
#endif
int main() { return 0; }" TALVORIN_SSE2_MATH)
  unset(CMAKE_REQUIRED_FLAGS)
  if(NOT TALVORIN_SSE2_MATH)
    message(FATAL_ERROR "32-bit x86 needs SSE2 arithmetic (-msse2 -mfpmath=sse): "
                        "the x87 unit does not round every operation to double")
  endif()
endif()
