#!/usr/bin/env bash
# Pairs whole runs of the program as it stands against the program built
# from an earlier commit, so that a slower run shows before it lands.  The
# commit's tree is put in a temporary directory (by git archive, so the
# repository is left as it is) and built in Release as a user builds it,
# the program of this tree likewise (build/bench); then the two run
# alternately (whole_run --against) and the median of the pair-by-pair
# ratio is quoted.  Uncommitted changes of this tree take part.
#   bench/against_commit.sh COMMIT [PAIRS]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: bench/against_commit.sh COMMIT [PAIRS]" >&2; exit 2
fi
commit=$(git rev-parse --verify --quiet "$1^{commit}") || { echo "no such commit: $1" >&2; exit 2; }
pairs=${2:-400}
jobs=${JOBS:-8}
scratch=$(mktemp -d /tmp/talvorin-earlier-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/source"
git archive "$commit" | tar -x -C "$scratch/source"
echo "-- building the program at $(git log -1 --format='%h %s' "$commit")"
cmake -S "$scratch/source" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Release -DTALVORIN_TESTS=OFF \
      -DTALVORIN_BENCH=OFF >/dev/null
cmake --build "$scratch/build" --target coeff_talvorin-7 -j "$jobs" >/dev/null
earlier=$(find "$scratch/build" -type f -name coeff_talvorin-7 -perm -u+x | head -n 1)
if [ -z "$earlier" ]; then
  echo "the build of $commit made no coeff_talvorin-7" >&2; exit 1
fi
echo "-- building the program as it stands"
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DTALVORIN_TESTS=OFF >/dev/null
cmake --build build/bench --target whole_run -j "$jobs" >/dev/null
build/bench/bench/whole_run --against "$earlier" "$pairs"
