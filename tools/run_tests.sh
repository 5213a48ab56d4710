#!/usr/bin/env bash
# Builds the programs and the whole test suite from a configure preset of
# CMakePresets.json (default: "default"), then runs it with CTest. A build
# directory given replaces the preset's; the options after it go to CMake.
# First it installs the Debian packages the build and the tests need
# (tools/packages.txt, groups build and test).
# Usage: tools/run_tests.sh [--preset NAME] [build-dir] [extra cmake options...]
#   e.g. tools/run_tests.sh --preset sanitize
#        tools/run_tests.sh build-ci -DNODETOOLS_WERROR=ON
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
need_packages tools/run_tests.sh build test
preset=default
if [ "${1:-}" = --preset ]; then
  preset=${2:?usage: tools/run_tests.sh [--preset NAME] [build-dir] [cmake options...]}
  shift 2
fi
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  build=$1
  shift
  cmake --preset "$preset" -B "$build" "$@" >/dev/null
  cmake --build "$build" -j "$(nproc)"
  ctest --test-dir "$build" -j "$(nproc)" --output-on-failure
else
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset" -j "$(nproc)"
fi
