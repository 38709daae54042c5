#!/usr/bin/env bash
# Builds the program, the minimal run and the launcher in Release, then runs
# the whole-run benchmark: the two alternately on the demo coefficient file,
# the median of the pair-by-pair ratio.
#   bench/whole_run.sh [PAIRS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DTALVORIN_TESTS=OFF >/dev/null
cmake --build build/bench --target whole_run >/dev/null
build/bench/bench/whole_run "${1:-400}"
