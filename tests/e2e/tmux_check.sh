#!/bin/sh
# The terminal backend's checks as a person sees them, through a real tmux server: keys typed with
# send-keys, the screen read with capture-pane (-e for colours), and the terminal's modes (stty)
# before and after acdir-termcheck ends normally or by SIGTERM or SIGHUP.
#
# Usage: tmux_check.sh PATH-TO-acdir-termcheck
# Exits 0 when every check passes, 1 on a failure, 77 (skipped) when tmux is not installed.
# Runs its own tmux server on a private socket and removes it at the end.
set -u

termcheck=${1:?usage: tmux_check.sh PATH-TO-acdir-termcheck}
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIPPED: tmux is not installed, so the tmux checks cannot run"
  exit 77
fi

export LANG=C.UTF-8
unset LC_ALL LC_CTYPE TMUX
work=$(mktemp -d)
socket="acdir-e2e-$$"
failures=0

t() { tmux -u -L "$socket" -f /dev/null "$@"; }
cleanup() {
  t kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Row N of a session's pane, trailing blanks dropped.
row() { t capture-pane -p -t "$1" | sed -n "${2}p" | sed 's/ *$//'; }

# Waits up to 5 s for row N of the pane to read TEXT.
wait_row() {
  i=0
  while [ $i -lt 100 ]; do
    [ "$(row "$1" "$2")" = "$3" ] && return 0
    sleep 0.05
    i=$((i + 1))
  done
  return 1
}

# Waits up to 5 s for a file to exist and be non-empty.
wait_file() {
  i=0
  while [ $i -lt 100 ]; do
    [ -s "$1" ] && return 0
    sleep 0.05
    i=$((i + 1))
  done
  return 1
}

# Starts termcheck in a new session NAME; its shell records the modes before and after, and the
# exit status, then stays so the last screen can be read.
start() {
  name=$1
  mkdir -p "$work/$name"
  t new-session -d -s "$name" -x 80 -y 25 -e LANG=C.UTF-8 \
    "sh -c 'stty -g > $work/$name/before; $termcheck --pid-file $work/$name/pid; \
echo \$? > $work/$name/rc; stty -g > $work/$name/after; exec sleep 60'"
  if ! wait_row "$name" 20 "termcheck ready"; then
    fail "$name: termcheck did not draw its screen"
    t capture-pane -p -t "$name"
    return 1
  fi
  wait_file "$work/$name/pid"
}

# Waits for termcheck's end and checks its status and the terminal's modes.
check_end() {
  name=$1
  expected_rc=$2
  if ! wait_file "$work/$name/after"; then
    fail "$name: termcheck did not end"
    return
  fi
  rc=$(cat "$work/$name/rc")
  [ "$rc" = "$expected_rc" ] || fail "$name: exit status $rc, expected $expected_rc"
  cmp -s "$work/$name/before" "$work/$name/after" ||
    fail "$name: terminal modes not restored: $(cat "$work/$name/after")"
  [ "$(t display-message -p -t "$name" '#{cursor_flag}')" = 1 ] || fail "$name: cursor hidden"
  # The last screen stays (a shell's "Terminated" below it may scroll it up by a row).
  t capture-pane -p -t "$name" | grep -q "^termcheck ready" ||
    { fail "$name: the last screen did not stay"; t capture-pane -p -t "$name"; }
}

t start-server \; set -sg escape-time 10 \; set -g default-terminal tmux-256color \; \
  set -g exit-empty off

# --- Keys, glyphs and colours, then a normal end ---
if start keys; then
  n=0
  for pair in "F1=201" "F10=0 68" "C-Left=0 115" "C-Right=0 116" "C-End=0 117" "Home=0 71" \
    "End=0 79" "PPage=0 73" "NPage=0 81" "IC=0 82" "DC=0 83" "Escape=27" "C-c=3" \
    "BSpace=8" "Tab=9" "Enter=13" "Up=0 72" "F9=209"; do
    key=${pair%%=*}
    codes=${pair#*=}
    n=$((n + 1))
    t send-keys -t keys "$key"
    wait_row keys 24 "KEY $n $codes" || fail "key $key: row 24 shows '$(row keys 24)', expected 'KEY $n $codes'"
  done

  screen=$(t capture-pane -p -t keys)
  line1=$(echo "$screen" | sed -n 1p)
  line7=$(echo "$screen" | sed -n 7p)
  case "$line1" in *"☺☻♥♦♣♠"*"↑↓→←"*) ;; *) fail "glyphs 1-31: '$line1'" ;; esac
  case "$line7" in *"╔"*"█"*) ;; *) fail "glyphs 192-223: '$line7'" ;; esac
  # PC colour 1 is blue: ANSI colour 4 (SGR 34), and background 1 is SGR 44.
  colours=$(t capture-pane -p -e -t keys)
  esc=$(printf '\033')
  echo "$colours" | sed -n 10p | grep -q "${esc}\[[0-9;]*34m 1 " ||
    fail "PC colour 1 is not shown blue: $(echo "$colours" | sed -n 10p | od -c | head -3)"
  echo "$colours" | sed -n 11p | grep -q "${esc}\[[0-9;]*44m" ||
    fail "PC background 1 is not shown blue"

  t send-keys -t keys q
  check_end keys 0
fi

# --- Ends by signal ---
for sig in TERM HUP; do
  name=sig$sig
  if start "$name"; then
    kill -s "$sig" "$(cat "$work/$name/pid")"
    case $sig in TERM) code=143 ;; HUP) code=129 ;; esac
    check_end "$name" "$code"
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures tmux check(s) failed"
  exit 1
fi
echo "all tmux checks passed"
