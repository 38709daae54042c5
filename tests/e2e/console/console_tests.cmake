# The Windows program at Wine's console, compared with the Linux program at a
# terminal (console_e2e.py).  Included by the end-to-end host build: it
# builds the Linux program from the same sources for the comparison, and
# makes each case of the script a test of its own.
set(console_here ${CMAKE_CURRENT_LIST_DIR})
set(console_root ${console_here}/../../..)

include(${console_root}/cmake/linux_reference.cmake)
talvorin_linux_program(linux_program ${console_root} linux_program)
talvorin_find_pyte_python()
if(NOT TALVORIN_PYTHON)
  message(FATAL_ERROR "The console tests need Python 3 with pyte (apt-get install python3-pyte)")
endif()

set(console_script ${console_here}/console_e2e.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${console_script})
execute_process(COMMAND ${TALVORIN_PYTHON} ${console_script} --list
                OUTPUT_VARIABLE console_cases OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE listed)
if(NOT listed EQUAL 0 OR console_cases STREQUAL "")
  message(FATAL_ERROR "console_e2e.py --list found no cases")
endif()
string(REPLACE "\n" ";" console_cases "${console_cases}")
foreach(case ${console_cases})
  add_test(NAME console_e2e.${case}
           COMMAND ${TALVORIN_PYTHON} ${console_script}
                   --windows ${TALVORIN_E2E_PROGRAM} --linux ${linux_program}
                   --launcher ${TALVORIN_E2E_LAUNCHER}
                   --coefficients ${console_root}/demo/KVR_coeff_00.inp
                   --case ${case})
  set_tests_properties(console_e2e.${case} PROPERTIES TIMEOUT 600)
endforeach()
