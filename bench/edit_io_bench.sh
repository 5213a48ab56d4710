#!/usr/bin/env bash
# Benchmark of the commands that rewrite or convert a whole node file
# (preset "bench": Release, in build-bench): edit --ops of 99 lines, merge
# of two edited copies, export as text, JSON and GraphML and import of the
# JSON, each whole process against io_floor --copy, which reads the node
# file and writes its bytes back (target <= 2 x, GraphML <= 3 x), on a map
# of the size of a real one (halls), the demo map and two 4096-node maps.
# Usage: bench/edit_io_bench.sh [runs per program, default 21]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-21}
source bench/bench_setup.sh
bench_build nodetools make_bench_map make_shape_map make_demo_map io_floor bench_timer
nodetools=$build/nodetools/nodetools
timer=$build/bench/bench_timer

bench_work
bench_maps halls demo random16 near16
# 99 lines: 33 nodes deleted, 33 added (into the freed slots) and 33 moved.
for i in $(seq 100 132); do echo "delete $i"; done >ops.txt
for i in $(seq 0 32); do echo "add $i $((i * 3)) 7"; done >>ops.txt
for i in $(seq 200 232); do echo "move $i $i 5 9"; done >>ops.txt
for i in $(seq 300 332); do echo "move $i 1 $i 2"; done >theirs.txt

echo "Source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown);" \
  "load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
for map in halls demo random16 near16; do
  "$nodetools" edit "$map.tzk" --ops ops.txt -o "$map-ours.tzk" >/dev/null
  "$nodetools" edit "$map.tzk" --ops theirs.txt -o "$map-theirs.tzk" >/dev/null
  "$nodetools" export "$map.tzk" --format json -o "$map.json"
  floor=("$build/bench/io_floor" --copy "$map")
  echo "$map against io_floor --copy ($runs runs each, interleaved)"
  "$timer" --runs "$runs" --label "edit --ops (99 lines)" --ratio-target 2 \
    -- "$nodetools" edit "$map.tzk" --ops ops.txt -o out.tzk -- "${floor[@]}"
  "$timer" --runs "$runs" --label "merge" --ratio-target 2 \
    -- "$nodetools" merge "$map.tzk" "$map-ours.tzk" "$map-theirs.tzk" -o out.tzk -- "${floor[@]}"
  for format in text json graphml; do
    target=2
    [ "$format" = graphml ] && target=3
    "$timer" --runs "$runs" --label "export $format" --ratio-target "$target" \
      -- "$nodetools" export "$map.tzk" --format "$format" -o "out.$format" -- "${floor[@]}"
  done
  "$timer" --runs "$runs" --label "import json" --ratio-target 2 \
    -- "$nodetools" import "$map.json" -o out.tzk -- "${floor[@]}"
done
