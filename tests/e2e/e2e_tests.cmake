# The end-to-end tests: a harness that runs a program through a pipe or a
# pseudo-terminal, and the tests of the program and of the layer driver.
# They always run on this machine; the programs they drive are either built
# beside them or, for another platform, started through a launcher (Wine,
# qemu).  With FAULTS, the program in hostile surroundings too (POSIX only).
#
# PROGRAM_WITHOUT_TRAPS and LAYER_DRIVER_WITHOUT_TRAPS: the same built as
# for a processor that cannot trap, run by the arithmetic cases as well.
#
# talvorin_e2e_tests(PROGRAM path LAYER_DRIVER path
#                    [PROGRAM_WITHOUT_TRAPS path LAYER_DRIVER_WITHOUT_TRAPS path]
#                    [LAUNCHER command [UNPRIVILEGED_LAUNCHER command]] [NO_TERMINAL] [FAULTS])
function(talvorin_e2e_tests)
  cmake_parse_arguments(E2E "NO_TERMINAL;FAULTS"
    "PROGRAM;LAYER_DRIVER;PROGRAM_WITHOUT_TRAPS;LAYER_DRIVER_WITHOUT_TRAPS;LAUNCHER;UNPRIVILEGED_LAUNCHER"
    "" ${ARGN})
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  if(E2E_NO_TERMINAL)
    set(terminal 0)
  else()
    set(terminal 1)
  endif()

  add_library(e2e_harness STATIC ${here}/harness.cpp)
  target_include_directories(e2e_harness PUBLIC ${here}/../..)
  target_link_libraries(e2e_harness PUBLIC GTest::gtest)
  target_compile_definitions(e2e_harness PUBLIC E2E_TERMINAL_CASES=${terminal}
                             PRIVATE E2E_LAUNCHER="${E2E_LAUNCHER}"
                                     E2E_UNPRIVILEGED_LAUNCHER="${E2E_UNPRIVILEGED_LAUNCHER}")

  add_executable(layer_e2e_test ${here}/layer_e2e_test.cpp)
  target_link_libraries(layer_e2e_test PRIVATE e2e_harness GTest::gtest_main)
  target_compile_definitions(layer_e2e_test PRIVATE LAYER_DRIVER="${E2E_LAYER_DRIVER}"
                             LAYER_DRIVER_WITHOUT_TRAPS="${E2E_LAYER_DRIVER_WITHOUT_TRAPS}")
  gtest_discover_tests(layer_e2e_test DISCOVERY_TIMEOUT 60)

  add_executable(program_e2e_test ${here}/program_e2e_test.cpp)
  target_link_libraries(program_e2e_test PRIVATE e2e_harness GTest::gtest_main)
  target_compile_definitions(program_e2e_test PRIVATE PROGRAM="${E2E_PROGRAM}"
                             PROGRAM_WITHOUT_TRAPS="${E2E_PROGRAM_WITHOUT_TRAPS}")
  gtest_discover_tests(program_e2e_test DISCOVERY_TIMEOUT 60)

  if(E2E_FAULTS)
    # FIFOs, closed descriptors, limits, non-blocking pipes, interrupted calls.
    add_executable(faults_e2e_test ${here}/faults_e2e_test.cpp)
    target_link_libraries(faults_e2e_test PRIVATE e2e_harness GTest::gtest_main)
    target_compile_definitions(faults_e2e_test PRIVATE PROGRAM="${E2E_PROGRAM}")
    gtest_discover_tests(faults_e2e_test DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
