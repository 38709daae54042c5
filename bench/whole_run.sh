#!/usr/bin/env bash
# Builds the program and the launcher, then times whole runs on the demo
# coefficient file with the epoch from a pipe: median wall time and peak memory.
#   bench/whole_run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target coeff_talvorin-7 whole_run >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp demo/KVR_coeff_00.inp "$work"/
build/default/bench/whole_run "$PWD/build/default/app/coeff_talvorin-7" "$work" "${1:-500}"
