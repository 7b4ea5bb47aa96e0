#!/usr/bin/env bash
# cmake --install into a fresh prefix: the programs, the help files, the
# manual pages (which man finds there), the completion, the desktop entry,
# its metadata and the icons land where the desktop and the tools look.
#   install_test.sh BUILD_DIR DESKTOP (ON or OFF)
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
status=0
wanted=(bin/quillmark share/man/man1/quillmark.1 share/man/man1/hcp.1
        share/bash-completion/completions/quillmark share/bash-completion/completions/hcp
        share/quillmark/quilmk31.hlp share/quillmark/qlkshell.hlp)
if [[ $2 == ON ]]; then
  wanted+=(bin/qlkshell share/man/man1/qlkshell.1 share/applications/qlkshell.desktop
           share/metainfo/org.quillmark.qlkshell.metainfo.xml)
  for size in 32 48 64 128 256; do wanted+=("share/icons/hicolor/${size}x$size/apps/qlkshell.png"); done
fi
for file in "${wanted[@]}"; do
  [[ -f "$prefix/$file" ]] || { echo "not installed: $file"; status=1; }
done
# The help files, beside bin/ where the shell window looks for them, are the
# build's.
for file in quilmk31.hlp qlkshell.hlp; do
  cmp -s "$1/share/quillmark/$file" "$prefix/share/quillmark/$file" ||
    { echo "the installed $file is not the built one"; status=1; }
done
"$prefix/bin/quillmark" --help >/dev/null || { echo "the installed quillmark does not run"; status=1; }
# man finds the pages beside the programs on PATH, as after an install
# into /usr/local.
[[ $(PATH=$prefix/bin:$PATH man -w quillmark 2>/dev/null) == "$prefix/share/man/man1/quillmark.1" ]] ||
  { echo "man quillmark does not find the installed page"; status=1; }
# bash-completion loads the completion on demand from the data folders.
loader=/usr/share/bash-completion/bash_completion
if [[ -f $loader ]]; then
  for command in quillmark hcp; do
    loaded=$(XDG_DATA_DIRS=$prefix/share PATH=$prefix/bin:$PATH bash -c \
      "source $loader; __load_completion $command; complete -p $command" 2>/dev/null)
    [[ $loaded == "complete -F _$command $command" ]] ||
      { echo "bash-completion does not load the installed completion of $command"; status=1; }
  done
fi
if [[ $2 == ON ]] && command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.quillmark.qlkshell.metainfo.xml" >/dev/null ||
    { echo "the AppStream metadata does not validate"; status=1; }
fi
exit $status
