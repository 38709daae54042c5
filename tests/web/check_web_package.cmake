# Checks the page's package as its user gets it: unpacked with unzip, it
# holds one folder named after the package, as the Windows ZIPs do, with
# the page exactly as built and a README.txt in plain ASCII with CR LF line
# ends that names the package's version and says what the Windows one says
# of the decimal point and of line ends of a carriage return alone.
#
#   cmake -D PACKAGE=talvorin7-1.0.0-web.zip -D PAGE=coeff_talvorin-7.html -D WORK_DIR=DIR -P check_web_package.cmake
cmake_minimum_required(VERSION 3.25)
foreach(name PACKAGE PAGE WORK_DIR)
  if(NOT ${name})
    message(FATAL_ERROR "-D ${name}=... is missing")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND unzip -q "${PACKAGE}" -d "${WORK_DIR}" RESULT_VARIABLE status ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "unzip ${PACKAGE} failed (${status}): ${output}")
endif()

get_filename_component(package_name "${PACKAGE}" NAME)
string(REGEX REPLACE "\\.zip$" "" top "${package_name}")
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
list(SORT found)
if(NOT found STREQUAL "${top}/README.txt;${top}/coeff_talvorin-7.html")
  message(FATAL_ERROR "${PACKAGE} holds ${found} instead of README.txt and coeff_talvorin-7.html in ${top}/")
endif()
set(WORK_DIR "${WORK_DIR}/${top}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${PAGE}" "${WORK_DIR}/coeff_talvorin-7.html"
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the page in ${PACKAGE} is not the page as built")
endif()

file(READ "${WORK_DIR}/README.txt" readme HEX)
if(readme MATCHES "^(..)*([89a-f].)")
  message(FATAL_ERROR "README.txt holds a byte that is not ASCII: 0x${CMAKE_MATCH_2}")
endif()
# Every LF has its CR, and the text ends with a line end.
string(REGEX REPLACE "0d0a" "" without_line_ends "${readme}")
if(without_line_ends MATCHES "^(..)*(0a|0d)")
  message(FATAL_ERROR "README.txt has a line end other than CR LF")
endif()
if(NOT readme MATCHES "0d0a$")
  message(FATAL_ERROR "README.txt does not end with CR LF")
endif()
file(READ "${WORK_DIR}/README.txt" text)
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" version "${package_name}")
string(FIND "${text}" "${version}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.txt does not name the version ${version}")
endif()
string(REGEX REPLACE "[ \r\n]+" " " flowed "${text}")
if(NOT flowed MATCHES "1500,5 is read as the epoch 1500" OR NOT flowed MATCHES "carriage return alone")
  message(FATAL_ERROR "README.txt does not say what a comma in the epoch does, or what lines "
                      "ending in a carriage return alone do")
endif()
message(STATUS "${package_name}: the page and README.txt in a folder of their own, as expected")
