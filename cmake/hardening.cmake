# talvorin_program_link(target): links an executable as every program of the
# project is linked (the program and the checker of coefficient files).
#
# A static program starts without loading shared libraries: about half of a
# whole run's time otherwise.  Sanitizer runtimes need dynamic linking.  On
# Linux it is position-independent, so that its image lands at a random
# address, and its relocations are done at start-up and then made read-only
# (full RELRO), in every build type.  A Windows program is marked as aware
# of terminal servers, beside the ASLR and DEP marks the linker gives it.
# A WebAssembly program is one module, static by its nature, run by its
# launcher.
function(talvorin_program_link target)
  if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
    talvorin_wasi_launcher(${target})
  elseif(WIN32)
    target_link_options(${target} PRIVATE -Wl,--tsaware)
  else()
    if(NOT TALVORIN_SANITIZE AND NOT TALVORIN_FUZZ)
      target_link_options(${target} PRIVATE -static-pie)
    endif()
    target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
  endif()
endfunction()
