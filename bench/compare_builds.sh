#!/usr/bin/env bash
# Two builds of the project against each other, as a change to the layer
# is judged: the reader's benchmark of each, run alternately (the one first
# in even rounds, the other in odd ones), with the median over the rounds
# of the ratio after / before of its reader's ns a value; then the whole
# run, the after build's whole_run timing its program against the before
# build's program in alternating pairs, with the median of their ratios.
#   bench/compare_builds.sh BEFORE_BUILD AFTER_BUILD [ROUNDS [PAIRS]]
# Each build directory holds bench/bench_free_form_reader and
# app/coeff_talvorin-7 (the after build also bench/whole_run).
set -euo pipefail
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
rounds=${3:-11}
pairs=${4:-400}
table="$(cd "$(dirname "$0")/.." && pwd)/demo/KVR_coeff_00.inp"

# The reader's median ns a value over three pairs of one run of the benchmark.
reader_ns() {
  "$1/bench/bench_free_form_reader" 3 --benchmark_filter='^$' 2>/dev/null |
    sed -n 's/.*medians: reader \([0-9.]*\) ns\/value.*/\1/p'
}

ratios=()
for ((k = 0; k < rounds; k++)); do
  if ((k % 2 == 0)); then
    old=$(reader_ns "$before"); new=$(reader_ns "$after")
  else
    new=$(reader_ns "$after"); old=$(reader_ns "$before")
  fi
  ratios+=("$(awk -v a="$new" -v b="$old" 'BEGIN { printf "%.4f", a / b }')")
  echo "round $k: reader before $old ns/value, after $new ns/value"
done
median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
echo "reader, ratio after / before, median of $rounds rounds: $median"

# Both programs are started from copies side by side in one directory: where
# a program lies (one file system or another) changes the time its start
# takes by more than the change to be judged.
programs=$(mktemp -d)
trap 'rm -rf "$programs"' EXIT
cp "$before/app/coeff_talvorin-7" "$programs/before"
cp "$after/app/coeff_talvorin-7" "$programs/after"
echo "whole run, the after build's program against the before build's:"
"$after/bench/whole_run" "$pairs" "$programs/after" "$programs/before" "$table"
