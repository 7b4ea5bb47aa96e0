#!/usr/bin/env bash
# The bash completion for quillmark and hcp (hcp.bash beside quillmark's),
# run in bash through the function that `complete` names, as the shell runs
# it on Tab: commands, options, metascripts, base names, project files and
# help files.
#   completion_test.sh COMPLETION_FILE QUILLMARK_DIR
set -uo pipefail  # not -e: compgen fails when nothing matches
export LC_ALL=C   # the order of sort
source "$1"
source "$(dirname "$1")/hcp.bash"
PATH=$(cd "$2" && pwd):$PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch guide.src Notes.SRC other.txt GUIDE.HPJ old.Hpj GUIDE.HLP help.hlp guide.rtf
mkdir docs bin
printf '#!/bin/sh\n' > bin/qlk-test-editor
chmod +x bin/qlk-test-editor
PATH=$work/bin:$PATH
status=0

# expect "WORDS..." "EXPECTED": completes the last word of WORDS with the
# function registered for the first.
expect() {
  local -a words
  read -r -a words <<<"$1"
  [[ "$1" == *" " ]] && words+=("")
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMPREPLY=()
  local function
  function=$(complete -p "${words[0]}" 2>/dev/null | awk '{ print $3 }')
  [[ -n $function ]] && "$function"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  if [[ "$got" != "$2 " ]]; then
    echo "'$1': expected '$2', got '$got'"; status=1
  fi
}

[[ $(complete -p quillmark) == "complete -F _quillmark quillmark" ]] || {
  echo "quillmark has no completion"; status=1; }
[[ $(complete -p hcp) == "complete -F _hcp hcp" ]] || {
  echo "hcp has no completion"; status=1; }
expect "quillmark co" "compile configure"
expect "quillmark " "--help --version build compile configure dump hc"
expect "quillmark b" "build"
expect "quillmark comp" "compile"
expect "quillmark --v" "--version"
expect "quillmark compile " "Notes.SRC bin docs guide.src"
expect "quillmark compile g" "guide.src"
expect "quillmark compile --w" "--werror"
expect "quillmark compile -" "--help --werror -h"
expect "quillmark configure " "Notes guide"
expect "quillmark configure --e" "--editor"
expect "quillmark configure guide --editor qlk-test-ed" "qlk-test-editor"
expect "quillmark build " "Notes.SRC bin docs guide.src"
expect "quillmark build N" "Notes.SRC"
expect "quillmark build -" "--help --werror -h"
expect "quillmark build --werror g" "guide.src"
expect "quillmark hc " "GUIDE.HPJ bin docs old.Hpj"
expect "quillmark hc o" "old.Hpj"
expect "quillmark hc -" "--help -h"
expect "quillmark dump " "GUIDE.HLP bin docs help.hlp"
expect "quillmark dump h" "help.hlp"
expect "hcp " "GUIDE.HPJ bin docs old.Hpj"
expect "hcp G" "GUIDE.HPJ"
expect "hcp -" "--help --version -h"
expect "hcp --v" "--version"
exit $status
