# bash completion for the aircraft directory's tools: acdir-check, acdir-export, acdir-import and
# acdir-print. The same file is installed under each tool's name, so bash-completion loads it
# when any of them is completed first; it needs nothing of bash-completion itself.
#
# Options complete after "-", option values after the option (--opt VALUE and --opt=VALUE):
# files for --input and --output, the sizes for --paper, the separators for --delimiter, the
# encodings for --encoding, the choices for --duplicates, the spooler's printers for --printer. Other words are the operands: the data directory (a
# directory), then acdir-import's CSV file; acdir-print's operand is its input file.

# The long options of TOOL.
_acdir_tools_options() {
  case $1 in
  acdir-check)
    echo '--repair --plausible --quiet --wait --no-lock --hold-lock --lock-test --help --version'
    ;;
  acdir-export) echo '--output --encoding --quiet --wait --help --version' ;;
  acdir-import)
    echo '--input --delimiter --encoding --dry-run --replace --duplicates --truncate --verbatim' \
      '--strict --quiet --install --wait --no-lock --help --version'
    ;;
  acdir-print) echo '--text --pdf --lp --output --paper --printer --help --version' ;;
  esac
}

# The long form of TOOL's option OPTION when it takes a value; nothing otherwise.
_acdir_tools_valued() {
  case $1:$2 in
  acdir-export:-o | acdir-print:-o | *:--output) echo --output ;;
  acdir-import:-i | *:--input) echo --input ;;
  acdir-import:-d | *:--delimiter) echo --delimiter ;;
  acdir-print:-d | *:--printer) echo --printer ;;
  *:--paper) echo --paper ;;
  *:--wait) echo --wait ;;
  *:--hold-lock) echo --hold-lock ;;
  *:--encoding) echo --encoding ;;
  *:--duplicates) echo --duplicates ;;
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
  case $(_acdir_tools_valued "$tool" "$prev") in
  --input | --output)
    _acdir_tools_files -f "$cur"
    return
    ;;
  --paper)
    # shellcheck disable=SC2207 # fixed words
    COMPREPLY=($(compgen -W 'letter a4' -- "$cur"))
    return
    ;;
  --delimiter)
    # Quoted as they go onto the command line, where a bare ; would end the command.
    local separator
    for separator in "," "';'" "'|'" tab; do
      [[ $separator == "$cur"* ]] && COMPREPLY+=("$separator")
    done
    return
    ;;
  --wait | --hold-lock) return ;; # a number of seconds
  --encoding)
    # shellcheck disable=SC2207 # fixed words
    COMPREPLY=($(compgen -W 'utf-8 windows-1252 latin-1 cp437' -- "$cur"))
    return
    ;;
  --duplicates)
    # shellcheck disable=SC2207 # fixed words
    COMPREPLY=($(compgen -W 'skip add update' -- "$cur"))
    return
    ;;
  --printer)
    local printers
    printers=$(lpstat -e 2>/dev/null)
    # shellcheck disable=SC2207 # printer names hold no blanks
    COMPREPLY=($(compgen -W "$printers" -- "$cur"))
    return
    ;;
  esac
  if [[ $cur == -?* ]]; then
    # shellcheck disable=SC2207 # option names hold no blanks
    COMPREPLY=($(compgen -W "$(_acdir_tools_options "$tool")" -- "$cur"))
    return
  fi
  # Which operand this is: the words before it that are neither options nor their values.
  local operands=0 i word options_done=
  for ((i = 1; i < COMP_CWORD; ++i)); do
    word=${COMP_WORDS[i]}
    if [[ -n $options_done || $word == - || $word != -* ]]; then
      [[ $word == = || ${COMP_WORDS[i - 1]} == = ]] && continue
      [[ -z $options_done && -n $(_acdir_tools_valued "$tool" "${COMP_WORDS[i - 1]}") ]] \
        && continue
      ((++operands))
    elif [[ $word == -- ]]; then
      options_done=1
    fi
  done
  if [[ $tool == acdir-print ]] || { [[ $tool == acdir-import ]] && ((operands > 0)); }; then
    _acdir_tools_files -f "$cur"
  else
    _acdir_tools_files -d "$cur"
  fi
}

complete -F _acdir_tools acdir-check acdir-export acdir-import acdir-print
