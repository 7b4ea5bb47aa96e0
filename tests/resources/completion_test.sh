#!/usr/bin/env bash
# The bash completion for quillmark, run in bash through its function as
# the shell runs it on Tab: commands, options, metascripts, base names.
#   completion_test.sh COMPLETION_FILE QUILLMARK_DIR
set -uo pipefail  # not -e: compgen fails when nothing matches
source "$1"
PATH=$(cd "$2" && pwd):$PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch guide.src Notes.SRC other.txt
mkdir docs bin
printf '#!/bin/sh\n' > bin/qlk-test-editor
chmod +x bin/qlk-test-editor
PATH=$work/bin:$PATH
status=0

# expect "WORDS..." "EXPECTED": completes the last word of WORDS.
expect() {
  local -a words
  read -r -a words <<<"$1"
  [[ "$1" == *" " ]] && words+=("")
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMPREPLY=()
  _quillmark
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  if [[ "$got" != "$2 " ]]; then
    echo "'$1': expected '$2', got '$got'"; status=1
  fi
}

[[ $(complete -p quillmark) == "complete -F _quillmark quillmark" ]] || {
  echo "quillmark has no completion"; status=1; }
expect "quillmark co" "compile configure"
expect "quillmark comp" "compile"
expect "quillmark --v" "--version"
expect "quillmark compile " "Notes.SRC bin docs guide.src"
expect "quillmark compile g" "guide.src"
expect "quillmark compile --w" "--werror"
expect "quillmark compile -" "--help --werror -h"
expect "quillmark configure " "Notes guide"
expect "quillmark configure --e" "--editor"
expect "quillmark configure guide --editor qlk-test-ed" "qlk-test-editor"
exit $status
