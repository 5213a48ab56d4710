#!/usr/bin/env bash
# Benchmark of `nodetools view DIR -o OUTDIR` (preset "bench": Release, in
# build-bench): a folder of 300 maps, its index and pages written, against
# `nodetools check DIR` over the same folder (target <= 3 x its time), for
# two packs: 300 copies of the demo map (1562 nodes, a
# real map's size) and 300 generated 4096-node maps of 16 links per node.
# Also prints the size of the folder against one map's own page plus
# 400 KB per further map.
# Usage: bench/view_pack_bench.sh [runs, default 5]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
root=$PWD
build=$root/build-bench

cmake --preset bench >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target nodetools make_check_maps make_demo_map >/dev/null
nodetools=$build/nodetools/nodetools

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

calc() { awk "BEGIN { print $1 }"; }

# median RUNS COMMAND...: the median wall time in seconds.
median() {
  local times=() run start end status runs=$1
  shift
  for ((run = 0; run < runs; run++)); do
    start=$(date +%s.%N)
    status=0
    "$@" >/dev/null 2>&1 || status=$?
    end=$(date +%s.%N)
    if [ "$status" != 0 ] && [ "$status" != 2 ]; then
      echo "view_pack_bench.sh: $* exited with $status" >&2
      exit 1
    fi
    times+=("$(calc "$end - $start")")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n "$(( (runs + 1) / 2 ))p"
}

mkdir demo300 dense300
"$build/tools/make_demo_map" demo.tzk >/dev/null
for ((i = 0; i < 300; i++)); do cp demo.tzk "demo300/demo-$(printf %03d "$i").tzk"; done
"$build/bench/make_check_maps" dense300 300 >/dev/null

echo "Source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown); $(nproc) hardware threads"
echo "nodetools view DIR -o OUTDIR against nodetools check DIR, 300 maps (median of $runs runs each)"
for pack in demo300 dense300; do
  checked=$(median "$runs" "$nodetools" check "$pack")
  viewed=$(median "$runs" "$nodetools" view "$pack" -o "$pack.out")
  ratio=$(calc "$viewed / $checked")
  printf '%s: check %.2f s, view %.2f s: %.2f x  (target <= 3: %s)\n' "$pack" "$checked" "$viewed" "$ratio" \
    "$([ "$(calc "($ratio <= 3) ? 1 : 0")" = 1 ] && echo met || echo MISSED)"
  first=$(find "$pack" -name '*.tzk' | sort | head -1)
  "$nodetools" view "$first" -o single.html >/dev/null
  size=$(du -sb "$pack.out" | cut -f1)
  bound=$(( $(stat -c %s single.html) + 299 * 400 * 1024 ))
  printf '%s: folder %.1f MB, one page + 400 KB per further map %.1f MB  (%s)\n' "$pack" "$(calc "$size / 1e6")" \
    "$(calc "$bound / 1e6")" "$([ "$size" -le "$bound" ] && echo met || echo MISSED)"
done
