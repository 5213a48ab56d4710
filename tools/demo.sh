#!/usr/bin/env bash
# Builds both tools (preset "default"), writes the demo map build/demo/demo.tzk
# and runs Tumbrin on it, then Varkel twice: once plainly and once from the
# start position the generator prints (the hub of the centre hall). The
# images land in build/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target Varkel Tumbrin make_demo_map >/dev/null
mkdir -p build/demo
cd build/demo
written=$(../tools/make_demo_map demo.tzk)
echo "$written"
read -r x y < <(sed -n 's/^start position: \([-0-9]*\) \([-0-9]*\).*/\1 \2/p' <<<"$written")
echo "== Tumbrin demo"
../analysis_tool/Tumbrin demo
echo "== Varkel demo"
../image_tool/Varkel demo
mv demo.bmp demo-plain.bmp
echo "== Varkel demo $x $y"
../image_tool/Varkel demo "$x" "$y"
echo "Images: build/demo/demo-plain.bmp (base layers) and build/demo/demo.bmp (coloured from $x $y)"
