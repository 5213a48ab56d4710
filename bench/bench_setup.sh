# Sourced by the benchmark scripts: builds what a script times and gives it
# a work folder. NODETOOLS_BENCH_BUILD names another build folder (default
# build-bench, preset "bench": Release), so two trees can be timed side by
# side.
#   source "$(dirname "$0")/bench_setup.sh"
#   bench_build TARGET...   # sets root, build; builds the targets
#   bench_work              # a temporary folder, removed on exit, made current
bench_build() {
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  build=${NODETOOLS_BENCH_BUILD:-$root/build-bench}
  if [ -z "${NODETOOLS_BENCH_BUILD:-}" ]; then
    (cd "$root" && cmake --preset bench >/dev/null)
  fi
  cmake --build "$build" -j "${NODETOOLS_BENCH_JOBS:-8}" --target "$@" >/dev/null
}

bench_work() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work"
}
