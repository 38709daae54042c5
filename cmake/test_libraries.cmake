# Which of the tests and the benchmarks this build makes.  The program needs
# nothing but the compiler; the tests need GoogleTest and the benchmarks
# Google Benchmark.  A build without them leaves those out and says so once;
# with TALVORIN_REQUIRE_TEST_LIBRARIES (the presets and CI) their absence is
# an error, so that such a build never passes with nothing tested.
#
# What is left out is turned off here in a variable of the same name, which
# hides the cache option for the rest of the configure.
option(TALVORIN_REQUIRE_TEST_LIBRARIES
       "Fail the configure when GoogleTest or Google Benchmark is missing" OFF)

set(talvorin_left_out)
if(TALVORIN_TESTS)
  if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
    # The WebAssembly build has only the end-to-end tests, whose harness is
    # built for this machine against its GoogleTest (tests/e2e/host); the
    # unit tests are the native builds': they need C++ exceptions.  That
    # GoogleTest is this machine's, outside the WebAssembly search paths.
    file(GLOB host_gtest /usr/lib/cmake/GTest/GTestConfig.cmake /usr/lib/*/cmake/GTest/GTestConfig.cmake
                         /usr/local/lib/cmake/GTest/GTestConfig.cmake
                         /usr/local/lib/*/cmake/GTest/GTestConfig.cmake)
    if(NOT host_gtest)
      list(APPEND talvorin_left_out "the tests (no GoogleTest for this machine, which runs their harness)")
    endif()
  elseif(CMAKE_CROSSCOMPILING)
    # A cross build (Windows, 64-bit ARM Linux) compiles GoogleTest for its
    # target from the sources that the system's googletest package ships
    # (tests/googletest).
    set(TALVORIN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for a cross build")
    if(NOT EXISTS "${TALVORIN_GOOGLETEST_SOURCE}/CMakeLists.txt")
      list(APPEND talvorin_left_out "the tests (no GoogleTest sources in ${TALVORIN_GOOGLETEST_SOURCE})")
    endif()
  else()
    find_package(GTest)
    if(NOT GTest_FOUND)
      list(APPEND talvorin_left_out "the tests (GoogleTest not found)")
    endif()
  endif()
  if(talvorin_left_out)
    set(TALVORIN_TESTS OFF)
  endif()
endif()

# The benchmark library has no Windows or WebAssembly build: the benchmarks
# are Linux's.
# Sanitizer and fuzzer builds do not time anything.
if(WIN32 OR CMAKE_SYSTEM_NAME STREQUAL "WASI" OR TALVORIN_SANITIZE OR TALVORIN_FUZZ)
  set(TALVORIN_BENCH OFF)
elseif(TALVORIN_BENCH)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    list(APPEND talvorin_left_out "the benchmarks (Google Benchmark not found)")
    set(TALVORIN_BENCH OFF)
  endif()
endif()

if(talvorin_left_out)
  list(JOIN talvorin_left_out " and " talvorin_left_out)
  if(TALVORIN_REQUIRE_TEST_LIBRARIES)
    message(FATAL_ERROR "TALVORIN_REQUIRE_TEST_LIBRARIES is on, but this build would leave out "
                        "${talvorin_left_out}.")
  endif()
  message(STATUS "Left out of this build: ${talvorin_left_out}; the program is built all the same.")
endif()
