# The program's image carries the hardening its platform expects; run by
# CTest as program_hardening.
#   cmake -D PROGRAM=path -D OWN_LIBRARY=path -D WINDOWS=bool -D READELF=path
#         -D OBJDUMP=path -D NM=path -P check_hardening.cmake
# Linux: a static PIE (an image of the shared kind without an interpreter),
# its relocations done at start-up and then read-only (BIND_NOW, GNU_RELRO),
# and the project's own code checking stack canaries.  Windows: ASLR, DEP
# and terminal-server awareness marked, and no ADVAPI32 among the imports.
function(output_of variable)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${ARGN} failed: ${errors}")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(expect text pattern what)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${PROGRAM}: ${what} missing")
  endif()
endfunction()

if(WINDOWS)
  output_of(headers ${OBJDUMP} -p ${PROGRAM})
  expect("${headers}" "DYNAMIC_BASE" "address randomisation (DYNAMIC_BASE)")
  expect("${headers}" "NX_COMPAT" "data execution prevention (NX_COMPAT)")
  expect("${headers}" "TERMINAL_SERVICE_AWARE" "terminal-server awareness (--tsaware)")
  string(TOUPPER "${headers}" upper)
  if(upper MATCHES "DLL NAME: ADVAPI32")
    message(FATAL_ERROR "${PROGRAM} imports ADVAPI32, which makes every run slower")
  endif()
  return()
endif()

output_of(header ${READELF} -hW ${PROGRAM})
expect("${header}" "Type:[ ]+DYN" "position independence (a static PIE is of type DYN)")
output_of(segments ${READELF} -lW ${PROGRAM})
expect("${segments}" "GNU_RELRO" "a read-only relocation segment (RELRO)")
if(segments MATCHES "INTERP")
  message(FATAL_ERROR "${PROGRAM} needs a dynamic loader: it should be static")
endif()
output_of(dynamic ${READELF} -dW ${PROGRAM})
expect("${dynamic}" "BIND_NOW" "relocation at start-up (BIND_NOW, full RELRO)")
expect("${dynamic}" "FLAGS_1\\)[^\n]*PIE" "the PIE flag")
output_of(symbols ${NM} ${OWN_LIBRARY})
expect("${symbols}" "U __stack_chk_fail" "stack canaries in the project's own code")
