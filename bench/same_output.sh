#!/usr/bin/env bash
# Compares, byte for byte, what this tree's nodetools and another one print
# and write on the benchmark maps (halls, the demo map, grid4, grid8,
# near16, random16, chain): check in text, JSON, SARIF and --quiet, and fix
# with --merge-stacked --bridges (its lines, its JSON and the file it
# writes), with their exit statuses. For a change meant to leave every
# output as it was; "before" is usually main built alike.
# Usage: bench/same_output.sh OTHER-NODETOOLS
set -euo pipefail
cd "$(dirname "$0")/.."
other=$(realpath "${1:?usage: bench/same_output.sh OTHER-NODETOOLS}")
source bench/bench_setup.sh
bench_build nodetools make_bench_map make_shape_map make_demo_map
nodetools=$build/nodetools/nodetools

bench_work
bench_maps halls demo grid4 grid8 near16 random16 chain

# Runs one command line with each program; the output files and statuses must match.
differing=0
same() {
  local name=$1 status
  shift
  for side in ours theirs; do
    local program=$nodetools
    [ "$side" = theirs ] && program=$other
    status=0
    "$program" "$@" >"$side.out" 2>"$side.err" || status=$?
    echo "$status" >>"$side.out"
    if [ -e fixed.tzk ]; then mv fixed.tzk "$side.tzk"; else : >"$side.tzk"; fi
  done
  if ! cmp -s ours.out theirs.out || ! cmp -s ours.err theirs.err || ! cmp -s ours.tzk theirs.tzk; then
    echo "differs: $name"
    differing=$((differing + 1))
  fi
}
for map in halls demo grid4 grid8 near16 random16 chain; do
  same "check $map" check --jobs 1 "$map.tzk"
  same "check --json $map" check --jobs 1 --json "$map.tzk"
  same "check --format sarif $map" check --jobs 1 --format sarif "$map.tzk"
  same "check --quiet $map" check --jobs 1 --quiet "$map.tzk"
  same "fix $map" fix --merge-stacked --bridges "$map.tzk" -o fixed.tzk
  same "fix --json $map" fix --merge-stacked --bridges --json "$map.tzk" -o fixed.tzk
done
[ "$differing" = 0 ] && echo "same_output.sh: every output the same" || echo "same_output.sh: $differing differ"
[ "$differing" = 0 ]
