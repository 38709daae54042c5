# Runs one fuzzer for a bounded time on a fresh copy of its seed corpus and
# shows the last lines of its output; the whole output when it fails.  A
# crashing input is left in WORK_DIR as libFuzzer names it (crash-...).
#
#   cmake -D FUZZER=<fuzz_name> -D CORPUS=<corpus/name> -D WORK_DIR=<dir> -P run_fuzzer.cmake
#
# FUZZ_SECONDS in the environment bounds the run (60 unless given).
cmake_minimum_required(VERSION 3.25)
set(seconds 60)
if(DEFINED ENV{FUZZ_SECONDS} AND NOT "$ENV{FUZZ_SECONDS}" STREQUAL "")
  set(seconds "$ENV{FUZZ_SECONDS}")
endif()
set(corpus_copy "${WORK_DIR}/corpus")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(COPY "${CORPUS}/" DESTINATION "${corpus_copy}")
execute_process(COMMAND "${FUZZER}" -max_total_time=${seconds} -timeout=10 -rss_limit_mb=2048 "${corpus_copy}"
                WORKING_DIRECTORY "${WORK_DIR}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${status}):\n${output}")
endif()
# The last 20 lines, found from the end (the output is no CMake list).
set(tail "${output}")
string(REGEX REPLACE "\n$" "" rest "${output}")
foreach(line RANGE 1 20)
  string(FIND "${rest}" "\n" end REVERSE)
  if(end LESS 0)
    break()
  endif()
  string(SUBSTRING "${rest}" 0 ${end} rest)
  math(EXPR start "${end} + 1")
  string(SUBSTRING "${output}" ${start} -1 tail)
endforeach()
message("${tail}")
file(REMOVE_RECURSE "${corpus_copy}")
