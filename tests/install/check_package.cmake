# Checks a package as its user would use it: unpacks it with the tool a user
# has for it, checks what it holds, and runs the program from the unpacked
# tree on the demo coefficient file it carries (check_demo_run), and the
# checker of coefficient files on the same file (check_checker_run).
#
#   cmake -D PACKAGE=<talvorin7_1.0.0_amd64.deb | talvorin7-1.0.0-Linux.tar.gz> -P check_package.cmake
#   cmake -D PACKAGE=<talvorin7-1.0.0-win64.zip> -D EMULATOR=<build>/wine/run -P check_package.cmake
#
# A Windows ZIP runs under the build's Wine launcher: the program started in
# its own folder, and the batch file beside it started from another one.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/demo_run.cmake)

if(NOT PACKAGE OR NOT EXISTS "${PACKAGE}")
  message(FATAL_ERROR "no package: -D PACKAGE=<file>")
endif()
get_filename_component(PACKAGE "${PACKAGE}" ABSOLUTE)
if(WORK_DIR)
  get_filename_component(WORK_DIR "${WORK_DIR}" ABSOLUTE)
endif()
get_filename_component(package_name "${PACKAGE}" NAME)
if(NOT WORK_DIR)
  set(WORK_DIR "${CMAKE_CURRENT_BINARY_DIR}/check_package")
endif()
set(unpacked "${WORK_DIR}/unpacked")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${unpacked}")

function(run_tool)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}):\n${output}")
  endif()
  set(tool_output "${output}" PARENT_SCOPE)
endfunction()

# expect_files(<root> <path>...): exactly these regular files below root.
function(expect_files root)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
  list(SORT found)
  set(expected ${ARGN})
  list(SORT expected)
  if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n  " found "${found}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(FATAL_ERROR "${package_name} holds\n  ${found}\ninstead of\n  ${expected}")
  endif()
endfunction()

# A stripped program names no debug section.
function(expect_stripped program)
  file(STRINGS "${program}" debug_sections REGEX "^\\.debug_(info|line|str)$")
  if(debug_sections)
    message(FATAL_ERROR "${program} carries debug information: ${debug_sections}")
  endif()
endfunction()

# expect_crlf_ascii(<file>): plain ASCII text, every line ending in CR LF.
function(expect_crlf_ascii text_file)
  crlf_lines("${text_file}" lines)
  if(lines LESS 1)
    message(FATAL_ERROR "${text_file} is not ASCII text with CR LF line ends")
  endif()
endfunction()

if(package_name MATCHES "\\.deb$")
  run_tool(dpkg-deb -x "${PACKAGE}" "${unpacked}")
  expect_files("${unpacked}"
               usr/bin/coeff_talvorin-7
               usr/bin/coeff_talvorin-7-check
               usr/share/man/man1/coeff_talvorin-7.1.gz
               usr/share/man/man1/coeff_talvorin-7-check.1.gz
               usr/share/doc/talvorin7/README.md
               usr/share/doc/talvorin7/changelog.gz
               usr/share/lintian/overrides/talvorin7
               usr/share/talvorin7/demo/KVR_coeff_00.inp
               usr/share/talvorin7/demo/make_demo_coefficients.py)
  run_tool(dpkg-deb -f "${PACKAGE}" Package Section Maintainer Depends)
  if(NOT tool_output MATCHES "^Package: talvorin7\nSection: science\nMaintainer: [^\n]+<[^\n]+@[^\n]+>\n$")
    message(FATAL_ERROR "${package_name}: not the control fields of the package:\n${tool_output}")
  endif()
  set(root "${unpacked}/usr")
  set(program "${root}/bin/coeff_talvorin-7")
  set(demo_file "${root}/share/talvorin7/demo/KVR_coeff_00.inp")
elseif(package_name MATCHES "^(.*)\\.tar\\.gz$")
  set(top "${CMAKE_MATCH_1}")
  run_tool(tar -xzf "${PACKAGE}" -C "${unpacked}")
  expect_files("${unpacked}"
               ${top}/README.md
               ${top}/bin/coeff_talvorin-7
               ${top}/bin/coeff_talvorin-7-check
               ${top}/share/man/man1/coeff_talvorin-7.1.gz
               ${top}/share/man/man1/coeff_talvorin-7-check.1.gz
               ${top}/share/doc/talvorin7/README.md
               ${top}/share/doc/talvorin7/changelog.gz
               ${top}/share/talvorin7/demo/KVR_coeff_00.inp
               ${top}/share/talvorin7/demo/make_demo_coefficients.py)
  set(root "${unpacked}/${top}")
  set(program "${root}/bin/coeff_talvorin-7")
  set(demo_file "${root}/share/talvorin7/demo/KVR_coeff_00.inp")
