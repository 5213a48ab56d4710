#!/usr/bin/env bash
# Measures Varkel on the worst case of the reachability walk: a full table of
# 4096 nodes with 16 links each, built by tools/worst_case_walk.cpp so that the walk
# revisits almost every slot at every depth; and the same graph whose walk
# leaves the canvas only at its very last new link. Prints the walk's work
# and the time of three runs each, without and with the start position.
# Builds from preset "default" (RelWithDebInfo) in build-measure.
# Usage: tools/worst_case_walk.sh [build-dir]   (default build-measure)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-measure}
cmake --preset default -B "$build" -DNODETOOLS_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target Varkel worst_case_walk >/dev/null
work="$build/worst-case"
mkdir -p "$work"
"$build/tools/worst_case_walk" "$work/worst.tzk" | tee "$work/walk.txt"
"$build/tools/worst_case_walk" "$work/worst-stop.tzk" --stop-at-end >/dev/null
read -r x y < <(sed -n 's/^start position: //p' "$work/walk.txt")
varkel=$(realpath "$build/image_tool/Varkel")
cd "$work"
for args in "worst" "worst $x $y" "worst-stop $x $y"; do
  echo "== Varkel $args"
  for run in 1 2 3; do
    TIMEFORMAT="run $run: %3R s elapsed, %3U s user"
    # shellcheck disable=SC2086  # the words of $args are the arguments
    { time "$varkel" $args >varkel.out 2>varkel.err || echo "exit status $?"; } 2>&1
  done
  tail -n +3 varkel.out
  cat varkel.err
done
