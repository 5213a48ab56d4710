#!/usr/bin/env bash
# Benchmarks of `nodetools diff`, `route` and `reach` (preset "bench":
# Release, in build-bench), each against one `nodetools check --jobs 1` of
# the same 4096-node map, medians of interleaved runs:
#  - diff of a map and an edited copy, of two unrelated maps (random16 and
#    near16: every link and finding differs) and of a renumbered copy with
#    --by-position (target: within 2.5 x one check);
#  - route from slot 0 to the node farthest from it, reach and reach --to
#    from slot 0 (target: within 1.5 x one check).
# Usage: bench/route_diff_bench.sh [runs per program, default 21]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-21}
source bench/bench_setup.sh
bench_build nodetools make_bench_map bench_timer
nodetools=$build/nodetools/nodetools
timer=$build/bench/bench_timer

bench_work
for map in random16 near16 grid8; do
  "$build/bench/make_bench_map" "$map" "$map.tzk" >/dev/null
  python3 "$root/bench/edit_bench_map.py" edited "$map.tzk" "$map-edited.tzk"
  python3 "$root/bench/edit_bench_map.py" renumbered "$map.tzk" "$map-renumbered.tzk"
done

echo "Source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown); $(nproc) hardware threads;" \
  "load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "nodetools diff against nodetools check --jobs 1 of one map ($runs runs each, interleaved, after 2 warm-up runs)"
# (bench_timer needs exit status 0: diff gives 2 when NEW brings an error, and none of these maps does.)
for map in random16 near16 grid8; do
  "$timer" --runs "$runs" --label "$map edited" --ratio-target 2.5 \
    -- "$nodetools" diff "$map.tzk" "$map-edited.tzk" -- "$nodetools" check --jobs 1 "$map.tzk"
  "$timer" --runs "$runs" --label "$map renumbered --by-position" --ratio-target 2.5 \
    -- "$nodetools" diff --by-position "$map.tzk" "$map-renumbered.tzk" -- "$nodetools" check --jobs 1 "$map.tzk"
done
"$timer" --runs "$runs" --label "random16 against near16" --ratio-target 2.5 \
  -- "$nodetools" diff random16.tzk near16.tzk -- "$nodetools" check --jobs 1 random16.tzk
"$timer" --runs "$runs" --label "random16 against near16, --json" --ratio-target 2.5 \
  -- "$nodetools" diff --json random16.tzk near16.tzk -- "$nodetools" check --jobs 1 --json random16.tzk

echo "nodetools route and reach against nodetools check --jobs 1 of the map"
for map in random16 near16 grid8; do
  farthest=$("$nodetools" reach "$map.tzk" 0 --json | python3 -c 'import json, sys; print(json.load(sys.stdin)["nodes"][-1]["slot"])')
  "$timer" --runs "$runs" --label "$map route 0 $farthest" --ratio-target 1.5 \
    -- "$nodetools" route "$map.tzk" 0 "$farthest" -- "$nodetools" check --jobs 1 "$map.tzk"
  "$timer" --runs "$runs" --label "$map reach 0" --ratio-target 1.5 \
    -- "$nodetools" reach "$map.tzk" 0 -- "$nodetools" check --jobs 1 "$map.tzk"
  "$timer" --runs "$runs" --label "$map reach 0 --to --json" --ratio-target 1.5 \
    -- "$nodetools" reach "$map.tzk" 0 --to --json -- "$nodetools" check --jobs 1 "$map.tzk"
done