elseif(package_name MATCHES "^(.*)\\.zip$")
  set(top "${CMAKE_MATCH_1}")
  if(NOT EMULATOR)
    message(FATAL_ERROR "a Windows ZIP runs under Wine: -D EMULATOR=<build>/wine/run")
  endif()
  get_filename_component(EMULATOR "${EMULATOR}" ABSOLUTE)
  run_tool(unzip -q "${PACKAGE}" -d "${unpacked}")
  # One folder, everything beside the program.
  expect_files("${unpacked}"
               ${top}/coeff_talvorin-7.exe
               ${top}/coeff_talvorin-7-check.exe
               ${top}/KVR_coeff_00.inp
               ${top}/README.txt
               ${top}/run_coeff_talvorin-7.bat)
  set(folder "${unpacked}/${top}")
  expect_stripped("${folder}/coeff_talvorin-7.exe")
  expect_stripped("${folder}/coeff_talvorin-7-check.exe")
  expect_crlf_ascii("${folder}/README.txt")
  expect_crlf_ascii("${folder}/run_coeff_talvorin-7.bat")
  # What a Windows user reads first: the batch file to double-click, in the
  # first lines, then the decimal point and what a comma does.
  file(STRINGS "${folder}/README.txt" first_lines LIMIT_COUNT 6)
  file(READ "${folder}/README.txt" readme)
  string(REGEX REPLACE "[ \r\n]+" " " readme "${readme}")
  if(NOT first_lines MATCHES "double-click run_coeff_talvorin-7\\.bat"
     OR NOT readme MATCHES "The decimal separator is a point: type 1250\\.5, not 1250,5\\."
     OR NOT readme MATCHES "1500,5 is read as the epoch 1500"
     OR NOT readme MATCHES "coeff_talvorin-7-check" OR NOT readme MATCHES "F6102"
     OR NOT readme MATCHES "F6504" OR NOT readme MATCHES "F6422: CLOSE\\(")
    message(FATAL_ERROR "README.txt does not begin with the batch file to double-click, "
                        "does not say what a comma in the epoch does, or does not name "
                        "the checker and the messages a user may meet")
  endif()
  # Double-clicked, the program starts in its folder.
  check_demo_run("${folder}" COMMAND ${EMULATOR} "${folder}/coeff_talvorin-7.exe")
  check_checker_run("${folder}" COMMAND ${EMULATOR} "${folder}/coeff_talvorin-7-check.exe")
  # The batch file runs the program in its own folder wherever it is
  # started from, then waits for a key with the last lines still shown.
  file(MAKE_DIRECTORY "${WORK_DIR}/elsewhere")
  run_tool(${EMULATOR} winepath -w "${folder}/run_coeff_talvorin-7.bat")
  string(STRIP "${tool_output}" batch_file)
  check_demo_run("${folder}" WORKING_DIRECTORY "${WORK_DIR}/elsewhere"
                 CONSOLE_TAIL "Press any key"
                 COMMAND ${EMULATOR} cmd /c "${batch_file}")
  if(EXISTS "${WORK_DIR}/elsewhere/coeff_talvorin-7.dat")
    message(FATAL_ERROR "the batch file ran the program outside its folder")
  endif()
  message(STATUS "${package_name}: unpacked, run on its demo data directly and through its "
                 "batch file, and the demo data checked")
  return()
else()
  message(FATAL_ERROR "${package_name}: not a package this script knows")
endif()

# The Linux packages: the manual page and the stripped program; a run in a
# directory of its own, with the demo file copied there.
expect_stripped("${program}")
expect_stripped("${root}/bin/coeff_talvorin-7-check")
# expect_manual_page(<page> <section>...): compressed, shown by man
# without a warning, with every section a user looks for.
function(expect_manual_page manual_page)
  file(READ "${manual_page}" gzip_magic LIMIT 2 HEX)
  if(NOT gzip_magic STREQUAL "1f8b")
    message(FATAL_ERROR "the manual page ${manual_page} is not compressed with gzip")
  endif()
  find_program(MAN man)
  if(NOT MAN)
    message(FATAL_ERROR "no man to show the manual page with (Debian package man-db)")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING=
                          ${MAN} --warnings -l "${manual_page}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "man -l ${manual_page} failed (${status}):\n${warnings}")
  endif()
  foreach(section IN LISTS ARGN)
    if(NOT page MATCHES "\n${section}\n")
      message(FATAL_ERROR "the manual page ${manual_page} has no section ${section}:\n${page}")
    endif()
  endforeach()
  # Where a spreadsheet's export is prepared: a point, no header, the checker first.
  string(REGEX REPLACE "[ \n]+" " " flowed "${page}")
  if(NOT flowed MATCHES "spreadsheet" OR NOT flowed MATCHES "coeff_talvorin-7-check")
    message(FATAL_ERROR "the manual page ${manual_page} says nothing of spreadsheets and the checker")
  endif()
endfunction()
expect_manual_page("${root}/share/man/man1/coeff_talvorin-7.1.gz"
                   NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" DIAGNOSTICS EXAMPLES)
expect_manual_page("${root}/share/man/man1/coeff_talvorin-7-check.1.gz"
                   NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES)
set(run_dir "${WORK_DIR}/run")
file(MAKE_DIRECTORY "${run_dir}")
file(COPY "${demo_file}" DESTINATION "${run_dir}")
check_demo_run("${run_dir}" COMMAND "${program}")
check_checker_run("${run_dir}" COMMAND "${root}/bin/coeff_talvorin-7-check")
message(STATUS "${package_name}: unpacked, run on its demo data, the demo data checked")
