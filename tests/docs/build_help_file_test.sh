#!/usr/bin/env bash
# docs/build_help_file, the build's rule for the product's help files: any
# warning fails it, but for the pictures' 9001 warnings while the help
# compiler says it cannot store pictures; once it can, the plain --werror
# build is all that runs.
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
  fail "a warning other than the pictures' did not fail the build"
grep -q "warning 4113" "$work/broken.log" || fail "the warning is not shown: $(cat "$work/broken.log")"
[[ -e $work/out/broken.hlp ]] && fail "a help file was written after a warning"

# A stand-in help compiler that stores pictures: the probe builds cleanly, so
# the help file is built with --werror, and its warning fails the build.
sources stored
cat >"$work/stored-quillmark" <<'EOF'
#!/usr/bin/env bash
echo "$*" >>"$(dirname "$0")/stored-calls"
[[ $3 == probe ]] && exit 0
echo "QLKSHELL.SRC:5: warning 9001: picture 'shell.bmp' not yet supported: left out" >&2
exit 1
EOF
chmod +x "$work/stored-quillmark"
(cd "$work/stored" && "$rule" "$work/stored-quillmark" qlkshell "$work/out/stored.hlp" >/dev/null 2>&1) &&
  fail "a picture warning passed although the probe showed pictures are stored"
[[ $(tail -n1 "$work/stored-calls") == "build --werror qlkshell" ]] ||
  fail "the help file was not built with --werror: $(cat "$work/stored-calls")"
exit $status
