#!/usr/bin/env bash
# Lays out every C++ file git tracks with clang-format 14 and .clang-format.
# Usage: tools/format.sh           formats the files in place
#        tools/format.sh --check   lists the files whose layout differs and
#                                  exits with 1 when there is one; changes nothing
#   CLANG_FORMAT=path   the clang-format to run (default: clang-format-14)
#   JOBS=N              runs N at a time (default: every processor)
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format-14}
jobs=${JOBS:-$(nproc)}
case "${1:-}" in
  "") mode=in_place ;;
  --check) mode=check ;;
  *) echo "usage: tools/format.sh [--check]" >&2; exit 2 ;;
esac
if ! command -v "$format" >/dev/null; then
  echo "tools/format.sh: $format not found (apt-get install clang-format-14, or set CLANG_FORMAT)" >&2
  exit 2
fi
files() { git ls-files -z -- '*.cpp' '*.h'; }
if [ "$mode" = in_place ]; then
  files | xargs -0 -r -P "$jobs" -n 16 "$format" -i --style=file
  exit 0
fi
# Each file whose formatted text is not the text it holds, by name.
differing=$(files | xargs -0 -r -P "$jobs" -n 16 sh -c '
  for file; do "$0" --style=file "$file" | cmp -s - "$file" || echo "$file"; done' "$format" | sort)
[ -z "$differing" ] && exit 0
echo "$differing"
echo "tools/format.sh: $(echo "$differing" | wc -l) files differ from .clang-format (tools/format.sh lays them out)" >&2
exit 1
