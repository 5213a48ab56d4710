#!/usr/bin/env bash
# Benchmarks of `nodetools check` (preset "bench": Release, in build-bench):
#  1. one 4096-node map with 16 links per node (random links, and the 16
#     nearest neighbours): the whole check process against io_floor
#     --read-only, which only reads the node file (target <= 1.5 x);
#  2. a directory of generated 4096-node maps: all hardware threads against
#     --jobs 1 (target >= 10 x the throughput) and the peak resident size for
#     100 and for 1000 files (target: no growth with the number of files).
# Needs /usr/bin/time (Debian package time).
# Usage: bench/check_bench.sh [runs per single-map program, default 21] [directory runs, default 3]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-21}
dir_runs=${2:-3}
root=$PWD
build=$root/build-bench

cmake --preset bench >/dev/null
cmake --build "$build" -j "$(nproc)" --target nodetools make_bench_map make_check_maps io_floor bench_timer >/dev/null
nodetools=$build/nodetools/nodetools

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "Source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown); $(nproc) hardware threads"
echo "nodetools check map.tzk against io_floor --read-only map ($runs runs each, interleaved, after 2 warm-up runs)"
for map in random16 near16 grid8; do
  "$build/bench/make_bench_map" "$map" "$map.tzk" >/dev/null
done
for map in random16 near16; do
  for form in text json; do
    options=()
    [ "$form" = json ] && options=(--json)
    "$build/bench/bench_timer" --runs "$runs" --label "$map $form" --ratio-target 1.5 \
      -- "$nodetools" check "${options[@]}" "$map.tzk" -- "$build/bench/io_floor" --read-only "$map"
  done
done
echo "What limits them: a map of 8 grid links per node and no finding, and the program's start alone"
"$build/bench/bench_timer" --runs "$runs" --label "grid8 text" --ratio-target 1.5 \
  -- "$nodetools" check grid8.tzk -- "$build/bench/io_floor" --read-only grid8
"$build/bench/bench_timer" --runs "$runs" --label "--version" --ratio-target 1.5 \
  -- "$nodetools" --version -- "$build/bench/io_floor" --read-only grid8

# Arithmetic on decimals: calc EXPRESSION (awk, present on every system).
calc() { awk "BEGIN { print $1 }"; }

# measure RUNS COMMAND...: sets median to the median wall time in seconds of
# RUNS runs and peak_kib to the largest peak resident size seen.
measure() {
  local times=() run start end status runs=$1
  shift
  peak_kib=0
  for ((run = 0; run < runs; run++)); do
    start=$(date +%s.%N)
    status=0
    /usr/bin/time -f %M -o rss.txt "$@" >/dev/null || status=$?
    end=$(date +%s.%N)
    if [ "$status" != 0 ] && [ "$status" != 2 ]; then
      echo "check_bench.sh: $* exited with $status" >&2
      exit 1
    fi
    times+=("$(calc "$end - $start")")
    peak_kib=$(( $(cat rss.txt) > peak_kib ? $(cat rss.txt) : peak_kib ))
  done
  median=$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(( (runs + 1) / 2 ))p")
}

echo
echo "nodetools check DIR: all $(nproc) hardware threads against --jobs 1 (median of $dir_runs runs each)"
for count in 100 1000; do
  mkdir "maps$count"
  "$build/bench/make_check_maps" "maps$count" "$count"
done
measure "$dir_runs" "$nodetools" check --jobs 1 maps1000
serial=$median serial_kib=$peak_kib
measure "$dir_runs" "$nodetools" check maps1000
parallel=$median parallel_kib=$peak_kib
speedup=$(calc "$serial / $parallel")
verdict=$(calc "($speedup >= 10) ? 1 : 0")
printf '1000 maps: --jobs 1 %.2f s (%.0f maps/s), all threads %.2f s (%.0f maps/s): %.1f x  (target >= 10: %s)\n' \
  "$serial" "$(calc "1000 / $serial")" "$parallel" "$(calc "1000 / $parallel")" "$speedup" \
  "$([ "$verdict" = 1 ] && echo met || echo MISSED)"
printf '           peak RSS: --jobs 1 %.1f MiB, all threads %.1f MiB\n' "$(calc "$serial_kib / 1024")" \
  "$(calc "$parallel_kib / 1024")"
# Peak sizes from one run each: --jobs 1 holds one map at a time; all threads
# hold up to twice as many finished reports as threads, a bound that a short
# run may not reach, so there the 1000 maps are also checked three times over.
for form in text json; do
  jobs_list=("$(nproc)")
  [ "$form" = text ] && jobs_list=(1 "$(nproc)")
  for jobs in "${jobs_list[@]}"; do
    options=(--jobs "$jobs")
    [ "$form" = json ] && options+=(--json)
    measure 1 "$nodetools" check "${options[@]}" maps100
    small=$peak_kib
    measure 1 "$nodetools" check "${options[@]}" maps1000
    large=$peak_kib
    larger=$large
    if [ "$jobs" != 1 ]; then
      measure 1 "$nodetools" check "${options[@]}" maps1000 maps1000 maps1000
      larger=$peak_kib
    fi
    printf 'peak RSS, %s, --jobs %s: 100 maps %.1f MiB, 1000 maps %.1f MiB, 3000 maps %.1f MiB  (target: no growth: %s)\n' \
      "$form" "$jobs" "$(calc "$small / 1024")" "$(calc "$large / 1024")" "$(calc "$larger / 1024")" \
      "$([ "$larger" -le $((large + large / 10)) ] && echo met || echo MISSED)"
  done
done
