#!/usr/bin/env bash
# Runs the whole test suite under valgrind memcheck: every test program, and
# every program an end-to-end test starts (valgrind follows the exec). Builds
# from preset "valgrind" (build-valgrind, no sanitizers), whose tests start
# through the wrapper written here. Fails on any memcheck error or leak.
# Usage: tools/valgrind_tests.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-valgrind
mkdir -p "$build"
logs=$(realpath "$build")/valgrind-logs
wrapper=$(realpath "$build")/valgrind-run

# CTest starts each test through this wrapper (the test command's emulator).
# Logs go to files, one per process, so the tools' standard error stays
# exactly what the tests expect; a clean run leaves an empty log.
cat >"$wrapper" <<WRAPPER
#!/usr/bin/env bash
exec valgrind --tool=memcheck --quiet --error-exitcode=97 --leak-check=full \\
  --errors-for-leak-kinds=definite,indirect,possible --trace-children=yes \\
  --log-file="$logs/%p.log" "\$@"
WRAPPER
chmod +x "$wrapper"

cmake --preset valgrind >/dev/null
rm -rf "$logs"
mkdir -p "$logs"
cmake --build --preset valgrind -j "$(nproc)"
status=0
ctest --preset valgrind -j "$(nproc)" || status=1

# An error in a program whose exit status no test looks at shows only here.
reports=$(find "$logs" -name '*.log' -size +0)
if [ -n "$reports" ]; then
  echo "valgrind reported errors:"
  for report in $reports; do cat "$report"; done
  status=1
fi
exit "$status"
