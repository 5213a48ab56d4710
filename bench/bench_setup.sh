# Sourced by the benchmark scripts: builds what a script times and gives it
# a work folder. NODETOOLS_BENCH_BUILD names another build folder (default
# build-bench, preset "bench": Release), so two trees can be timed side by
# side.
#   source "$(dirname "$0")/bench_setup.sh"
#   bench_build TARGET...   # sets root, build; builds the targets
#   bench_work              # a temporary folder, removed on exit, made current
#   bench_maps NAME...      # NAME.tzk there: halls, demo or a make_bench_map kind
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

# Writes NAME.tzk in the current folder for each NAME: halls (make_shape_map,
# the size of a real map), demo (make_demo_map) or a kind of make_bench_map
# (grid4, grid8, near16, random16, chain); the generators' lines are dropped.
bench_maps() {
  local map
  for map in "$@"; do
    case $map in
      halls) "$build/bench/make_shape_map" halls halls.tzk ;;
      demo) "$build/tools/make_demo_map" demo.tzk ;;
      *) "$build/bench/make_bench_map" "$map" "$map.tzk" ;;
    esac >/dev/null
  done
}
