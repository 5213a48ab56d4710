#!/usr/bin/env bash
# Times `nodetools draw` as a whole process (preset "bench": Release, in
# build-bench) against Varkel with the same start position: on the demo map
# at the default size (target: at most 3 times Varkel), and on the 4096-node
# maps with 16 links per node (target: at most 2 s each), medians of RUNS runs.
# Usage: bench/draw_bench.sh [runs per program, default 11]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
root=$PWD
build=$root/build-bench

cmake --preset bench >/dev/null
cmake --build "$build" -j 8 --target Varkel nodetools make_demo_map make_bench_map bench_timer >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

declare -A start
start[demo]=$("$build/tools/make_demo_map" demo.tzk | sed -n 's/^start position: \([-0-9]*\) \([-0-9]*\).*/\1 \2/p')
for map in near16 random16; do
  start[$map]=$("$build/bench/make_bench_map" "$map" "$map.tzk")
done
timer=$build/bench/bench_timer
nodetools=$build/nodetools/nodetools

# The note naming the nearest node, printed by every run, says nothing here.
exec 2> >(grep -v '^nodetools draw: nearest node' >&2)
echo "Source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown); $(nproc) hardware threads;" \
  "load average $(cut -d ' ' -f 1-3 /proc/loadavg) (the drawing uses every thread: load slows it more than Varkel)"
echo "nodetools draw map --from x,y against Varkel map x y ($runs runs each, interleaved, after 2 warm-up runs)"
"$timer" --runs "$runs" --label demo --ratio-target 3 \
  -- "$nodetools" draw demo --from "${start[demo]/ /,}" -- "$build/image_tool/Varkel" demo ${start[demo]}
for map in near16 random16; do
  # shellcheck disable=SC2086  # the start position is two words
  "$timer" --runs "$runs" --label "$map" --time-target-ms 2000 \
    -- "$nodetools" draw "$map" --from "${start[$map]/ /,}" --mark -- "$build/image_tool/Varkel" "$map" ${start[$map]}
done
echo "Start positions: demo ${start[demo]}, near16 ${start[near16]}, random16 ${start[random16]}"
