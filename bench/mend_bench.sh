#!/usr/bin/env bash
# Benchmark of the commands that change or convert node files (preset
# "bench": Release, in build-bench): edit, fix, export and import of one
# 4096-node map with 16 random links per node, each whole process against
# io_floor --copy, which reads the node file and writes its bytes back
# (target <= 2 x), and then against io_floor --safe-copy, which writes them
# as the commands must: a temporary synced to the disk, then renamed.
# Usage: bench/mend_bench.sh [runs per program, default 21]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-21}
source bench/bench_setup.sh
bench_build nodetools make_bench_map io_floor bench_timer
nodetools=$build/nodetools/nodetools
timer=$build/bench/bench_timer

bench_work
"$build/bench/make_bench_map" random16 map.tzk >/dev/null
# For fix: a copy whose every node has an entry outside the table appended
# (the random map's lists are full, so its last entry is replaced).
/usr/bin/python3 - <<'PYTHON'
import struct
data = bytearray(open("map.tzk", "rb").read())
for slot in range(4096):
    struct.pack_into("<i", data, 4 + slot * 80 + 12 + 15 * 4, 5000)
open("damaged.tzk", "wb").write(data)
PYTHON
"$nodetools" export map.tzk --format json -o map.json

echo "Source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown);" \
  "load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
for mode in --copy --safe-copy; do
  floor=("$build/bench/io_floor" "$mode" map)
  echo "Against io_floor $mode map ($runs runs each, interleaved, after 2 warm-up runs)"
  "$timer" --runs "$runs" --label "edit (3 lines)" --ratio-target 2 \
    -- "$nodetools" edit map.tzk "delete 7" "add 1 2 3" "link 7 0" -o out.tzk -- "${floor[@]}"
  "$timer" --runs "$runs" --label "fix (4096 entries)" --ratio-target 2 \
    -- "$nodetools" fix damaged.tzk -o out.tzk -- "${floor[@]}"
  "$timer" --runs "$runs" --label "export json" --ratio-target 2 \
    -- "$nodetools" export map.tzk --format json -o out.json -- "${floor[@]}"
  "$timer" --runs "$runs" --label "export graphml" --ratio-target 2 \
    -- "$nodetools" export map.tzk --format graphml -o out.graphml -- "${floor[@]}"
  "$timer" --runs "$runs" --label "import" --ratio-target 2 \
    -- "$nodetools" import map.json -o out.tzk -- "${floor[@]}"
done
