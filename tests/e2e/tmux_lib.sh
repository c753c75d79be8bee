# Shared helpers of the tmux end-to-end scripts: a private tmux server in a scratch directory,
# screen capture and waits on whole patterns. Source it with the acdir path as $1 and SESSION set.
set -eu
export LC_ALL=C.UTF-8

ACDIR=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/acdir-$SESSION-XXXXXX")
SOCKET="$WORK/tmux.sock"
t() { tmux -S "$SOCKET" "$@"; }
cleanup() { t kill-server 2>/dev/null || true; rm -rf "$WORK"; }
trap cleanup EXIT INT TERM

screen() { t capture-pane -p -t "$SESSION"; }
keys() { t send-keys -t "$SESSION" "$@"; }
# text TEXT: types TEXT literally as a quick typist does, five keys at a time, so that the
# program's keyboard buffer of 15 keys never fills (a longer burst would lose keys, as a paste
# does).
text() {
  rest=$1
  while [ -n "$rest" ]; do
    chunk=$(printf '%s' "$rest" | cut -c1-5)
    rest=${rest#"$chunk"}
    t send-keys -t "$SESSION" -l "$chunk"
    sleep 0.05
  done
}
fail() { echo "FAIL: $1"; echo "---- screen ----"; screen; echo "----------------"; exit 1; }
# wait_for PATTERN [SECONDS]: until the screen matches the extended regular expression.
wait_for() {
  tries=$(( ${2:-5} * 10 ))
  while [ "$tries" -gt 0 ]; do
    screen | grep -Eq -- "$1" && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  fail "timed out waiting for: $1"
}

# open_shell DIR: the session, 80 x 25 without a status line, running sh in DIR.
open_shell() {
  t new-session -d -s "$SESSION" -x 80 -y 25 -c "$1" "env -u TMUX PS1='$ ' sh"
  t set-option -t "$SESSION" status off >/dev/null
  sleep 0.3
}
# start_acdir: starts the program at the shell prompt and waits for the main menu's footer.
start_acdir() {
  t send-keys -t "$SESSION" "clear; '$ACDIR'; echo EXIT=\$?" Enter
  wait_for 'Use ↑ ↓ to select'
}
