#!/usr/bin/env bash
# Writes docs/view.png: the page of `nodetools view` on the demo map, coloured
# from the hub of the centre hall, with the tooltip of a node.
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
hover=$("$build/nodetools/nodetools" view --from "$start" -o /dev/null demo.tzk | sed -n 's/.* is slot \([0-9]*\) .*/\1/p')
NODE_PATH="$build/tests/nodetools/view/npm/node_modules" node "$here/screenshot.js" demo.html "$root/docs/view.png" "$hover"
echo "wrote docs/view.png (demo map, depths from $start, tooltip of slot $hover)"
