#!/usr/bin/env bash
# Writes the seed corpus of the fuzz targets into OUT-DIR: the test fixture
# shapes, the worst-case walk graph and the demo map (also with its start
# position for the Varkel target).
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

# The demo map, and again with the start position its generator prints.
written=$("$build/tools/make_demo_map" "$out/demo")
read -r x y < <(sed -n 's/^start position: \([-0-9]*\) \([-0-9]*\).*/\1 \2/p' <<<"$written")
{ cat "$out/demo"; start_bytes "$x" "$y"; } >"$out/demo-walk"

# Short forms for the nodetools target: 16 bytes of options (spacing 8, no
# link limit), then the first 64 records of a few maps.
for seed in demo grid clique self-links isolated-pairs crowded-cell; do
  if [ -f "$out/$seed" ]; then
    { printf '\0\0\0\0\0\0\x20\x40\0\0\0\0\0\0\0\0'; head -c $((4 + 64 * 80)) "$out/$seed" | tail -c +5; } >"$out/short-$seed"
  fi
done
