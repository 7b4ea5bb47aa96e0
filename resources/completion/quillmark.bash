# Bash completion for quillmark: its commands, their options, metascripts
# (*.src) for compile and build, their base names for configure, project
# files (*.hpj) for hc and help files (*.hlp) for dump. The commands and
# options are read from quillmark's own --help, so new ones complete too.

_quillmark_commands() {
  "$1" --help 2>/dev/null | awk '/^Subcommands:/ { listed = 1; next } listed && NF { print $1 }'
}

_quillmark_options() {
  "$1" "$2" --help 2>/dev/null |
    awk '/^Options:/ { listed = 1; next } listed && /^  -/ { n = split($1, names, ","); for (i = 1; i <= n; i++) print names[i] }'
}

# Folders and the files whose extension is $2 (upper case: .SRC, .HPJ,
# .HLP), in any case, for a name being typed.
_quillmark_files() {
  local IFS=$'\n' pattern="" i c
  for ((i = 0; i < ${#2}; i++)); do
    c=${2:i:1}
    pattern+="[${c,}$c]"
  done
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -d -- "$1") $(compgen -f -X "!*.$pattern" -- "$1"))
}

_quillmark() {
  local cur prev program=${COMP_WORDS[0]} command="" i
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} != -* ]]; then
      command=${COMP_WORDS[i]}
      break
    fi
  done

  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$(_quillmark_commands "$program") --help --version" -- "$cur"))
    return
  fi
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$(_quillmark_options "$program" "$command")" -- "$cur"))
    return
  fi
  case $command in
    compile | build)
      _quillmark_files "$cur" SRC
      ;;
    hc)
      _quillmark_files "$cur" HPJ
      ;;
    dump)
      _quillmark_files "$cur" HLP
      ;;
    configure)
      if [[ $prev == --editor ]]; then
        COMPREPLY=($(compgen -c -- "$cur"))
      else
        # The base names of the metascripts here: configure takes no extension.
        local IFS=$'\n' name
        COMPREPLY=()
        for name in $(compgen -f -X '!*.[sS][rR][cC]' -- "$cur"); do
          COMPREPLY+=("${name%.*}")
        done
      fi
      ;;
    *)
      COMPREPLY=($(compgen -f -- "$cur"))
      ;;
  esac
}

complete -F _quillmark quillmark
