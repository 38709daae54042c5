# Installs the build into WORK_DIR/prefix, runs the installed program on the
# installed demo coefficient file with the epoch 1500 on standard input, and
# checks that it succeeds and writes the whole report; then runs the
# installed checker on the same file.
include(${CMAKE_CURRENT_LIST_DIR}/demo_run.cmake)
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
# A cross-built program runs through its emulator (Wine for Windows).
check_demo_run("${run_dir}" COMMAND ${EMULATOR} "${prefix}/${BINDIR}/${PROGRAM}")
check_checker_run("${run_dir}" COMMAND ${EMULATOR} "${prefix}/${BINDIR}/${CHECKER}")
