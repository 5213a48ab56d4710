#!/usr/bin/env bash
# Installs the npm packages of the browser tests (puppeteer-core, pinned by
# package-lock.json) into DEST/node_modules with `npm ci`, unless the same
# lock file was installed there already.
# Usage: install_modules.sh SOURCE-DIR DEST-DIR [npm]
set -euo pipefail
source=$1
dest=$2
npm=${3:-npm}
if [ -f "$dest/package-lock.json" ] && [ -d "$dest/node_modules/puppeteer-core" ] &&
   cmp -s "$source/package-lock.json" "$dest/package-lock.json"; then
  echo "npm packages of the browser tests already installed in $dest"
  exit 0
fi
if ! command -v "$npm" >/dev/null; then
  echo "npm not found: install it (apt-get install npm) to run the browser tests" >&2
  exit 1
fi
mkdir -p "$dest"
rm -rf "$dest/node_modules" "$dest/package-lock.json"
cp "$source/package.json" "$dest/package.json"
cp "$source/package-lock.json" "$dest/package-lock.json.new"
mv "$dest/package-lock.json.new" "$dest/package-lock.json"
cd "$dest"
# npm keeps its download cache under $HOME; without one, beside the packages.
[ -n "${HOME:-}" ] || export npm_config_cache="$dest/.npm-cache"
"$npm" ci --no-audit --no-fund --loglevel=error
