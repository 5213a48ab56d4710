#!/usr/bin/env bash
# Writes the seed corpus of the fuzz targets into OUT-DIR: the test fixture
# shapes, the worst-case walk graph and, when its generator was built, the
# demo map (also with start positions for the Varkel target).
# Usage: fuzz/build_corpus.sh BUILD-DIR OUT-DIR   (BUILD-DIR as tools/fuzz.sh configures it)
set -euo pipefail
build=${1:?usage: build_corpus.sh BUILD-DIR OUT-DIR}
out=${2:?usage: build_corpus.sh BUILD-DIR OUT-DIR}
mkdir -p "$out"
"$build/fuzz/fuzz_seeds" "$out"
"$build/tools/worst_case_walk" "$out/worst-case-walk" >/dev/null

# Little-endian 32-bit x and y: the start-position bytes of the Varkel target.
start_bytes() {
  local v b
  for v in "$1" "$2"; do
    for b in 0 8 16 24; do printf "\\x$(printf %02x $(((v >> b) & 0xff)))"; done
  done
}

if [ -x "$build/tools/make_demo_map" ]; then
  "$build/tools/make_demo_map" "$out/demo" >/dev/null
  # Start positions on nodes of the demo map: the entry corridor, the centre hall.
  { cat "$out/demo"; start_bytes -2880 -2900; } >"$out/demo-walk-entry"
  { cat "$out/demo"; start_bytes 148 118; } >"$out/demo-walk-centre"
else
  echo "build_corpus.sh: no demo map generator in $build/tools; corpus without the demo map" >&2
fi
