#!/usr/bin/env bash
# The Debian package: CPack builds it from the build tree, and every program
# runs from the unpacked package (nodetools' check, draw through the
# drawing program in libexec, view with its WebAssembly core; Varkel and
# Tumbrin); it declares the libraries it needs, holds a manual page for
# each program and command, a bash completion of the commands and their
# options, and the docs.
# Usage: package_test.sh CPACK BUILD_DIR MAKE_DEMO_MAP RELEASE
set -euo pipefail
cpack=$1 build=$2 make_demo_map=$3 release=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || fail "cpack: $(cat "$work/cpack.log")"
deb=$work/out/nodetools_${release}_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libcairo2 libfontconfig1 zlib1g; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
dpkg-deb -x "$deb" "$work/root"
usr=$work/root/usr
nodetools=$usr/bin/nodetools

cd "$work"
"$make_demo_map" demo.tzk >/dev/null
"$nodetools" --version | grep -q "^nodetools $release (" || fail "--version says: $("$nodetools" --version)"
"$nodetools" check --quiet demo | grep -q '^demo.tzk: 1562 nodes' || fail "check failed"
"$nodetools" draw demo --size 256 -o demo.png || fail "draw exited with $?"
[ "$(head -c 8 demo.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "draw wrote no PNG"
"$nodetools" view demo -o demo.html || fail "view exited with $?"
grep -q 'WebAssembly' demo.html || fail "the page has no WebAssembly core"
"$usr/bin/Varkel" demo >varkel.txt || fail "Varkel exited with $?"
[ "$(head -1 varkel.txt)" = "Varkel Version 0.9.10 of \$Date\$" ] || fail "Varkel's banner: $(head -1 varkel.txt)"
[ -s demo.bmp ] || fail "Varkel wrote no image"
"$usr/bin/Tumbrin" demo >tumbrin.txt || fail "Tumbrin exited with $?"
grep -q '^1562 nodes loaded out of 4096.$' tumbrin.txt || fail "Tumbrin printed: $(head -3 tumbrin.txt)"

commands=$("$nodetools" --help | sed -n '/^Subcommands:/,$s/^  \([a-z-]*\) .*/\1/p')
[ -n "$commands" ] || fail "no command in nodetools --help"
for page in nodetools Varkel Tumbrin $(sed 's/^/nodetools-/' <<<"$commands"); do
  manual=$usr/share/man/man1/$page.1.gz
  [ -f "$manual" ] || fail "no manual page $page.1.gz"
  zcat "$manual" | grep -qF ".TH $(tr a-z A-Z <<<"$page") " || fail "$page.1.gz has no title"
done
zcat "$usr/share/man/man1/nodetools-check.1.gz" | grep -q 'fail\\-on' || fail "check's page lacks --fail-on"

complete() {  # the words the completion offers after the words given
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _nodetools; echo "${COMPREPLY[*]}"' \
    complete "$usr/share/bash-completion/completions/nodetools" nodetools "$@"
}
[ "$(complete ch)" = check ] || fail "nodetools ch<tab> gives: $(complete ch)"
[ "$(complete git-)" = git-setup ] || fail "nodetools git-<tab> gives: $(complete git-)"
[ "$(complete check --fail-)" = --fail-on ] || fail "nodetools check --fail-<tab> gives: $(complete check --fail-)"
[ "$(complete draw demo --lab)" = --labels ] || fail "nodetools draw demo --lab<tab> gives: $(complete draw demo --lab)"

for doc in README.md docs/check.md docs/varkel-tumbrin.md; do
  [ -f "$usr/share/doc/nodetools/$doc" ] || fail "no $doc in the docs"
done
echo "package_test: $(basename "$deb") holds working programs, their manual pages, the completion and the docs"
