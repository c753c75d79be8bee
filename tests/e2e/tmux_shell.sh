#!/bin/sh
# End-to-end run of acdir inside a real tmux terminal with a real shell around it: first start in
# an empty directory, banner, main menu with clock and date, INFORMATION and back, MAIN MENU
# without and with the suite's main program, then a second start, EXIT TO DOS and the shell.
#
# Usage: tmux_shell.sh PATH_TO_ACDIR. Exits 0 when every check passes; prints the screen of a
# failed check; exits 77 (skipped) without tmux.
SESSION=acdir
. "$(dirname "$0")/tmux_lib.sh"
# wait_gone PATTERN [SECONDS]: until the screen no longer matches.
wait_gone() {
  tries=$(( ${2:-5} * 10 ))
  while [ "$tries" -gt 0 ]; do
    screen | grep -Eq -- "$1" || return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  fail "still showing: $1"
}
row() { screen | sed -n "${1}p"; }
# cols ROW FROM LENGTH: LENGTH characters of a row from column FROM.
cols() { row "$1" | sed -E "s/^.{$(($2 - 1))}(.{0,$3}).*/\1/"; }

APP="$WORK/app"
mkdir -p "$APP"
open_shell "$APP"
PROMPT='^\$ '

# --- First start in an empty directory ---
t send-keys -t "$SESSION" "clear; '$ACDIR'; echo EXIT=\$?" Enter
wait_for 'Cirrovantium      Series 8'
printf '"C:\\NV\\","C:\\NV\\FPN\\","C:\\NV\\AIRPORT\\","C:\\NV\\AIRCRAFT\\","Pilot Name",15,0,"(555) 555-5555"\r\n' \
  > "$WORK/expected.ovl"
cmp -s "$WORK/expected.ovl" "$APP/NVPARM.OVL" || fail "NVPARM.OVL is not the default line"

wait_for 'Use ↑ ↓ to select ◄──┘ Choose'
wait_for 'NV Series 9 - '
row 1 | grep -Eq '^    ?[0-9]{1,2}:[0-9]{2}:[0-9]{2}[AP]M +Cirrovantium +[A-Z]+  [0-9]{1,2}, [0-9]{4}$' \
  || fail "row 1: clock, title and date heading"
heading=$(cols 1 60 20)
today=$(LC_ALL=C date '+%B  %-d, %Y' | tr '[:lower:]' '[:upper:]')
[ "$heading" = "$today" ] || fail "date heading '$heading', expected '$today'"
row 5 | grep -q '"Pilot Name"' || fail "pilot name"
[ "$(cols 11 28 19)" = " 1  EDIT RECORDS   " ] || fail "item 1 at column 28"
[ "$(cols 16 28 19)" = " 6  EXIT TO DOS    " ] || fail "item 6 at column 28"
clock=$(row 1 | cut -c1-15)
tries=30
while [ "$(row 1 | cut -c1-15)" = "$clock" ]; do
  tries=$((tries - 1)); [ "$tries" -gt 0 ] || fail "the clock does not tick"; sleep 0.1
done

# --- INFORMATION and back ---
t send-keys -t "$SESSION" 3
wait_for 'Press any key'
row 7 | grep -q '╔\[ INSTALL \]═' || fail "information window title"
t send-keys -t "$SESSION" Escape
wait_gone 'Press any key'
wait_for 'Use ↑ ↓ to select'

# --- MAIN MENU without NV.EXE ---
t send-keys -t "$SESSION" 4
wait_for '^ {31}File not found\.$'
wait_gone 'File not found\.' 3
wait_for 'Use ↑ ↓ to select'

# --- MAIN MENU with a stub suite main program: it takes the terminal over ---
mkdir -p "$APP/NV"
printf '#!/bin/sh\necho SUITE MAIN PROGRAM\nstty -a | grep -o " icanon"\nread line\necho "GOT:$line"\n' \
  > "$APP/NV/NV.EXE"
chmod +x "$APP/NV/NV.EXE"
t send-keys -t "$SESSION" 4
wait_for 'SUITE MAIN PROGRAM'
wait_for '^ icanon'
t send-keys -t "$SESSION" "hello" Enter
wait_for '^GOT:hello$'
wait_for '^EXIT=0$'

# --- Second start in the user's colours (blue background), then EXIT TO DOS ---
sed 's/,15,0,/,15,1,/' "$WORK/expected.ovl" > "$APP/NVPARM.OVL"
start_acdir
t send-keys -t "$SESSION" 6
wait_for '^EXIT=0$'
# The screen is blank above the shell's lines, and in the user's blue background.
[ -z "$(screen | sed -n '3,25p' | tr -d ' \n')" ] || fail "the screen is not blank after EXIT TO DOS"
t capture-pane -p -e -t "$SESSION" -S 11 -E 11 | grep -Eq '(\[|;)(44|48;5;4)(m|;)' \
  || fail "row 12 is not in the blue background"
row 1 | grep -q '^EXIT=0$' || fail "the shell does not continue at the top of the screen"

# --- The shell works ---
t send-keys -t "$SESSION" 'echo SHELL_OK_$((6*7))' Enter
wait_for '^SHELL_OK_42$'

echo "tmux end-to-end: all checks passed"
