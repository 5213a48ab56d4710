#!/usr/bin/env bash
# Times the page of `nodetools view` in headless Chromium (Debian's
# chromium, through puppeteer-core installed as the browser tests install
# it): page size, first render, and an edit with the core's new check on a
# map of a real one's size (halls: 1,536 nodes, about 3,000 links), the demo
# map and the 4096 x 16 random benchmark map.
# Usage: bench/view_edit_bench.sh [edits per map, default 31]
# (NODETOOLS_BENCH_BUILD, NODETOOLS_BENCH_JOBS: see bench_setup.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-31}
source bench/bench_setup.sh
bench_build nodetools make_demo_map make_bench_map make_shape_map
tests/nodetools/view/install_modules.sh tests/nodetools/view "$build/npm" >/dev/null

bench_work
bench_maps halls demo random16
for map in halls demo random16; do "$build/nodetools/nodetools" view "$map.tzk" -o "$map.html"; done
NODE_PATH="$build/npm/node_modules" node "$root/bench/view_edit_bench.js" "$runs" "$work/halls.html" "$work/demo.html" "$work/random16.html"
