#!/usr/bin/env bash
# tools/packages.txt and tools/packages.sh: every line names a package, a
# group and the reason; the suite's own GoogleMock is on it; packages that
# are there are not installed again; a user who can neither install nor
# sudo is shown the apt-get line, and the script stops with status 1.
# Usage: packages_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
fail() { echo "packages_test: $*" >&2; exit 1; }
list=$source_dir/tools/packages.txt

bad=$(awk '!/^#/ && NF > 0 && (NF < 3 || $2 !~ /^(build|test|ci)$/)' "$list")
[ -z "$bad" ] || fail "lines without a package, a group (build, test, ci) and a reason: $bad"
twice=$(awk '!/^#/ && NF > 0 { print $1 }' "$list" | sort | uniq -d)
[ -z "$twice" ] || fail "listed twice: $twice"
awk '$1 == "libgmock-dev" && $2 == "build"' "$list" | grep -q . || fail "libgmock-dev is not in the build group"

# A copy of the helper beside a list of our own: one package every Debian
# system has, one that is surely missing.
mkdir "$work/tools"
cp "$source_dir/tools/packages.sh" "$work/tools/"
cat >"$work/tools/packages.txt" <<'LIST'
# a test list
dpkg                 build  always there
nodetools-no-such-package  test   never there
LIST
output=$(bash -c 'source "$1/tools/packages.sh"; need_packages demo build; echo done' _ "$work" 2>&1)
[ "$output" = done ] || fail "a list whose packages are there made it say: $output"

# A PATH with the tools the helper uses and no sudo.
mkdir "$work/bin"
for tool in bash dpkg-query awk sort grep id dirname; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
as_plain_user() {  # COMMAND...: run as an unprivileged user with no sudo on PATH
  if [ "$(id -u)" = 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups env PATH="$work/bin" "$@"
  else
    env PATH="$work/bin" "$@"
  fi
}
status=0
output=$(as_plain_user bash -c 'source "$1/tools/packages.sh"; need_packages demo build test; echo built' _ "$work" 2>&1) || status=$?
[ "$status" = 1 ] || fail "a user without sudo got status $status: $output"
grep -qx '  apt-get install nodetools-no-such-package' <<<"$output" || fail "the apt-get line is not shown: $output"
! grep -q built <<<"$output" || fail "it went on after naming the missing packages"
echo "packages_test: the list is well formed; present packages are left alone; a user without sudo is told what to run"
