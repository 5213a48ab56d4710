# Sourced by tools/demo.sh, tools/run_tests.sh and .ci/run: installs the
# packages of tools/packages.txt that the named groups need and the machine
# lacks. As root it runs apt-get, as a user with sudo sudo apt-get; anyone
# else gets the apt-get line to run, and the script stops with status 1.
# Usage: need_packages SCRIPT GROUP...

# The packages of the groups named, in the order of the list.
packages_of_groups() {
  local list
  list="$(dirname "${BASH_SOURCE[0]}")/packages.txt"
  awk -v groups=" $* " '!/^#/ && NF >= 2 && index(groups, " " $2 " ") { print $1 }' "$list"
}

# Installed packages and the names they provide, one a line.
installed_names() {
  dpkg-query -W -f='${db:Status-Abbrev}|${Package}|${Provides}\n' |
    awk -F'|' '$1 ~ /^ii/ { print $2; n = split($3, p, ", *"); for (i = 1; i <= n; i++) { sub(/ .*/, "", p[i]); if (p[i] != "") print p[i] } }'
}

need_packages() {
  local script=$1
  shift
  if ! command -v dpkg-query >/dev/null; then
    echo "$script: not a Debian system; make sure the packages of tools/packages.txt (or their equivalents) are there" >&2
    return 0
  fi
  local installed missing=()
  installed=$(installed_names | sort -u)
  for package in $(packages_of_groups "$@"); do
    grep -qxF "$package" <<<"$installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" != 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "$script: these Debian packages are missing; install them as root, then run $script again:" >&2
      echo "  apt-get install ${missing[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "$script: installing ${missing[*]}" >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}
