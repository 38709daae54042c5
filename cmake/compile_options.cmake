# The compile options of all the project's code, the end-to-end host build
# included.  Every operation rounds to double on its own: no contraction into
# fused multiply-add, no fast-math.  TALVORIN_WERROR makes warnings errors.
add_compile_options(-ffp-contract=off -fno-fast-math
                    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
if(TALVORIN_WERROR)
  add_compile_options(-Werror)
endif()
