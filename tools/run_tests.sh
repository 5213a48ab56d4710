#!/usr/bin/env bash
# Builds the programs and the whole test suite, then runs it with CTest.
# Usage: tools/run_tests.sh [build-dir [extra cmake options...]]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure
