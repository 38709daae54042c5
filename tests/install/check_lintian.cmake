# lintian on the Debian package: no error or warning but the missing
# copyright file (no licence yet); the static programs are named in the
# package's own override.
#
#   cmake -D PACKAGE=<talvorin7_1.0.0_amd64.deb> -P check_lintian.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT PACKAGE OR NOT EXISTS "${PACKAGE}")
  message(FATAL_ERROR "no package: -D PACKAGE=<file>")
endif()
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(FATAL_ERROR "no lintian to check ${PACKAGE} with (Debian package lintian)")
endif()
execute_process(COMMAND ${LINTIAN} --fail-on none "${PACKAGE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lintian failed on ${PACKAGE} (${status}):\n${report}")
endif()
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" tags "${report}")
string(REPLACE "\n" "" tags "${tags}")
if(NOT tags STREQUAL "E: talvorin7: no-copyright-file")
  message(FATAL_ERROR "lintian on ${PACKAGE}:\n${report}")
endif()
message(STATUS "lintian on ${PACKAGE}: ${tags}")
