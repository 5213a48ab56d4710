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

echo "Source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown); $(nproc) hardware threads"
echo "nodetools draw map --from x,y against Varkel map x y ($runs runs each, interleaved, after 2 warm-up runs)"
"$timer" --runs "$runs" --label "demo (target: 3 x Varkel)" --ratio-target 3 \
  -- "$nodetools" draw demo --from "${start[demo]/ /,}" -- "$build/image_tool/Varkel" demo ${start[demo]}
for map in near16 random16; do
  # shellcheck disable=SC2086  # the start position is two words
  "$timer" --runs "$runs" --label "$map (target: 2000 ms)" \
    -- "$nodetools" draw "$map" --from "${start[$map]/ /,}" --mark -- "$build/image_tool/Varkel" "$map" ${start[$map]}
done
echo "Start positions: demo ${start[demo]}, near16 ${start[near16]}, random16 ${start[random16]}"
