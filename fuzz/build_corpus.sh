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

# Merge seeds (fuzz_merge.cpp): a header byte, then up to three patches
# (base, ours, theirs) after "#~#~", each two bytes of a slot and the
# records written from there. Records here: x as a float bit pattern, y and
# z 0, the list, no bits.
le32() { for b in 0 8 16 24; do printf "\\x$(printf %02x $((($1 >> b) & 0xff)))"; done; }
record() {  # X-BITS TARGET...
  local x=$1 n=0
  shift
  le32 "$x"; le32 0; le32 0
  for t in "$@"; do le32 "$t"; n=$((n + 1)); done
  while [ "$n" -lt 16 ]; do le32 -1; n=$((n + 1)); done
  le32 0
}
unused() {
  local n
  for n in 1 2 3; do le32 0x461C3C00; done
  for n in $(seq 16); do le32 -1; done
  le32 0
}
slot() { printf "\\x$(printf %02x $(($1 & 0xff)))\\x$(printf %02x $(($1 >> 8)))"; }
sep='#~#~'
{ printf '\0%s%s%s' "$sep" "$sep" "$sep"; } >"$out/merge-equal"
# Both add a node into slot 8, each linked from slot 7 (ring of slots 0-7).
{ printf '\0%s%s' "$sep" "$sep"; slot 7; record 0x41270000 0 8; record 0x42000000 7
  printf '%s' "$sep"; slot 7; record 0x41270000 0 8; record 0x42800000 7 0; } >"$out/merge-both-add"
# Ours deletes slot 3, theirs links slot 5 to it; theirs moves slot 1 and edits its list.
{ printf '\0%s%s' "$sep" "$sep"; slot 3; unused
  printf '%s' "$sep"; slot 1; record 0x40000000 2 3; printf '%s' "$sep"; } >"$out/merge-delete-link"
{ printf '\0%s%s' "$sep" "$sep"; slot 3; unused
  printf '%s' "$sep"; slot 5; record 0x41250000 6 3; } >"$out/merge-delete-vs-link"
# A full table (no free slot) with bytes after the records on both sides.
{ printf '\x0f%s%s' "$sep" "$sep"; slot 4095; unused; printf '%s' "$sep"; slot 4095; unused; } >"$out/merge-full"
# Both sides' lists of slot 0 grown towards 16 targets.
{ printf '\0%s%s' "$sep" "$sep"; slot 0; record 0x41200000 1 2 3 4 5 6 7 8 9 10 11
  printf '%s' "$sep"; slot 0; record 0x41200000 1 12 13 14 15 16 17 18 19; } >"$out/merge-long-lists"
