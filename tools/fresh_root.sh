#!/usr/bin/env bash
# Runs the README's two commands as a newcomer would, in a fresh Debian 12
# root that holds only the minimal base system (debootstrap minbase) and a
# clone of this checkout's HEAD: a package missing from tools/packages.txt
# fails here, not on a user's machine. tools/demo.sh runs twice (the second
# run must install nothing), then tools/run_tests.sh; then the Debian
# package is made there and installed with apt-get into a second fresh root,
# which has no build package, and its programs are run. Each step's time is
# printed. Run as root (chroot, mounts); the roots lie in FOLDER, outside the
# source tree so that nothing that walks the tree finds them; they are
# removed when every step passed, and the logs of the steps stay there.
# Usage: tools/fresh_root.sh [FOLDER]   (default: /tmp/nodetools-fresh-root)
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$(realpath -m "${1:-${TMPDIR:-/tmp}/nodetools-fresh-root}")
build_root=$folder/root
plain_root=$folder/plain
mirror=http://deb.debian.org/debian
[ "$(id -u)" = 0 ] || { echo "tools/fresh_root.sh: run as root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { apt-get update -qq && apt-get install -y -qq debootstrap >/dev/null; }

unmount() {
  for root in "$build_root" "$plain_root"; do
    for mount in dev sys proc; do
      mountpoint -q "$root/$mount" && umount -R "$root/$mount"
    done
  done
  return 0
}
trap unmount EXIT
unmount
for root in "$build_root" "$plain_root"; do
  for mount in dev sys proc; do
    if mountpoint -q "$root/$mount"; then
      echo "tools/fresh_root.sh: $root/$mount is still mounted; not removing $folder" >&2
      exit 1
    fi
  done
done
rm -rf --one-file-system "$folder"
mkdir -p "$folder"

timed() {  # STEP COMMAND...: runs it, prints the time it took
  local step=$1 start=$SECONDS
  shift
  "$@" >"$folder/$step.log" 2>&1 || { tail -40 "$folder/$step.log" >&2; echo "fresh root: $step failed" >&2; exit 1; }
  echo "fresh root: $step: $((SECONDS - start)) s"
}

make_root() {  # ROOT: the base system, Debian's sources, the machine's network set-up
  debootstrap --variant=minbase bookworm "$1" "$mirror"
  cat >"$1/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES
  cp /etc/resolv.conf "$1/etc/resolv.conf"
  cp /etc/ssl/certs/ca-certificates.crt "$1/etc/host-certificates.crt" 2>/dev/null || : >"$1/etc/host-certificates.crt"
  mount -t proc proc "$1/proc"
  mount -t sysfs sysfs "$1/sys"
  mount --rbind /dev "$1/dev"
  mount --make-rslave "$1/dev"
}

# In a root: a clean environment, but the machine's trusted certificates
# (a proxy's among them) for npm, and a job limit the caller set for nproc.
in_root() {
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive NODE_EXTRA_CA_CERTS=/etc/host-certificates.crt \
    ${OMP_NUM_THREADS:+OMP_NUM_THREADS=$OMP_NUM_THREADS} "$@"
}

timed debootstrap make_root "$build_root"
git clone -q "$PWD" "$build_root/src"
timed demo in_root "$build_root" bash -c 'cd /src && tools/demo.sh'
timed demo-again in_root "$build_root" bash -c 'cd /src && tools/demo.sh'
if grep -q 'installing' "$folder/demo-again.log"; then
  echo "fresh root: the second tools/demo.sh installed packages again" >&2
  exit 1
fi
timed run_tests in_root "$build_root" bash -c 'cd /src && tools/run_tests.sh'
grep -h 'tests passed' "$folder/run_tests.log"
again=$(in_root "$build_root" bash -c 'cd /src && source tools/packages.sh && need_packages tools/run_tests.sh build test' 2>&1)
[ -z "$again" ] || { echo "fresh root: a second tools/run_tests.sh would install again: $again" >&2; exit 1; }

timed package in_root "$build_root" bash -c 'cd /src && cmake --build build --target package'
timed debootstrap-plain make_root "$plain_root"
cp "$build_root"/src/build/nodetools_*_amd64.deb "$build_root/src/build/demo/demo.tzk" "$plain_root/tmp/"
timed install-package in_root "$plain_root" bash -c 'apt-get update -qq && apt-get install -y -qq /tmp/nodetools_*_amd64.deb'
timed run-package in_root "$plain_root" bash -c 'cd /tmp && set -e
  nodetools --version
  nodetools check --quiet demo
  nodetools draw demo -o demo.png && test -s demo.png
  nodetools view demo -o demo.html && grep -q WebAssembly demo.html
  Varkel demo && test -s demo.bmp
  Tumbrin demo
  test -s /usr/share/man/man1/nodetools-check.1.gz'

# The roots take gigabytes: gone once everything passed (the logs stay).
unmount
rm -rf --one-file-system "$build_root" "$plain_root"
