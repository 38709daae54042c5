# Running the Windows build under Wine: the test programs, their discovery
# and the end-to-end tests all start through one launcher script in the
# build tree, which sets the build's own prefix.
# A 32-bit program runs on Wine's 32-bit loader, on a 32-bit prefix as on a
# 32-bit Windows; the 64-bit loader would take it and end at once with
# status 0 and no output.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  find_program(TALVORIN_WINE NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
  if(NOT TALVORIN_WINE)
    message(FATAL_ERROR "The 32-bit Windows build needs Wine's 32-bit loader /usr/lib/wine/wine "
                        "(dpkg --add-architecture i386 && apt-get install wine32)")
  endif()
  set(TALVORIN_WINE_ARCH win32)
else()
  find_program(TALVORIN_WINE wine64 HINTS /usr/lib/wine REQUIRED)
  set(TALVORIN_WINE_ARCH win64)
endif()
find_program(TALVORIN_WINESERVER wineserver HINTS /usr/lib/wine REQUIRED)
set(TALVORIN_WINE_LINGER 10)  # seconds the server outlives the last program

# talvorin_wine_launcher(script prefix [user]): a launcher on its own prefix,
# made ready for use; with `user`, a prefix of that user, for programs run
# as that user (Wine refuses a prefix that another user owns).
function(talvorin_wine_launcher script prefix)
  set(TALVORIN_WINE_PREFIX ${prefix})
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/wine-run.in ${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  if(EXISTS "${prefix}/system.reg")
    return()
  endif()
  # A fresh prefix reports its own creation on the error stream at its
  # first use: it is made here, once, before any test compares that stream.
  message(STATUS "Creating the Wine prefix ${prefix}")
  set(as_user)
  if(ARGC GREATER 2)
    set(as_user setpriv --reuid=${ARGV2} --regid=${ARGV2} --clear-groups)
  endif()
  # wineboot is tried up to three times, on a new prefix each time: a fresh
  # machine's first boot can fail while it is still loading Wine's files.
  # Each failure shows what wineboot said on the configure's output.
  foreach(attempt 1 2 3)
    file(REMOVE_RECURSE ${prefix})
    file(MAKE_DIRECTORY ${prefix})
    if(ARGC GREATER 2)
      execute_process(COMMAND chown ${ARGV2}:${ARGV2} ${prefix})
    endif()
    execute_process(COMMAND ${as_user} ${script} wineboot --init
                    RESULT_VARIABLE booted OUTPUT_VARIABLE said ERROR_VARIABLE said)
    # The server writes the registry as it ends: -k ends it, -w waits for that.
    foreach(option -k -w)
      execute_process(COMMAND ${as_user} ${CMAKE_COMMAND} -E env WINEPREFIX=${prefix}
                              ${TALVORIN_WINESERVER} ${option} OUTPUT_QUIET ERROR_QUIET)
    endforeach()
    if(EXISTS "${prefix}/system.reg")
      set(registry "written")
      if(booted EQUAL 0)
        return()
      endif()
    else()
      set(registry "not written")
    endif()
    message(STATUS "wineboot, attempt ${attempt}: status ${booted}, registry ${registry}\n${said}")
  endforeach()
  message(FATAL_ERROR "wineboot could not create ${prefix}")
endfunction()

set(TALVORIN_WINE_RUN "${CMAKE_BINARY_DIR}/wine/run")
talvorin_wine_launcher(${TALVORIN_WINE_RUN} "${CMAKE_BINARY_DIR}/wine/prefix")
set(CMAKE_CROSSCOMPILING_EMULATOR ${TALVORIN_WINE_RUN})

# Run by root, the end-to-end tests run some programs as the unprivileged
# user "nobody", so that file permissions hold: under Wine the server opens
# the files, and it must run as that user too, on a prefix of its own.
execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
set(TALVORIN_WINE_RUN_UNPRIVILEGED "")
if(user STREQUAL "0")
  # That user must reach its launcher and prefix.  A build tree below a
  # directory closed to others (a private temporary directory, say) keeps
  # them in a directory of their own under the system's temporary directory,
  # named after the build tree and owned by root.
  execute_process(COMMAND setpriv --reuid=65534 --regid=65534 --clear-groups
                          test -x ${CMAKE_BINARY_DIR}
                  RESULT_VARIABLE reachable OUTPUT_QUIET ERROR_QUIET)
  if(reachable EQUAL 0)
    set(unprivileged_dir ${CMAKE_BINARY_DIR}/wine)
  else()
    string(MD5 tree_hash ${CMAKE_BINARY_DIR})
    string(SUBSTRING ${tree_hash} 0 16 tree_hash)
    set(unprivileged_dir /tmp/talvorin7-wine-${tree_hash})
    file(MAKE_DIRECTORY ${unprivileged_dir})
    execute_process(COMMAND stat -c %u ${unprivileged_dir} OUTPUT_VARIABLE owner
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT owner STREQUAL "0")
      message(FATAL_ERROR "${unprivileged_dir} is not owned by root")
    endif()
    file(CHMOD ${unprivileged_dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                                         GROUP_READ GROUP_EXECUTE
                                                         WORLD_READ WORLD_EXECUTE)
  endif()
  set(TALVORIN_WINE_RUN_UNPRIVILEGED "${unprivileged_dir}/run-unprivileged")
  talvorin_wine_launcher(${TALVORIN_WINE_RUN_UNPRIVILEGED} "${unprivileged_dir}/prefix-unprivileged" 65534)
endif()
