#!/usr/bin/env bash
# docs/build_help_file, the build's rule for the product's help files: they
# build, and any warning fails the rule and writes no help file.
#   build_help_file_test.sh SOURCE_DIR QUILLMARK
set -uo pipefail
source_dir=$1
quillmark=$2
rule=$source_dir/docs/build_help_file
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
status=0
fail() { echo "FAIL: $*"; status=1; }

# A fresh copy of the help sources in $work/NAME.
sources() {
  mkdir -p "$work/$1" && cp "$source_dir"/docs/*.src "$source_dir"/docs/*.h "$source_dir"/docs/*.bmp "$work/$1"/
}

# The real help compiler: the sources as they are build, a jump to nowhere
# (warning 4113) fails the build and writes no help file.
sources clean
(cd "$work/clean" && "$rule" "$quillmark" qlkshell "$work/out/qlkshell.hlp" >/dev/null 2>&1) ||
  fail "the help sources do not build"
[[ $(head -c4 "$work/out/qlkshell.hlp" 2>/dev/null | od -An -tx1 | tr -d ' ') == 3f5f0300 ]] ||
  fail "no help file written"
sources broken
printf '.LINK nowhere " Nowhere "\n' >>"$work/broken/qlkshell.src"
(cd "$work/broken" && "$rule" "$quillmark" qlkshell "$work/out/broken.hlp" >"$work/broken.log" 2>&1) &&
  fail "a warning did not fail the build"
grep -q "warning 4113" "$work/broken.log" || fail "the warning is not shown: $(cat "$work/broken.log")"
[[ -e $work/out/broken.hlp ]] && fail "a help file was written after a warning"

exit $status
