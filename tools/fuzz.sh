#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (preset "fuzz", in build-fuzz) and runs every target
# for SECONDS, all targets at the same time, each with WORKERS processes
# (default 1). Fails when any target reports a finding (crash, sanitizer
# report, leak, timeout, out-of-memory); the inputs of the last run land in
# build-fuzz/findings/<target>/. The corpus grows in build-fuzz/corpus/.
# Usage: tools/fuzz.sh SECONDS [WORKERS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: tools/fuzz.sh SECONDS [WORKERS]}
workers=${2:-1}
build=build-fuzz
targets=(loader tumbrin varkel nodetools edit import merge merge_model)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null

# Fresh seeds every run, on top of what earlier runs found.
rm -rf "$build/seeds"
fuzz/build_corpus.sh "$build" "$build/seeds"

# The slowest seed (the worst-case walk graph) takes under 2 s in this build;
# a timeout far above that still catches a hang. A merge ends in well under
# a second on a full map (a few seconds in this build): the merge targets
# have a shorter timeout of their own (the later flag wins), so that a
# merge that loops is a finding quickly. -close_fd_mask=2 drops the
# tools' own messages on standard error (Varkel's skipped links) but keeps
# libFuzzer's and the sanitizers' reports.
options=(-max_total_time="$seconds" -max_len=330000 -timeout=25 -rss_limit_mb=4096
  -close_fd_mask=2 -print_final_stats=1 -dict=fuzz/nodes.dict)
if [ "$workers" -gt 1 ]; then options+=(-fork="$workers"); fi

declare -A pids
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  cp "$build/seeds/"* "$corpus/"
  timeout=()
  case $target in merge | merge_model) timeout=(-timeout=10) ;; esac
  "$build/fuzz/fuzz_$target" "${options[@]}" "${timeout[@]}" -artifact_prefix="$findings/" "$corpus" \
    >"$build/fuzz-$target.log" 2>&1 &
  pids[$target]=$!
done

status=0
for target in "${targets[@]}"; do
  result=ok
  wait "${pids[$target]}" || result="failed (exit status $?)"
  found=$(find "$build/findings/$target" -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*')
  if [ -n "$found" ]; then result="findings: $found"; fi
  [ "$result" = ok ] || status=1
  # The last statistics line: executions, coverage (cov) and features (ft).
  echo "fuzz_$target: $result; $(grep -E 'cov: [0-9]+' "$build/fuzz-$target.log" | tail -n 1)"
  grep -h -E 'stat::number_of_executed_units' "$build/fuzz-$target.log" | tail -n 1 || true
done
[ "$status" = 0 ] || echo "Logs: $build/fuzz-<target>.log; rerun an input with $build/fuzz/fuzz_<target> FILE"
exit "$status"
