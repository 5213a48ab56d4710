#!/usr/bin/env bash
# Builds the tools and the benchmarks (preset "bench": Release, in build-bench), writes the
# benchmark maps into a temporary directory and times the whole programs
# against the I/O floor: Varkel with a start position on a node on every
# map (the wrapped map, the slowest file known, against a time limit),
# Tumbrin against a read of the node file. One run prints every
# median, ratio and peak resident size next to its target.
# Usage: bench/run_bench.sh [runs per program, default 21]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-21}
source bench/bench_setup.sh
bench_build Varkel Tumbrin make_demo_map make_bench_map make_wrapped_map io_floor bench_timer

bench_work

declare -A start
start[demo]=$("$build/tools/make_demo_map" demo.tzk | sed -n 's/^start position: \([-0-9]*\) \([-0-9]*\).*/\1 \2/p')
for map in grid8 near16 random16; do
  start[$map]=$("$build/bench/make_bench_map" "$map" "$map.tzk")
done
start[wrapped]=$("$build/bench/make_wrapped_map" wrapped.tzk)

timer=$build/bench/bench_timer
floor=$build/bench/io_floor
declare -A target=([demo]=1.24 [grid8]=1.41 [near16]=2.15 [random16]=5)

echo "Source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown)"
echo "Varkel map x y against io_floor map ($runs runs each, interleaved, after 2 warm-up runs)"
for map in demo grid8 near16 random16; do
  # shellcheck disable=SC2086  # the start position is two words
  "$timer" --runs "$runs" --label "$map" --ratio-target "${target[$map]}" --memory-target-mib 2 \
    -- "$build/image_tool/Varkel" "$map" ${start[$map]} -- "$floor" "$map"
done
# shellcheck disable=SC2086
"$timer" --runs "$runs" --label wrapped --time-target-ms 2000 --memory-target-mib 2 \
  -- "$build/image_tool/Varkel" wrapped ${start[wrapped]} -- "$floor" wrapped
echo
echo "Tumbrin map against io_floor --read-only map"
for map in random16 demo; do
  "$timer" --runs "$runs" --label "$map" --ratio-target 1.5 \
    -- "$build/analysis_tool/Tumbrin" "$map" -- "$floor" --read-only "$map"
done
echo
echo "Start positions: demo ${start[demo]}, grid8 ${start[grid8]}, near16 ${start[near16]}, random16 ${start[random16]}, wrapped ${start[wrapped]}"
