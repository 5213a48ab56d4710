#!/usr/bin/env bash
# Installs the npm packages of the SARIF validation (the SARIF multitool, ajv
# and ajv-formats, pinned by package-lock.json) into DEST/node_modules with
# `npm ci`, unless the same lock file was installed there already.
# Usage: install_modules.sh SOURCE-DIR DEST-DIR [npm]
set -euo pipefail
source=$1
dest=$2
npm=${3:-npm}
tool="$dest/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"
if [ -f "$dest/package-lock.json" ] && [ -f "$tool" ] && [ -d "$dest/node_modules/ajv" ] &&
   cmp -s "$source/package-lock.json" "$dest/package-lock.json"; then
  echo "npm packages of the SARIF validation already installed in $dest"
  exit 0
fi
if ! command -v "$npm" >/dev/null; then
  echo "npm not found: install it (apt-get install npm) to validate the SARIF log" >&2
  exit 1
fi
mkdir -p "$dest"
rm -rf "$dest/node_modules" "$dest/package-lock.json"
cp "$source/package.json" "$dest/package.json"
cp "$source/package-lock.json" "$dest/package-lock.json"
cd "$dest"
# npm keeps its download cache under $HOME; without one, beside the packages.
[ -n "${HOME:-}" ] || export npm_config_cache="$dest/.npm-cache"
"$npm" ci --no-audit --no-fund --loglevel=error
# The package's own install step only marks the program executable, and
# npm may be set to skip install steps: done here instead.
chmod u+x "$tool"
