#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every C++ file of the
# tree that a build compiles (its compile_commands.json), the tree's own
# headers included; exits non-zero on any finding.
# Usage: tools/clang_tidy.sh [build-dir]   (default: build, the default preset's)
#   JOBS=N tools/clang_tidy.sh   runs N at a time (default: every processor)
# The build directory is configured (with CMAKE_EXPORT_COMPILE_COMMANDS) and
# built first, so that the generated headers exist.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
jobs=${JOBS:-$(nproc)}
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
else
  cmake --preset default -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi
cmake --build "$build" -j "$jobs" >/dev/null
# The tree's folders, not the build's generated files or the system's headers.
ours="^$root/(common|image_tool|analysis_tool|nodetools|support|tests|tools|fuzz|bench)/"
run-clang-tidy -p "$build" -quiet -j "$jobs" -header-filter="$ours" "$ours"
