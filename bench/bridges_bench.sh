#!/usr/bin/env bash
# Benchmark of the suggested links (preset "bench": Release, in
# build-bench): on the demo map, halls and maps of 256 to 2047 pairs beside
# a main area (bench/pieces_map.py), detached or (oneway) half traps and
# half unreached, the count and total length of the distinct suggested
# links, the median times of `check --jobs 1` and `fix --bridges --dry-run`,
# fix against check, and fix against the map of half the pairs before it.
# With OLD set to another nodetools program, the same for it, side by side.
# Usage: [OLD=path/to/nodetools] bench/bridges_bench.sh [runs, default 7]
# (NODETOOLS_BENCH_BUILD: another Release build folder, see bench_setup.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
source bench/bench_setup.sh
bench_build nodetools make_demo_map make_shape_map

bench_work
bench_maps demo halls
for pairs in 256 512 1024 2047; do
  /usr/bin/python3 "$root/bench/pieces_map.py" "$pairs" "pairs$pairs.tzk"
  /usr/bin/python3 "$root/bench/pieces_map.py" "$pairs" "oneway$pairs.tzk" --one-way
done

echo "Source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown);" \
  "load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
/usr/bin/python3 - "$runs" "$build/nodetools/nodetools" ${OLD:+"$OLD"} <<'PYTHON'
import json, statistics, subprocess, sys, time
runs, programs = int(sys.argv[1]), sys.argv[2:]
def median_ms(command):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)
def links(program, map_file):
    report = json.loads(subprocess.run([program, "check", "--format", "json", map_file],
                                       capture_output=True, text=True).stdout)["files"][0]
    distinct = {}
    for finding in report["findings"]:
        for link in finding.get("suggested_links") or []:
            distinct[(link["from"], link["to"])] = link["length"]
    return len(distinct), sum(distinct.values())
print("map | program | links | total length | check ms | fix --bridges ms | fix / check | fix / half the pairs")
series = [f"{kind}{pairs}" for kind in ("pairs", "oneway") for pairs in (256, 512, 1024, 2047)]
last = {}  # per program, the fix time of the map before in its series
for name in ["demo", "halls"] + series:
    for label, program in zip(("new", "old"), programs):
        count, length = links(program, f"{name}.tzk")
        check = median_ms([program, "check", "--jobs", "1", f"{name}.tzk"])
        fix = median_ms([program, "fix", "--bridges", "--dry-run", f"{name}.tzk"])
        growth = f"{fix / last[label]:.2f}" if name in series and not name.endswith("256") else ""
        last[label] = fix
        print(f"{name} | {label} | {count} | {length:.1f} | {check:.1f} | {fix:.1f} | {fix / check:.2f} | {growth}")
PYTHON
