#!/usr/bin/env bash
# `nodetools check --jobs 1` against Tumbrin on the same map (preset
# "bench": Release, in build-bench), medians of interleaved runs:
#  - halls (make_shape_map: the size of a real map) and the demo map, a
#    64 x 64 grid with 4 and with 8 links per node (target <= 1.5 x);
#  - 4096 nodes each linked to its 16 nearest and to 16 random others
#    (target <= 3 x);
#  - a folder of 300 dense maps (make_check_maps) checked on every thread
#    against Tumbrin run over them as many at a time (target <= 2 x, peak
#    resident size under 300 MiB);
#  - reach --to and route along a 4096-node chain against check of it
#    (target <= 1.5 x).
# Needs /usr/bin/time (Debian package time).
# Usage: bench/check_tumbrin_bench.sh [runs per program, default 21]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-21}
source bench/bench_setup.sh
bench_build nodetools Tumbrin make_bench_map make_check_maps make_shape_map make_demo_map \
  bench_timer
nodetools=$build/nodetools/nodetools
tumbrin=$build/analysis_tool/Tumbrin
timer=$build/bench/bench_timer

bench_work
bench_maps halls demo grid4 grid8 near16 random16 chain
mkdir maps
"$build/bench/make_check_maps" maps 300 >/dev/null

echo "Source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown);" \
  "$(nproc) hardware threads; load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "nodetools check --jobs 1 MAP against Tumbrin MAP ($runs runs each, interleaved)"
for map in halls demo grid4 grid8 near16 random16; do
  target=1.5
  case $map in near16 | random16) target=3 ;; esac
  "$timer" --runs "$runs" --label "$map" --ratio-target "$target" \
    -- "$nodetools" check --jobs 1 "$map.tzk" -- "$tumbrin" "$map"
done

# wall SECONDS and peak KIB of one run of a command (status 0 or 2 only).
wall() {
  local start end status=0
  start=$(date +%s.%N)
  /usr/bin/time -f %M -o rss.txt "$@" >/dev/null || status=$?
  end=$(date +%s.%N)
  if [ "$status" != 0 ] && [ "$status" != 2 ]; then
    echo "check_tumbrin_bench.sh: $* exited with $status" >&2
    exit 1
  fi
  seconds=$(awk "BEGIN { print $end - $start }")
  kib=$(cat rss.txt)
}
median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }
ours=() theirs=() peak=0
for ((run = 0; run < 5; run++)); do
  wall "$nodetools" check maps
  ours+=("$seconds")
  peak=$(( kib > peak ? kib : peak ))
  wall sh -c "ls maps/*.tzk | sed 's/\\.tzk\$//' | xargs -P $(nproc) -n 1 $tumbrin"
  theirs+=("$seconds")
done
ours_median=$(median "${ours[@]}") theirs_median=$(median "${theirs[@]}")
ratio=$(awk "BEGIN { print $ours_median / $theirs_median }")
printf '300 dense maps, median of 5: nodetools check %.3f s, Tumbrin on %d at a time %.3f s, ratio %.2f (target <= 2: %s); peak %.1f MiB (target < 300: %s)\n' \
  "$ours_median" "$(nproc)" "$theirs_median" "$ratio" "$(awk "BEGIN { print ($ratio <= 2) ? \"met\" : \"MISSED\" }")" \
  "$(awk "BEGIN { print $peak / 1024 }")" "$([ "$peak" -lt $((300 * 1024)) ] && echo met || echo MISSED)"

echo "Along a 4096-node chain, against nodetools check --jobs 1 chain.tzk ($runs runs each, interleaved)"
"$timer" --runs "$runs" --label "reach --to" --ratio-target 1.5 \
  -- "$nodetools" reach --to chain.tzk 4095 -- "$nodetools" check --jobs 1 chain.tzk
"$timer" --runs "$runs" --label "route" --ratio-target 1.5 \
  -- "$nodetools" route chain.tzk 0 4095 -- "$nodetools" check --jobs 1 chain.tzk
