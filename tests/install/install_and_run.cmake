# Installs the build into WORK_DIR/prefix, runs the installed program on the
# installed demo coefficient file with the epoch 1500 on standard input, and
# checks that it succeeds and writes the whole report: 22 records, each
# ending in CR LF.
set(prefix "${WORK_DIR}/prefix")
set(run_dir "${WORK_DIR}/run")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${run_dir}")

set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" ${config_args}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install into ${prefix} failed: ${status}")
endif()

file(COPY "${prefix}/${DEMO_DIR}/KVR_coeff_00.inp" DESTINATION "${run_dir}")
file(WRITE "${WORK_DIR}/epoch.txt" "1500\n")
# A cross-built program runs through its emulator (Wine for Windows).
execute_process(COMMAND ${EMULATOR} "${prefix}/${BINDIR}/${PROGRAM}"
                WORKING_DIRECTORY "${run_dir}"
                INPUT_FILE "${WORK_DIR}/epoch.txt"
                RESULT_VARIABLE status OUTPUT_VARIABLE console ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "the installed program failed (${status}):\n${console}${errors}")
endif()

set(report_file "${run_dir}/coeff_talvorin-7.dat")
if(NOT EXISTS "${report_file}")
  message(FATAL_ERROR "no report written")
endif()
# 22 records, each ending in CR LF, and no line feed outside them.  Read as
# hexadecimal bytes, since text reading drops carriage returns.
file(READ "${report_file}" hex HEX)
string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")
string(REGEX MATCHALL "0d 0a " crlf "${bytes}")
string(REGEX MATCHALL "0a " lf "${bytes}")
list(LENGTH crlf records)
list(LENGTH lf line_feeds)
if(NOT records EQUAL 22 OR NOT line_feeds EQUAL 22 OR NOT bytes MATCHES "0d 0a $")
  file(READ "${report_file}" report)
  message(FATAL_ERROR "the report is not 22 records ending in CR LF:\n${report}")
endif()
file(STRINGS "${report_file}" time REGEX "^Time:")
if(NOT time STREQUAL "Time:  1500.0AD")
  message(FATAL_ERROR "the report is not for the epoch 1500: ${time}")
endif()
