#!/usr/bin/env bash
# Start-up of nodetools (preset "bench": Release, in build-bench): `check
# --jobs 1` on a map of the size of a real one (1,536 nodes, 3,070 links)
# against Tumbrin on the same map (target: at most 1.5 x), then the demo map
# (1,562 nodes, 9,095 links) and `--version` alone, medians of paired runs;
# and the shared libraries nodetools loads (none of the drawing ones).
# Usage: bench/startup_bench.sh [runs per program, default 41] [another nodetools to time against Tumbrin too]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-41}
other=${2:-}
source bench/bench_setup.sh
bench_build nodetools Tumbrin make_shape_map make_demo_map bench_timer
nodetools=$build/nodetools/nodetools
tumbrin=$build/analysis_tool/Tumbrin
timer=$build/bench/bench_timer

bench_work
bench_maps halls demo

echo "Source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown); $(nproc) hardware threads;" \
  "load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "nodetools check --jobs 1 map.tzk against Tumbrin map ($runs runs each, interleaved, after 2 warm-up runs)"
"$timer" --runs "$runs" --label "halls" --ratio-target 1.5 \
  -- "$nodetools" check --jobs 1 halls.tzk -- "$tumbrin" halls
"$timer" --runs "$runs" --label "demo" -- "$nodetools" check --jobs 1 demo.tzk -- "$tumbrin" demo
"$timer" --runs "$runs" --label "--version" -- "$nodetools" --version -- "$tumbrin" halls
if [ -n "$other" ]; then
  echo "The same with $other"
  "$timer" --runs "$runs" --label "halls" -- "$other" check --jobs 1 halls.tzk -- "$tumbrin" halls
  "$timer" --runs "$runs" --label "demo" -- "$other" check --jobs 1 demo.tzk -- "$tumbrin" demo
  "$timer" --runs "$runs" --label "--version" -- "$other" --version -- "$tumbrin" halls
fi
libraries=$(ldd "$nodetools" 2>&1 || true)
if grep -q 'statically linked' <<<"$libraries"; then libraries="none (statically linked)"
else libraries=$(awk '$1 != "linux-vdso.so.1" { printf "%s ", $1 }' <<<"$libraries"); fi
echo "Shared libraries of nodetools: $libraries"
drawing=$(LD_DEBUG=libs "$nodetools" check --jobs 1 halls.tzk 2>&1 >/dev/null | grep -c -E 'calling init: .*(cairo|fontconfig|freetype|png|libz)' || true)
echo "Drawing libraries loaded by check: $drawing  (target 0: $([ "$drawing" = 0 ] && echo met || echo MISSED))"
