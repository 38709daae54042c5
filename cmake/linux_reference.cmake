# What the tests that hold a program against the Linux program at a
# terminal need, for the Windows program at Wine's console
# (tests/e2e/console) and the page in a browser (tests/web) alike: the Linux
# program built from the same sources, and a Python 3 with pyte, the
# terminal emulator that renders the screens.

# talvorin_linux_program(target source_root result_var): builds the Linux
# program from `source_root` for this machine in a project of its own, as
# `target`; `result_var` names the program.
function(talvorin_linux_program target source_root result_var)
  include(ExternalProject)
  set(build ${CMAKE_CURRENT_BINARY_DIR}/linux-program)
  ExternalProject_Add(${target}
    SOURCE_DIR ${source_root}
    BINARY_DIR ${build}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               -DTALVORIN_WERROR=${TALVORIN_WERROR}
               -DTALVORIN_TESTS=OFF
               -DTALVORIN_BENCH=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target coeff_talvorin-7
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  set(${result_var} ${build}/app/coeff_talvorin-7 PARENT_SCOPE)
endfunction()

# talvorin_find_pyte_python(): TALVORIN_PYTHON, a Python 3 that has pyte,
# left empty where there is none (Debian's python3-pyte is for the
# system's own Python, which need not be the first on the path).
function(talvorin_find_pyte_python)
  set(TALVORIN_PYTHON "" CACHE FILEPATH "A Python 3 interpreter with the pyte module")
  if(TALVORIN_PYTHON)
    return()
  endif()
  find_program(path_python python3)
  foreach(candidate ${path_python} /usr/bin/python3)
    execute_process(COMMAND ${candidate} -c "import pyte" RESULT_VARIABLE no_pyte
                    OUTPUT_QUIET ERROR_QUIET)
    if(no_pyte EQUAL 0)
      set(TALVORIN_PYTHON ${candidate} CACHE FILEPATH "A Python 3 interpreter with the pyte module" FORCE)
      return()
    endif()
  endforeach()
endfunction()
