#!/usr/bin/env bash
# Writes into a staged /usr tree the manual pages of nodetools, of each of
# its commands (nodetools-CMD, in the order `nodetools --help` lists them),
# of Varkel and Tumbrin; the bash completion of nodetools, its commands and
# their options; and the docs. Everything comes from the staged programs'
# help, so nothing here can fall behind them.
# Usage: package_pages.sh PREFIX RELEASE SOURCE_DIR
set -euo pipefail
prefix=$1 release=$2 source=$3
command -v help2man >/dev/null || { echo "the package's manual pages need help2man: apt-get install help2man" >&2; exit 1; }
nodetools=$prefix/bin/nodetools
man=$prefix/share/man/man1
completions=$prefix/share/bash-completion/completions
doc=$prefix/share/doc/nodetools
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$man" "$completions" "$doc"

# The commands and their summaries, as `nodetools --help` lists them.
"$nodetools" --help | sed -n '/^Subcommands:/,$p' | sed -n 's/^  \([a-z-]*\)  *\(.*\)/\1\t\2/p' >"$work/commands"

page() {  # NAME SUMMARY PROGRAM [SEE_ALSO]: NAME.1.gz from PROGRAM --help
  printf '[SEE ALSO]\n%s\n' "${4:-the docs in /usr/share/doc/nodetools}" >"$work/$1.see-also"
  help2man --no-info --no-discard-stderr --version-string="$release" --source="nodetools $release" \
    --name="$2" --include="$work/$1.see-also" --output="$work/$1.1" "$3"
  gzip -9n <"$work/$1.1" >"$man/$1.1.gz"
}

wrapper() {  # NAME COMMAND...: a program NAME whose --help is COMMAND's
  local name=$1
  shift
  printf '#!/bin/sh\nexec %s "$@"\n' "$*" >"$work/$name"
  chmod +x "$work/$name"
}

wrapper nodetools "$nodetools"
command_pages=$(cut -f1 "$work/commands" | sed 's/.*/.BR nodetools-&(1),/')
page nodetools "$("$nodetools" --help | head -1 | sed 's/^nodetools: //')" "$work/nodetools" \
  "$command_pages"$'\n'"the docs in /usr/share/doc/nodetools"
while IFS=$'\t' read -r command summary; do
  wrapper "nodetools-$command" "$nodetools" "$command"
  page "nodetools-$command" "$summary" "$work/nodetools-$command" \
    $'.BR nodetools (1),\nthe docs in /usr/share/doc/nodetools'
done <"$work/commands"

# Varkel and Tumbrin print their usage when started without a map.
for program in Varkel Tumbrin; do
  case $program in
    Varkel) summary="draw a node file's top view as <mapname>.bmp" ;;
    Tumbrin) summary="print the analysis of a node file" ;;
  esac
  usage=$(cd "$work" && "$prefix/bin/$program" 2>&1 >/dev/null | sed "s|$prefix/bin/||" || true)
  printf '#!/bin/sh\ncat <<"END"\n%s\n\nSee /usr/share/doc/nodetools/varkel-tumbrin.md.\nEND\n' "$usage" >"$work/$program"
  chmod +x "$work/$program"
  page "$program" "$summary" "$work/$program"
done

# The completion: the commands, then each command's options.
{
  echo "# bash completion of nodetools, written from its help when the package was built"
  echo "_nodetools() {"
  echo '  local cur=${COMP_WORDS[COMP_CWORD]} command="" i'
  echo '  for ((i = 1; i < COMP_CWORD; i++)); do'
  echo '    case ${COMP_WORDS[i]} in -*) ;; *) command=${COMP_WORDS[i]}; break ;; esac'
  echo '  done'
  echo '  local words'
  echo '  case $command in'
  echo "    \"\") words=\"$(cut -f1 "$work/commands" | tr '\n' ' ')--help --version\" ;;"
  while IFS=$'\t' read -r command summary; do
    options=$("$nodetools" "$command" --help | grep -oE '^  (-[A-Za-z0-9],)?--[A-Za-z0-9-]+' | sed 's/^ *//; s/,/ /' | tr '\n' ' ')
    echo "    $command) words=\"${options% }\" ;;"
  done <"$work/commands"
  echo '    *) return ;;'
  echo '  esac'
  echo '  if [ -z "$command" ] || [[ $cur == -* ]]; then'
  echo '    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")'
  echo '  fi'
  echo '}'
  echo 'complete -o default -F _nodetools nodetools'
} >"$completions/nodetools"

cp "$source/README.md" "$doc/"
mkdir -p "$doc/docs"
cp "$source"/docs/*.md "$source"/docs/*.png "$doc/docs/"
