#!/usr/bin/env bash
# Writes docs/view.png: the page of `nodetools view` on the demo map, coloured
# from the hub of the centre hall, with the tooltip of a node; and
# docs/view-edit.png: the top and side view with a route, in edit mode; and
# docs/view-pack.png: the index of a pack of four maps; and
# docs/view-review.png: the review page of the demo map and its fix --bridges,
# zoomed to the first change listed, with the tooltip of a node.
# Usage: tests/nodetools/view/make_screenshot.sh [build-dir]   (after building it and running its tests once)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
"$here/install_modules.sh" "$here" "$build/tests/nodetools/view/npm" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
start=$("$build/tools/make_demo_map" demo.tzk | sed -n 's/^start position: \([-0-9]*\) \([-0-9]*\).*/\1,\2/p')
"$build/nodetools/nodetools" view --from "$start" demo.tzk >/dev/null
hover=$("$build/nodetools/nodetools" view --from "$start" -o hover.html demo.tzk 2>&1 | sed -n 's/.* is slot \([0-9]*\) .*/\1/p')
NODE_PATH="$build/tests/nodetools/view/npm/node_modules" node "$here/screenshot.js" demo.html "$root/docs/view.png" "$hover"
echo "wrote docs/view.png (demo map, depths from $start, tooltip of slot $hover)"
"$build/nodetools/nodetools" view -o demo-plain.html demo.tzk
NODE_PATH="$build/tests/nodetools/view/npm/node_modules" node "$here/screenshot.js" demo-plain.html "$root/docs/view-edit.png" \
  --split --edit --route 516:1338
echo "wrote docs/view-edit.png (demo map, top and side view, route 516 to 1338, edit mode)"
# docs/view-pack.png: the index of a small pack, sorted by warnings.
mkdir pack pack/old
cp demo.tzk pack/demo.tzk
"$build/tests/nodetools/view/view_test_maps" mesh pack/mesh.tzk >/dev/null
"$build/tests/nodetools/view/view_test_maps" random pack/old/random.tzk >/dev/null
head -c 5000 demo.tzk > pack/old/cut.tzk
"$build/nodetools/nodetools" view pack -o pack-view >/dev/null
NODE_PATH="$build/tests/nodetools/view/npm/node_modules" node "$here/pack_screenshot.js" pack-view/index.html "$root/docs/view-pack.png"
echo "wrote docs/view-pack.png (a pack of four maps, one cut short)"
"$build/nodetools/nodetools" fix demo.tzk --bridges -o fixed.tzk >/dev/null
"$build/nodetools/nodetools" view demo.tzk fixed.tzk -o review.html
NODE_PATH="$build/tests/nodetools/view/npm/node_modules" node "$here/screenshot.js" review.html "$root/docs/view-review.png" 100 \
  --click '#changes li button'
echo "wrote docs/view-review.png (demo map and its fix --bridges, zoomed to the first link added, tooltip of slot 100)"
