#!/usr/bin/env bash
# The installed layout: `cmake --install` into an empty prefix gives a
# nodetools whose check, draw and view work from there; nodetools itself
# links no drawing library; without its drawing program, draw says so.
# Usage: install_test.sh CMAKE BUILD_DIR MAKE_DEMO_MAP
set -euo pipefail
cmake=$1 build=$2 make_demo_map=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
nodetools=$work/prefix/bin/nodetools
cd "$work"
"$make_demo_map" demo.tzk >/dev/null

"$nodetools" check --quiet demo >check.txt || fail "check exited with $?"
grep -q '^demo.tzk: 1562 nodes' check.txt || fail "check printed: $(cat check.txt)"
"$nodetools" draw demo --size 256 -o demo.png || fail "draw exited with $?"
[ "$(head -c 8 demo.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "draw wrote no PNG"
"$nodetools" draw --help | grep -q -- '--size' || fail "draw --help does not show draw's options"
"$nodetools" view demo -o demo.html || fail "view exited with $?"
grep -q '<html' demo.html || fail "view wrote no page"

libraries=$(ldd "$nodetools")
if grep -E 'cairo|fontconfig|freetype|png|libz' <<<"$libraries"; then fail "nodetools links a drawing library"; fi

rm "$work"/prefix/libexec/nodetools/nodetools-draw
status=0
"$nodetools" draw demo -o missing.png 2>draw.err || status=$?
[ "$status" = 1 ] || fail "draw without its program exited with $status"
grep -q '^nodetools draw: the drawing program is missing' draw.err || fail "draw without its program said: $(cat draw.err)"
[ ! -e missing.png ] || fail "draw without its program wrote a picture"
echo "install_test: the installed check, draw and view work"
