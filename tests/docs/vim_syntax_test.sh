#!/usr/bin/env bash
# The Vim files: the examples load without an error and are detected as
# metascripts, their lines get the groups they should, and a .src file
# that is not a metascript is left alone.
#   vim_syntax_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# Prints, for FILE, the filetype line and the groups of each line.
groups() {
  vim -u NONE -i NONE -N -es --cmd "let g:qlk_runtime='$source_dir/docs/editors/vim'" \
    --cmd "let g:qlk_file='$1'" --cmd "let g:qlk_out='$work/out'" \
    -S "$source_dir/tests/docs/vim_check.vim" </dev/null >/dev/null 2>&1 || {
    echo "$1: vim failed: $(cat "$work/out" 2>/dev/null | grep '^error' || true)"; status=1; }
  cat "$work/out"
}

# expect FILE LINE FIRST SECOND QUOTE: the groups of line LINE.
expect() {
  local got
  got=$(grep "^$2 " "$work/groups.$(basename "$1")" || true)
  if [[ "$got" != "$2 $3 $4 $5" ]]; then
    echo "$(basename "$1") line $2: expected '$3 $4 $5', got '${got#* }'"; status=1
  fi
}

for example in guide.src reference.src; do
  groups "$source_dir/examples/$example" >"$work/groups.$example"
  if ! grep -qx 'filetype quillmark' "$work/groups.$example"; then
    echo "$example: not detected as a metascript"; status=1
  fi
done

printf '%s\n' '; first a comment' '' '.topic intro' '.TOPIC	tabbed' '.TOPC x' \
  '.LINK commands "Metascript commands"' '.INCLUDE part.src' '.HPJOPT COMPRESS=0' \
  '  ;note' 'Text {\b bold}' > "$work/cases.src"
groups "$work/cases.src" >"$work/groups.cases.src"
f=$work/cases.src
expect "$f" 1 quillmarkComment quillmarkComment -
expect "$f" 3 quillmarkCommand quillmarkArgument -
expect "$f" 4 quillmarkText - -
expect "$f" 5 quillmarkText quillmarkText -
expect "$f" 6 quillmarkHotspot quillmarkHotspotTarget quillmarkHotspotText
expect "$f" 7 quillmarkInclude quillmarkIncludeName -
expect "$f" 8 quillmarkProject quillmarkProjectLine -
expect "$f" 9 quillmarkComment - -
expect "$f" 10 quillmarkText quillmarkRtfBrace -

printf '%s\n' '#include <stdio.h>' 'int main(void) { return 0; }' > "$work/program.src"
groups "$work/program.src" >"$work/groups.program.src"
if grep -qx 'filetype quillmark' "$work/groups.program.src"; then
  echo "program.src: C source taken for a metascript"; status=1
fi
exit $status
