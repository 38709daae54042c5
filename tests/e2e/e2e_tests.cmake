# The end-to-end tests: a harness that runs a program through a pipe or a
# pseudo-terminal, and the tests of the program and of the layer driver.
# They always run on this machine; the programs they drive are either built
# beside them or, for another platform, started through a launcher (Wine,
# qemu).

# The test helpers for files and temporary directories, shared with the
# in-process tests.
add_library(test_files STATIC ${CMAKE_CURRENT_LIST_DIR}/../support/files.cpp)
target_link_libraries(test_files PUBLIC talvorin_headers)

# talvorin_e2e_test(name [DEPENDS target...] [DEFINITIONS definition...]) :
# the end-to-end test name.cpp beside this file, its cases registered with CTest.
function(talvorin_e2e_test name)
  cmake_parse_arguments(TEST "" "" "DEPENDS;DEFINITIONS" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE e2e_harness GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ${TEST_DEFINITIONS})
  if(TEST_DEPENDS)
    add_dependencies(${name} ${TEST_DEPENDS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# PROGRAM_WITHOUT_TRAPS and LAYER_DRIVER_WITHOUT_TRAPS: the same built as
# for a processor that cannot trap, run by the arithmetic cases as well;
# PROGRAM_WITHOUT_FLAGS and LAYER_DRIVER_WITHOUT_FLAGS: as for one that has
# no exception flags either; PROGRAM_WITHOUT_MEMORY: the program where no
# memory is left for its statements.
# With FAULTS, the program in hostile surroundings too (POSIX only);
# SANITIZED says the program is built with the sanitizers.  NO_OUTSIDE
# leaves out what acts on the process from outside (a tracer, a limit,
# another user), for programs that run inside another process (Node.js).
# WINDOWS_FAULT_PROGRAM: the Windows program whose Win32 calls fail on cue,
# for the sweep of whole runs with each call failed in turn;
# WINDOWS_FAULT_CHECKER: the checker so, for the faults of --fix.
#
# CHECKER: the checker of coefficient files.  WINDOWS: the programs are Windows programs.
#
# talvorin_e2e_tests(PROGRAM path CHECKER path LAYER_DRIVER path [DEPENDS target...]
#                    [PROGRAM_WITHOUT_TRAPS path LAYER_DRIVER_WITHOUT_TRAPS path]
#                    [PROGRAM_WITHOUT_FLAGS path LAYER_DRIVER_WITHOUT_FLAGS path]
#                    [PROGRAM_WITHOUT_MEMORY path]
#                    [LAUNCHER command [UNPRIVILEGED_LAUNCHER command]] [NO_TERMINAL] [NO_OUTSIDE]
#                    [FAULTS [SANITIZED bool]] [WINDOWS]
#                    [WINDOWS_FAULT_PROGRAM path [WINDOWS_FAULT_CHECKER path]])
function(talvorin_e2e_tests)
  cmake_parse_arguments(E2E "NO_TERMINAL;NO_OUTSIDE;FAULTS;WINDOWS"
    "PROGRAM;CHECKER;LAYER_DRIVER;PROGRAM_WITHOUT_TRAPS;LAYER_DRIVER_WITHOUT_TRAPS;PROGRAM_WITHOUT_FLAGS;LAYER_DRIVER_WITHOUT_FLAGS;PROGRAM_WITHOUT_MEMORY;LAUNCHER;UNPRIVILEGED_LAUNCHER;SANITIZED;WINDOWS_FAULT_PROGRAM;WINDOWS_FAULT_CHECKER"
    "DEPENDS" ${ARGN})
  if(E2E_NO_TERMINAL)
    set(terminal 0)
  else()
    set(terminal 1)
  endif()

  add_library(e2e_harness STATIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/harness.cpp)
  target_link_libraries(e2e_harness PUBLIC test_files GTest::gtest)
  if(E2E_NO_OUTSIDE)
    set(outside 0)
  else()
    set(outside 1)
  endif()
  target_compile_definitions(e2e_harness PUBLIC E2E_TERMINAL_CASES=${terminal} E2E_OUTSIDE_CASES=${outside}
                             PRIVATE E2E_LAUNCHER="${E2E_LAUNCHER}"
                                     E2E_UNPRIVILEGED_LAUNCHER="${E2E_UNPRIVILEGED_LAUNCHER}")

  talvorin_e2e_test(layer_e2e_test DEPENDS ${E2E_DEPENDS}
                    DEFINITIONS LAYER_DRIVER="${E2E_LAYER_DRIVER}"
                                LAYER_DRIVER_WITHOUT_TRAPS="${E2E_LAYER_DRIVER_WITHOUT_TRAPS}"
                                LAYER_DRIVER_WITHOUT_FLAGS="${E2E_LAYER_DRIVER_WITHOUT_FLAGS}")
  talvorin_e2e_test(program_e2e_test DEPENDS ${E2E_DEPENDS}
                    DEFINITIONS PROGRAM="${E2E_PROGRAM}" PROGRAM_WITHOUT_TRAPS="${E2E_PROGRAM_WITHOUT_TRAPS}"
                                PROGRAM_WITHOUT_FLAGS="${E2E_PROGRAM_WITHOUT_FLAGS}"
                                PROGRAM_WITHOUT_MEMORY="${E2E_PROGRAM_WITHOUT_MEMORY}")
  # The checker of coefficient files, beside the program it answers for.
  talvorin_e2e_test(checker_e2e_test DEPENDS ${E2E_DEPENDS}
                    DEFINITIONS PROGRAM="${E2E_PROGRAM}" CHECKER="${E2E_CHECKER}")
  # --fix and --every: no file lost whatever OUT is and whatever fails (the
  # faults through a tracer, POSIX only), each row of a curve the program's.
  # Under Wine the faults come through a checker whose calls fail on cue.
  set(fix_definitions PROGRAM="${E2E_PROGRAM}" CHECKER="${E2E_CHECKER}" E2E_FAULT_CASES=$<BOOL:${E2E_FAULTS}>
                      E2E_WINDOWS_PROGRAMS=$<BOOL:${E2E_WINDOWS}>)
  if(E2E_WINDOWS_FAULT_CHECKER)
    list(APPEND fix_definitions FAULT_CHECKER="${E2E_WINDOWS_FAULT_CHECKER}")
  endif()
  talvorin_e2e_test(fix_e2e_test DEPENDS ${E2E_DEPENDS} DEFINITIONS ${fix_definitions})
  # The checker and --fix on real exports of the demo table, as their tools
  # wrote them (tests/checker/exports/), unpacked into the build.
  set(exports_source ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../checker/exports)
  if(EXISTS ${exports_source}/exports.tar.xz)
    set(exports_dir ${CMAKE_CURRENT_BINARY_DIR}/checker_exports)
    file(REMOVE_RECURSE ${exports_dir})
    file(ARCHIVE_EXTRACT INPUT ${exports_source}/exports.tar.xz DESTINATION ${exports_dir})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${exports_source}/exports.tar.xz ${exports_source}/MANIFEST.tsv)
    talvorin_e2e_test(checker_exports_e2e_test DEPENDS ${E2E_DEPENDS}
                      DEFINITIONS PROGRAM="${E2E_PROGRAM}" CHECKER="${E2E_CHECKER}"
                                  EXPORTS_DIR="${exports_dir}" EXPORTS_MANIFEST="${exports_source}/MANIFEST.tsv"
                                  DEMO_DIR="${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../../demo")
  endif()
  if(E2E_FAULTS)
    # FIFOs, closed descriptors, limits, non-blocking pipes, interrupted calls.
    talvorin_e2e_test(faults_e2e_test DEPENDS ${E2E_DEPENDS}
                      DEFINITIONS PROGRAM="${E2E_PROGRAM}" SANITIZED_PROGRAM=$<BOOL:${E2E_SANITIZED}>)
    # The checker on FIFOs, /dev/stdin, /dev/zero, a huge file, and its table lost.
    talvorin_e2e_test(checker_streams_e2e_test DEPENDS ${E2E_DEPENDS}
                      DEFINITIONS PROGRAM="${E2E_PROGRAM}" CHECKER="${E2E_CHECKER}")
  endif()
  if(E2E_WINDOWS_FAULT_PROGRAM)
    talvorin_e2e_test(windows_sweep_e2e_test DEPENDS ${E2E_DEPENDS}
                      DEFINITIONS FAULT_PROGRAM="${E2E_WINDOWS_FAULT_PROGRAM}")
  endif()
endfunction()
