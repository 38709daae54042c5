# cmake -DDIR=<directory> -P include_layers.cmake
# cmake -DTREE=<source tree> -P include_layers.cmake
#
# With DIR: fails when two files of DIR depend on each other through their
# "textio/..." includes, directly or round a loop.  A .cpp and its .h count
# as one file, so a header and its source may include each other freely.
# The face is the one exception: its header (io_api.h) declares and stands
# below everything, its source (io_api.cpp) implements it on top of
# everything, and the two count as two files.
#
# With TREE: fails when a file of the tree includes a project header that
# its part may not use.  The program includes the layer's face alone, and
# reaches nothing of the platform through it; the checker of coefficient files, a
# second client of the layer, includes the layer's own headers, the
# platform and the program's table, and nothing else of the program; the
# layer includes only itself and the platform's seam; the platform only
# itself; a benchmark the layer, the platform, the checker, the program's
# table and the tests' shared support, never a test's own files; a test
# anything but the benchmarks.  The layer's face (io_api.h) includes no
# header of the project, and the pure text files of the layer (the
# conversions, the format, the byte window, the error numbers) reach
# nothing of the platform through their includes.
cmake_minimum_required(VERSION 3.25)

# Appends to `faults` every platform/ header that `source` of TREE reaches
# through the includes of the parts matched by `follow` (a regular
# expression of directories), each with the chain that reaches it: a
# breadth-first walk.  `direct`: whether the headers `source` includes
# itself count too.
function(platform_reached source follow direct)
  set(queue "${source}")
  set(seen "${source}")
  set(chain_${source} "")
  while(queue)
    list(POP_FRONT queue current)
    if(NOT EXISTS "${TREE}/${current}")
      continue()
    endif()
    file(STRINGS "${TREE}/${current}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"${follow}/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" used "${line}")
      if(used IN_LIST seen)
        continue()
      endif()
      list(APPEND seen "${used}")
      if(current STREQUAL source)
        set(chain_${used} "")
      else()
        set(chain_${used} "${chain_${current}} through ${current}")
      endif()
      string(FIND "${used}" "platform/" at)
      if(NOT at EQUAL 0)
        list(APPEND queue "${used}")
      elseif(direct OR NOT current STREQUAL source)
        list(APPEND faults "${source} reaches ${used}${chain_${used}}")
      endif()
    endforeach()
  endwhile()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

if(DEFINED TREE)
  get_filename_component(TREE "${TREE}" ABSOLUTE)
  # Each part: its directory, then the includes it may use (a prefix, or a
  # whole name), separated by |.
  set(parts
      "app=app/|textio/io_api.h"
      "checker=checker/|textio/|platform/|app/coefficients.h"
      "textio=textio/|platform/system.h"
      "platform=platform/"
      "bench=bench/|textio/|platform/|checker/|app/coefficients.h|tests/support/"
      "tests=tests/|textio/|platform/|app/|checker/")
  set(faults "")
  set(checked 0)
  foreach(part IN LISTS parts)
    string(REPLACE "=" ";" pair "${part}")
    list(GET pair 0 dir)
    list(GET pair 1 allowed)
    string(REPLACE "|" ";" allowed "${allowed}")
    file(GLOB_RECURSE sources RELATIVE "${TREE}" "${TREE}/${dir}/*.h" "${TREE}/${dir}/*.cpp"
         "${TREE}/${dir}/*.h.in")
    foreach(source IN LISTS sources)
      math(EXPR checked "${checked} + 1")
      file(STRINGS "${TREE}/${source}" lines
           REGEX "^[ \t]*#[ \t]*include[ \t]*\"(app|checker|textio|platform|bench|tests)/")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" used "${line}")
        set(ok FALSE)
        foreach(prefix IN LISTS allowed)
          string(FIND "${used}" "${prefix}" at)
          if(at EQUAL 0)
            set(ok TRUE)
          endif()
        endforeach()
        if(NOT ok)
          list(APPEND faults "${source} includes ${used}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  # The face of the layer declares and shows nothing behind it: it includes
  # no header of the project.
  set(face textio/io_api.h)
  if(EXISTS "${TREE}/${face}")
    file(STRINGS "${TREE}/${face}" lines
         REGEX "^[ \t]*#[ \t]*include[ \t]*\"(app|textio|platform|bench|tests)/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" used "${line}")
      list(APPEND faults "${face}, the face, includes ${used}")
    endforeach()
  endif()
  # The program reaches nothing of the platform through any chain of the
  # project's includes (its own direct includes are the rule above's), and
  # the pure text files reach nothing of it at all: each is named with the
  # chain that reaches it.
  file(GLOB_RECURSE program_sources RELATIVE "${TREE}" "${TREE}/app/*.h" "${TREE}/app/*.cpp")
  foreach(source IN LISTS program_sources)
    platform_reached("${source}" "(app|textio|platform)" FALSE)
  endforeach()
  set(pure format fixed_field number_text nearest_double decimal_digits byte_window
      error_numbers big_integer integer_text growing_array)
  foreach(stem IN LISTS pure)
    foreach(source IN ITEMS textio/${stem}.h textio/${stem}.cpp)
      if(EXISTS "${TREE}/${source}")
        platform_reached("${source}" "(textio|platform)" TRUE)
      endif()
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " named)
    message(FATAL_ERROR "include against the layering:\n  ${named}")
  endif()
  message(STATUS "every include of the ${checked} files of ${TREE} keeps to its layer")
  return()
endif()

if(NOT DEFINED DIR)
  message(FATAL_ERROR "usage: cmake -DDIR=<directory> -P include_layers.cmake, "
                      "or -DTREE=<source tree>")
endif()

get_filename_component(DIR "${DIR}" ABSOLUTE)
file(GLOB sources RELATIVE "${DIR}" "${DIR}/*.h" "${DIR}/*.cpp")
if(NOT sources)
  message(FATAL_ERROR "no sources in ${DIR}")
endif()

set(stems "")
foreach(source IN LISTS sources)
  get_filename_component(stem "${source}" NAME_WE)
  if(source STREQUAL "io_api.cpp")
    set(stem io_api_source)
  endif()
  list(APPEND stems "${stem}")
  file(STRINGS "${DIR}/${source}" lines
       REGEX "^[ \t]*#[ \t]*include[ \t]*\"textio/[A-Za-z0-9_]+\\.h\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ".*\"textio/([A-Za-z0-9_]+)\\.h\".*" "\\1" used "${line}")
    if(NOT used STREQUAL stem)
      list(APPEND uses_${stem} "${used}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES stems)

# reaches_X: every file that X depends on, directly or through others.
foreach(stem IN LISTS stems)
  set(reaches_${stem} ${uses_${stem}})
endforeach()
set(grown TRUE)
while(grown)
  set(grown FALSE)
  foreach(stem IN LISTS stems)
    set(before ${reaches_${stem}})
    foreach(used IN LISTS before)
      list(APPEND reaches_${stem} ${reaches_${used}})
    endforeach()
    list(REMOVE_DUPLICATES reaches_${stem})
    list(LENGTH before countBefore)
    list(LENGTH reaches_${stem} countAfter)
    if(NOT countBefore EQUAL countAfter)
      set(grown TRUE)
    endif()
  endforeach()
endwhile()

set(inLoops "")
foreach(stem IN LISTS stems)
  if(stem IN_LIST reaches_${stem})
    list(APPEND inLoops "${stem}")
  endif()
endforeach()
if(inLoops)
  list(JOIN inLoops ", " names)
  message(FATAL_ERROR "include loop: ${names} each depend on themselves through their includes")
endif()
list(LENGTH stems count)
message(STATUS "no include loop among the ${count} files of ${DIR}")
