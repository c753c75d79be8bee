# bash completion for the aircraft directory's tools: acdir-check, acdir-export, acdir-import and
# acdir-print. The same file is installed under each tool's name, so bash-completion loads it
# when any of them is completed first; it needs nothing of bash-completion itself.
#
# Options complete after "-", option values after the option (--opt VALUE and --opt=VALUE):
# files for --input and --output, the sizes for --paper, the spooler's printers for --printer;
# other words complete as the data directory (a directory) or, for acdir-print, the input file.

_acdir_tools_options() {
  case $1 in
  acdir-check) echo '--repair --plausible --help --version' ;;
  acdir-export) echo '--output --help --version' ;;
  acdir-import)
    echo '--input --delimiter --dry-run --verbatim --truncate --replace --help --version'
    ;;
  acdir-print) echo '--text --pdf --lp --output --paper --printer --help --version' ;;
  esac
}

# Sets COMPREPLY to the files (or, with -d, the directories) that begin with $2.
_acdir_tools_files() {
  compopt -o filenames 2>/dev/null
  local IFS=$'\n'
  # shellcheck disable=SC2207 # one name a line
  COMPREPLY=($(compgen "$1" -- "$2"))
}

_acdir_tools() {
  local tool=${1##*/}
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # "--output=FI" arrives as "--output" "=" "FI" (= breaks words), or "--output" "=" at first.
  if [[ $cur == = ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  COMPREPLY=()
  case $prev in
  --input | --output | -o)
    _acdir_tools_files -f "$cur"
    return
    ;;
  --paper)
    # shellcheck disable=SC2207 # fixed words
    COMPREPLY=($(compgen -W 'letter a4' -- "$cur"))
    return
    ;;
  --delimiter)
    # shellcheck disable=SC2207 # fixed words
    COMPREPLY=($(compgen -W "',' ';' tab" -- "$cur"))
    return
    ;;
  --printer | -d)
    local printers
    printers=$(lpstat -e 2>/dev/null)
    # shellcheck disable=SC2207 # printer names hold no blanks
    COMPREPLY=($(compgen -W "$printers" -- "$cur"))
    return
    ;;
  esac
  if [[ $cur == -* ]]; then
    # shellcheck disable=SC2207 # option names hold no blanks
    COMPREPLY=($(compgen -W "$(_acdir_tools_options "$tool")" -- "$cur"))
    return
  fi
  if [[ $tool == acdir-print ]]; then
    _acdir_tools_files -f "$cur"
  else
    _acdir_tools_files -d "$cur"
  fi
}

complete -F _acdir_tools acdir-check acdir-export acdir-import acdir-print
