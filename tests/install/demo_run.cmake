# The console of a run on the demo data with its epoch from a pipe, one
# record a line between the marks of the tests' shared text.
set(demo_dialogue_file "${CMAKE_CURRENT_LIST_DIR}/../support/demo_dialogue.txt")

# crlf_lines(<file> <variable>): the number of lines of the file when it is
# plain ASCII text whose every line, the last included, ends in CR LF, with
# no other carriage return or line feed; -1 otherwise.  Read as hexadecimal
# bytes, since text reading drops carriage returns.
function(crlf_lines text_file variable)
  file(READ "${text_file}" hex HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")
  string(REGEX MATCHALL "0d 0a " crlf "${bytes}")
  string(REGEX MATCHALL "(0a|0d) " line_ends "${bytes}")
  list(LENGTH crlf lines)
  list(LENGTH line_ends line_end_bytes)
  math(EXPR line_end_bytes_expected "2 * ${lines}")
  if(bytes MATCHES "(^| )[89a-f]." OR NOT line_end_bytes EQUAL line_end_bytes_expected
     OR NOT bytes MATCHES "0d 0a $")
    set(lines -1)
  endif()
  set(${variable} ${lines} PARENT_SCOPE)
endfunction()

# check_demo_run(<directory> [WORKING_DIRECTORY <dir>] [CONSOLE_TAIL <text>]
#                COMMAND <command>...):
# runs the command with the epoch 1500 on standard input, in <directory>
# (which holds the demo coefficient file) unless another working directory
# is given, and checks what a user would see: exit status 0, nothing on the
# error stream, the whole dialogue on the console and the whole report in
# <directory>, 22 records each ending in CR LF.  With CONSOLE_TAIL <text>
# the console holds the dialogue and then a line end and more that holds
# the text (what a batch file shows after the program).
function(check_demo_run directory)
  cmake_parse_arguments(PARSE_ARGV 1 run "" "WORKING_DIRECTORY;CONSOLE_TAIL" "COMMAND")
  if(NOT run_WORKING_DIRECTORY)
    set(run_WORKING_DIRECTORY "${directory}")
  endif()
  set(report_file "${directory}/coeff_talvorin-7.dat")
  file(REMOVE "${report_file}")
  # The streams go to files: execute_process would drop the carriage
  # returns of a captured CR LF.
  get_filename_component(scratch "${directory}/.." ABSOLUTE)
  set(epoch_file "${scratch}/epoch.txt")
  file(WRITE "${epoch_file}" "1500\n")
  execute_process(COMMAND ${run_COMMAND}
                  WORKING_DIRECTORY "${run_WORKING_DIRECTORY}"
                  INPUT_FILE "${epoch_file}"
                  OUTPUT_FILE "${scratch}/console.txt" ERROR_FILE "${scratch}/errors.txt"
                  RESULT_VARIABLE status)
  file(READ "${scratch}/console.txt" console)
  file(READ "${scratch}/console.txt" console_hex HEX)
  file(READ "${scratch}/errors.txt" errors)
  file(REMOVE "${epoch_file}" "${scratch}/console.txt" "${scratch}/errors.txt")
  if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "${run_COMMAND} failed (${status}):\n${console}${errors}")
  endif()

  # The dialogue of a run with its input from a pipe: the banner, the
  # prompt, the blank record after the read, the closing line.
  file(READ "${demo_dialogue_file}" dialogue)
  string(REGEX REPLACE "^.*\nR\"dialogue\\(\n(.*\n)\\)dialogue\"\n$" "\\1" dialogue "${dialogue}")
  string(REPLACE "\n" "\r\n" dialogue "${dialogue}")
  string(HEX "${dialogue}" dialogue_hex)
  string(LENGTH "${dialogue_hex}" dialogue_hex_length)
  string(SUBSTRING "${console_hex}" 0 ${dialogue_hex_length} shown_hex)
  string(LENGTH "${console_hex}" console_hex_length)
  set(tail_hex "")
  if(console_hex_length GREATER dialogue_hex_length)
    string(SUBSTRING "${console_hex}" ${dialogue_hex_length} -1 tail_hex)
  endif()
  set(tail_expected "")
  if(run_CONSOLE_TAIL)
    string(HEX "${run_CONSOLE_TAIL}" tail_expected)
    set(tail_expected "0d0a(..)*${tail_expected}")
  endif()
  if(NOT shown_hex STREQUAL dialogue_hex OR NOT tail_hex MATCHES "^${tail_expected}(..)*$"
     OR (NOT run_CONSOLE_TAIL AND NOT tail_hex STREQUAL ""))
    message(FATAL_ERROR "${run_COMMAND}: not the console of a run on the demo data:\n${console}")
  endif()

  if(NOT EXISTS "${report_file}")
    message(FATAL_ERROR "${run_COMMAND}: no report written in ${directory}")
  endif()
  crlf_lines("${report_file}" records)
  if(NOT records EQUAL 22)
    file(READ "${report_file}" report)
    message(FATAL_ERROR "the report is not 22 records ending in CR LF:\n${report}")
  endif()
  # The epoch and the first two rows, as the demo coefficient file gives them.
  file(STRINGS "${report_file}" time REGEX "^Time:")
  file(STRINGS "${report_file}" rows REGEX "^   [01]\\.   0\\. ")
  string(REPLACE "\r" "" rows "${rows}")
  set(demo_rows "   0.   0. 1.000000000             -.001123127"
                "   1.   0. -.389106737             -.051663865")
  if(NOT time MATCHES "^Time:  1500\\.0AD\r?$" OR NOT rows STREQUAL "${demo_rows}")
    message(FATAL_ERROR "not the report of the demo data at the epoch 1500:\n${time}\n${rows}")
  endif()
endfunction()

# check_checker_run(<directory> COMMAND <command>...): runs the checker of
# coefficient files in <directory>, which holds the demo coefficient file,
# and checks what a user would see: no finding, the last line on the error
# stream, exit status 0; with --table, the header line and 381 nodes on the
# standard output.  The demo file is left as it was.
function(check_checker_run directory)
  cmake_parse_arguments(PARSE_ARGV 1 run "" "" "COMMAND")
  file(SHA256 "${directory}/KVR_coeff_00.inp" before)
  execute_process(COMMAND ${run_COMMAND} WORKING_DIRECTORY "${directory}"
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT output STREQUAL ""
     OR NOT errors STREQUAL "KVR_coeff_00.inp: 6858 values read: 6858 numbers, 0 null values; 0 warnings\n")
    message(FATAL_ERROR "${run_COMMAND} on the demo file (${status}):\n${output}${errors}")
  endif()
  get_filename_component(scratch "${directory}/.." ABSOLUTE)
  execute_process(COMMAND ${run_COMMAND} --table WORKING_DIRECTORY "${directory}"
                  OUTPUT_FILE "${scratch}/table.csv" RESULT_VARIABLE status)
  crlf_lines("${scratch}/table.csv" lines)
  file(STRINGS "${scratch}/table.csv" header LIMIT_COUNT 1)
  file(REMOVE "${scratch}/table.csv")
  if(NOT status EQUAL 0 OR NOT lines EQUAL 382 OR NOT header MATCHES "^Time,g00,g10,.*,eh22")
    message(FATAL_ERROR "${run_COMMAND} --table (${status}): ${lines} lines, beginning ${header}")
  endif()
  file(SHA256 "${directory}/KVR_coeff_00.inp" after)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "${run_COMMAND} changed the coefficient file")
  endif()
endfunction()
