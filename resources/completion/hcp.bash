# Bash completion for hcp, the help compiler: its options, read from its own
# --help as quillmark's completion reads them, and project files (*.hpj in
# any case) and folders.

_hcp() {
  local cur=${COMP_WORDS[COMP_CWORD]} IFS=$'\n'
  if [[ $cur == -* ]]; then
    local options
    options=$("${COMP_WORDS[0]}" --help 2>/dev/null |
      awk '/^Options:/ { listed = 1; next } listed && /^  -/ { n = split($1, names, ","); for (i = 1; i <= n; i++) print names[i] }')
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.[hH][pP][jJ]' -- "$cur"))
}

complete -F _hcp hcp
