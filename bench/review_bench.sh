#!/usr/bin/env bash
# Times the review page of `nodetools view OLD NEW` in headless Chromium
# (Debian's chromium, through puppeteer-core installed as the browser tests
# install it): page size, first frame, first frame with the changes drawn
# (target: under 300 ms) and the findings' changes listed, for OLD and NEW
# of 4096 nodes x 16 links (the random16 benchmark map and an edit of it:
# nodes moved, deleted and added, links made and cut), and for the demo map
# against its fix --bridges.
# Usage: bench/review_bench.sh [loads per page, default 11]   (NODETOOLS_BENCH_BUILD, NODETOOLS_BENCH_JOBS: see bench_setup.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
source bench/bench_setup.sh
bench_build nodetools make_demo_map make_bench_map
build=$(cd "$build" && pwd)
tests/nodetools/view/install_modules.sh tests/nodetools/view "$build/npm" >/dev/null

bench_work
nodetools=$build/nodetools/nodetools
bench_maps random16 demo
# 40 nodes moved, 40 deleted (their links with them), 40 added in their
# slots (the lowest free first), linked both ways in pairs.
for k in $(seq 0 39); do
  echo "move $((k * 98 + 2)) $((k * 3)).5 $((k * 5)).25 $k"
  echo "delete $((k * 100 + 1))"
done >ops
for k in $(seq 0 39); do echo "add $((k * 40 - 800)) $((k * 25 - 500)) 0"; done >>ops
for k in $(seq 0 2 38); do echo "link-both $((k * 100 + 1)) $((k * 100 + 101))"; done >>ops
"$nodetools" edit random16.tzk --ops ops -o random16-edited.tzk >/dev/null
"$nodetools" fix demo.tzk --bridges -o demo-fixed.tzk >/dev/null
"$nodetools" view random16.tzk random16-edited.tzk -o random16.html
"$nodetools" view demo.tzk demo-fixed.tzk -o demo.html
NODE_PATH="$build/npm/node_modules" node "$root/bench/review_bench.js" "$runs" "$work/random16.html" "$work/demo.html"
