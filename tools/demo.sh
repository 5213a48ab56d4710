#!/usr/bin/env bash
# Builds both tools, writes the demo map build/demo/demo.tzk and runs
# Tumbrin on it, then Varkel twice: once plainly and once with a start
# position in the middle of the demo map (its centre hall). The images land in build/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target Varkel Tumbrin make_demo_map >/dev/null
mkdir -p build/demo
cd build/demo
../tools/make_demo_map demo.tzk
echo "== Tumbrin demo"
../analysis_tool/Tumbrin demo
echo "== Varkel demo"
../image_tool/Varkel demo
mv demo.bmp demo-plain.bmp
echo "== Varkel demo 148 118"
../image_tool/Varkel demo 148 118
echo "Images: build/demo/demo-plain.bmp (base layers) and build/demo/demo.bmp (coloured from 148 118)"
