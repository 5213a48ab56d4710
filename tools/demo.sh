#!/usr/bin/env bash
# Builds the programs (preset "default"), writes the demo map
# build/demo/demo.tzk and runs each program on it: Tumbrin; Varkel plainly and
# from the start position the generator prints (the hub of the centre hall);
# nodetools check, a nodetools draw picture with the findings marked, and the
# nodetools view page. Everything lands in build/demo/. First it installs the
# Debian packages the build needs (tools/packages.txt, group build).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
need_packages tools/demo.sh build
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target Varkel Tumbrin nodetools make_demo_map >/dev/null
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
echo "== nodetools check demo (one-way paths left out here)"
../nodetools/nodetools check demo | grep -v '\[one-way-path\]' || true
echo "== nodetools draw demo --from $x,$y --mark"
../nodetools/nodetools draw demo --from "$x,$y" --mark -o demo-marked.png
echo "== nodetools view demo --from $x,$y"
../nodetools/nodetools view demo --from "$x,$y" -o demo.html
echo "Images: build/demo/demo-plain.bmp (base layers), build/demo/demo.bmp (coloured from $x $y),"
echo "        build/demo/demo-marked.png (depths and findings); page: build/demo/demo.html"
