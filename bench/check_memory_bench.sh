#!/usr/bin/env bash
# Peak memory of `nodetools check` over many maps (preset "bench": Release,
# in build-bench): 300 copies of the 4096-node map with 16 random links per
# node (65,257 findings each) at --jobs 1, at the hardware threads and at
# --jobs 4096 (target: under 1.5 GiB on a 15-thread machine; jobs beyond the
# hardware threads are not started), with the text report and with --quiet;
# then the cost of one map in flight, from one map against the program alone
# and from 300 copies of a map with no finding.
# Needs /usr/bin/time (Debian package time).
# Usage: bench/check_memory_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-bench

cmake --preset bench >/dev/null
cmake --build "$build" -j 8 --target nodetools make_bench_map >/dev/null
nodetools=$build/nodetools/nodetools

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# peak COMMAND...: the peak resident size of the command in MiB (output dropped).
peak() {
  local status=0
  /usr/bin/time -f %M -o rss.txt "$@" >/dev/null || status=$?
  if [ "$status" != 0 ] && [ "$status" != 2 ]; then
    echo "check_memory_bench.sh: $* exited with $status" >&2
    exit 1
  fi
  awk '{ printf "%.1f", $1 / 1024 }' rss.txt
}

for map in random16 grid8; do
  "$build/bench/make_bench_map" "$map" "$map.tzk" >/dev/null
  mkdir "$map"
  for i in $(seq -w 1 300); do cp "$map.tzk" "$map/map-$i.tzk"; done
done

echo "Source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown); $(nproc) hardware threads"
echo "300 maps of 16 random links per node (320 KiB each), peak resident size:"
for jobs in 1 "$(nproc)" 4096; do
  text=$(peak "$nodetools" check --jobs "$jobs" random16)
  quiet=$(peak "$nodetools" check --quiet --jobs "$jobs" random16)
  verdict=$(awk -v t="$text" -v q="$quiet" 'BEGIN { print (t < 1536 && q < 1536) ? "met" : "MISSED" }')
  printf '  --jobs %-4s  text %7.1f MiB  --quiet %7.1f MiB  (target < 1536 MiB: %s)\n' "$jobs" "$text" "$quiet" "$verdict"
done

echo "One map in flight, above the program alone (--version):"
alone=$(peak "$nodetools" --version)
one=$(peak "$nodetools" check --quiet --jobs 1 random16.tzk)
printf '  16 random links, 65,257 findings: %.1f MiB\n' "$(awk -v a="$alone" -v b="$one" 'BEGIN { print b - a }')"
one=$(peak "$nodetools" check --quiet --jobs 1 grid8.tzk)
printf '  grid of 8 links, no finding:      %.1f MiB\n' "$(awk -v a="$alone" -v b="$one" 'BEGIN { print b - a }')"
many=$(peak "$nodetools" check --quiet --jobs "$(nproc)" grid8)
printf '  300 grid maps on %s threads:       %.1f MiB, %.2f MiB per thread\n' "$(nproc)" "$many" \
  "$(awk -v a="$alone" -v b="$many" -v n="$(nproc)" 'BEGIN { print (b - a) / n }')"
