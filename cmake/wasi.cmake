# Running the WebAssembly build under Node.js's WASI.  Each program gets a
# launcher beside its .wasm, `node <program>.mjs` (talvorin_wasi_launcher);
# the test programs, their discovery and the end-to-end tests start through
# one generic launcher, wasi/run.mjs in the build tree, given the .wasm.
find_program(TALVORIN_NODE node REQUIRED)
execute_process(COMMAND ${TALVORIN_NODE} --version OUTPUT_VARIABLE node_version
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(node_version VERSION_LESS "v20")
  message(FATAL_ERROR "The WebAssembly build runs under Node.js 20 or later; ${TALVORIN_NODE} is ${node_version}")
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
# .wasm, runs it as a command.
function(talvorin_wasi_launcher target)
  set(TALVORIN_LAUNCHER_WASM ${target}.wasm)
  set(TALVORIN_LAUNCHER_USE "node ${target}.mjs [ARGUMENT...]")
  set(launcher ${CMAKE_CURRENT_BINARY_DIR}/${target}.mjs.in)
  configure_file(${talvorin_launcher_template} ${launcher} @ONLY)
  # Where the .wasm is, which a generator expression tells only at generation.
  file(GENERATE OUTPUT $<TARGET_FILE_DIR:${target}>/${target}.mjs INPUT ${launcher})
endfunction()
