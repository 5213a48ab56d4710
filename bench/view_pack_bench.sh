#!/usr/bin/env bash
# Benchmark of `nodetools view DIR -o OUTDIR` (preset "bench": Release, in
# build-bench, or NODETOOLS_BENCH_BUILD): a folder of 300 maps, its index
# and pages written, against `nodetools check DIR` over the same folder
# (target <= 3 x its time), for two packs: 300 copies of the demo map (1562
# nodes, a real map's size) and 300 generated 4096-node maps of 16 links per
# node. The two are timed in turns, run by run. Also prints the size of the
# folder against one map's own page plus 400 KB per further map.
# NODETOOLS_BENCH_BEFORE=PROGRAM (a nodetools built from an earlier tree)
# times its view in the same turns and says whether it writes the same
# bytes.
# Usage: bench/view_pack_bench.sh [runs, default 5]
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
runs=${1:-5}
before=${NODETOOLS_BENCH_BEFORE:-}
NODETOOLS_BENCH_JOBS=${NODETOOLS_BENCH_JOBS:-${JOBS:-4}}
bench_build nodetools make_check_maps make_demo_map
nodetools=$build/nodetools/nodetools
bench_work

calc() { awk "BEGIN { print $1 }"; }

# seconds COMMAND...: its wall time; exit statuses 0 and 2 (findings) pass.
seconds() {
  local start end status=0
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || status=$?
  end=$(date +%s.%N)
  if [ "$status" != 0 ] && [ "$status" != 2 ]; then
    echo "view_pack_bench.sh: $* exited with $status" >&2
    exit 1
  fi
  calc "$end - $start"
}

median() { sort -g | sed -n "$(( (runs + 1) / 2 ))p"; }

mkdir demo300 dense300
"$build/tools/make_demo_map" demo.tzk >/dev/null
for ((i = 0; i < 300; i++)); do cp demo.tzk "demo300/demo-$(printf %03d "$i").tzk"; done
"$build/bench/make_check_maps" dense300 300 >/dev/null

echo "Source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown); $(nproc) hardware threads; $(uptime)"
echo "nodetools view DIR -o OUTDIR against nodetools check DIR, 300 maps (median of $runs runs each)"
for pack in demo300 dense300; do
  : >checked; : >viewed; : >viewed_before
  for ((run = 0; run < runs; run++)); do
    seconds "$nodetools" check "$pack" >>checked
    seconds "$nodetools" view "$pack" -o "$pack.out" >>viewed
    if [ -n "$before" ]; then seconds "$before" view "$pack" -o "$pack.before" >>viewed_before; fi
  done
  checked_s=$(median <checked) viewed_s=$(median <viewed)
  ratio=$(calc "$viewed_s / $checked_s")
  printf '%s: check %.2f s, view %.2f s: %.2f x  (target <= 3: %s)\n' "$pack" "$checked_s" "$viewed_s" "$ratio" \
    "$([ "$(calc "($ratio <= 3) ? 1 : 0")" = 1 ] && echo met || echo MISSED)"
  if [ -n "$before" ]; then
    before_s=$(median <viewed_before)
    printf '%s: view before %.2f s: %.2f x; the same bytes: %s\n' "$pack" "$before_s" "$(calc "$before_s / $checked_s")" \
      "$(diff -r "$pack.out" "$pack.before" >/dev/null && echo yes || echo NO)"
  fi
  first=$(find "$pack" -name '*.tzk' | sort | head -1)
  "$nodetools" view "$first" -o single.html >/dev/null
  size=$(du -sb "$pack.out" | cut -f1)
  bound=$(( $(stat -c %s single.html) + 299 * 400 * 1024 ))
  printf '%s: folder %.1f MB, one page + 400 KB per further map %.1f MB  (%s)\n' "$pack" "$(calc "$size / 1e6")" \
    "$(calc "$bound / 1e6")" "$([ "$size" -le "$bound" ] && echo met || echo MISSED)"
done
