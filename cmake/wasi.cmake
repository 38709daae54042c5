# Running the WebAssembly build under Node.js's WASI.  Each program gets a
# launcher beside its .wasm, `node <program>.mjs` (talvorin_wasi_launcher);
# the test programs, their discovery and the end-to-end tests start through
# one generic launcher, wasi/run.mjs in the build tree, given the .wasm.
# The programs are built without Node.js; their tests need it.
find_program(TALVORIN_NODE node)
set(node_version "")
if(TALVORIN_NODE)
  execute_process(COMMAND ${TALVORIN_NODE} --version OUTPUT_VARIABLE node_version
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "^v" "" node_version "${node_version}")
endif()
if(TALVORIN_TESTS AND (NOT TALVORIN_NODE OR node_version VERSION_LESS 20))
  set(why "the end-to-end tests need Node.js 20 or later to run the programs (found: ${TALVORIN_NODE} ${node_version})")
  if(TALVORIN_REQUIRE_TEST_LIBRARIES)
    message(FATAL_ERROR "TALVORIN_REQUIRE_TEST_LIBRARIES is on, but ${why}.")
  endif()
  message(STATUS "Left out of this build: the tests: ${why}; the program is built all the same.")
  set(TALVORIN_TESTS OFF)
endif()

set(talvorin_launcher_template ${CMAKE_CURRENT_LIST_DIR}/wasi-launcher.mjs.in)
set(TALVORIN_WASI_RUN ${CMAKE_BINARY_DIR}/wasi/run.mjs)
set(TALVORIN_LAUNCHER_WASM "")
set(TALVORIN_LAUNCHER_USE "node run.mjs PROGRAM.wasm [ARGUMENT...]")
configure_file(${talvorin_launcher_template} ${TALVORIN_WASI_RUN} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TALVORIN_WASI_RUN})

# talvorin_wasi_launcher(target): `node <target>.mjs`, beside the target's
# .wasm, runs it as a command (and so does ./<target>.mjs, through env).
function(talvorin_wasi_launcher target)
  set(TALVORIN_LAUNCHER_WASM ${target}.wasm)
  set(TALVORIN_LAUNCHER_USE "node ${target}.mjs [ARGUMENT...]")
  set(launcher ${CMAKE_CURRENT_BINARY_DIR}/${target}.mjs.in)
  configure_file(${talvorin_launcher_template} ${launcher} @ONLY)
  # Where the .wasm is, which a generator expression tells only at generation.
  file(GENERATE OUTPUT $<TARGET_FILE_DIR:${target}>/${target}.mjs INPUT ${launcher}
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
endfunction()
