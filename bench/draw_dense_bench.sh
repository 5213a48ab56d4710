#!/usr/bin/env bash
# Drawing time of dense maps (preset "bench": Release, in build-bench), both
# programs on two cores (taskset -c 0,1): `nodetools draw` against Varkel on
# the same map and start position (target: at most 10 x Varkel), medians of
# RUNS interleaved runs, on
#   corners:  4096 nodes in two corner clusters, 65,536 links between them
#             (bench/make_shape_map corners);
#   random16: 4096 nodes with 16 random links each (bench/make_bench_map);
# each at the default size and at --size 8192, plain and with --from.
# Usage: bench/draw_dense_bench.sh [runs per program, default 7]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
root=$PWD
build=$root/build-bench

cmake --preset bench >/dev/null
cmake --build "$build" -j 8 --target Varkel nodetools make_bench_map make_shape_map bench_timer >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
declare -A start
start[corners]=$("$build/bench/make_shape_map" corners corners.tzk)
start[random16]=$("$build/bench/make_bench_map" random16 random16.tzk)
nodetools=$build/nodetools/nodetools
varkel=$build/image_tool/Varkel

# The note naming the nearest node, printed by every run with --from, says nothing here.
exec 2> >(grep -v '^nodetools draw: nearest node' >&2)
echo "Source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown); $(nproc) hardware threads;" \
  "load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "nodetools draw map [--from x,y] [--size S] against Varkel map x y, both on cores 0 and 1" \
  "($runs runs each, interleaved, after 2 warm-up runs)"
for map in corners random16; do
  for size in 2048 8192; do
    for from in "" "--from ${start[$map]/ /,}"; do
      # The timer on the two cores too: the programs it starts inherit them.
      # shellcheck disable=SC2086  # the start position and the options are words
      taskset -c 0,1 "$build/bench/bench_timer" --runs "$runs" --label "$map $size${from:+ --from}" --ratio-target 10 \
        -- "$nodetools" draw "$map" --size "$size" $from -o "$map.png" -- "$varkel" "$map" ${start[$map]}
    done
  done
done
echo "Start positions: corners ${start[corners]}, random16 ${start[random16]}"
