#!/bin/sh
# End to end under wine in a real tmux terminal, as a person at a Windows desk sees it: acdir.exe
# started in a directory whose parameter file names the data directory by its Windows path; the
# banner, the main menu, EDIT RECORDS with ADD of a record typed and saved with F1, SEARCH
# RECORDS with the full listing to its statistics window, and EXIT TO DOS with status 0. The
# record is then read back with the Windows acdir-export.exe.
#
# Usage: tmux_wine_test.sh WINDOWS_BUILD AIRCRAFT_LIST, with WINEPREFIX set. Exits 0 when every
# check passes; prints the screen of a failed check.
SESSION=wine
. "$(dirname "$0")/../e2e/tmux_lib.sh"
BUILD=$(cd "$1" && pwd)
ACDIR=$BUILD/acdir.exe
LIST=$2
: "${WINEPREFIX:?}"
export WINEDEBUG=-all
command -v wine >/dev/null || fail "wine is not installed (make test installs it)"
# at_cell ROW COLUMN: waits until the cursor stands there (1-based), then a moment.
at_cell() {
  tries=100
  while [ "$tries" -gt 0 ]; do
    [ "$(t display-message -p -t "$SESSION" '#{cursor_y},#{cursor_x}')" = "$(($1 - 1)),$(($2 - 1))" ] &&
      { sleep 0.15; return 0; }
    sleep 0.1
    tries=$((tries - 1))
  done
  fail "the cursor never reached row $1, column $2"
}

APP="$WORK/app"
DATA="$APP/NV/AIRCRAFT"
mkdir -p "$DATA"
wine "$BUILD/acdir-seed.exe" "$(winepath -w "$APP")" "$(winepath -w "$LIST")" >/dev/null 2>&1 ||
  fail "acdir-seed.exe failed"
# The data directory by its Windows path, as a desk's parameter file names it.
windowsData=$(winepath -w "$DATA")
printf '"C:\\NV\\","C:\\NV\\FPN\\","C:\\NV\\AIRPORT\\","%s\\","Pilot Name",15,0,"(555) 555-5555"\r\n' \
  "$windowsData" >"$APP/NVPARM.OVL"
open_shell "$APP"
t send-keys -t "$SESSION" "clear; wine '$ACDIR'; echo EXIT=\$?" Enter
wait_for 'Cirrovantium +Series 8' 20
wait_for 'Use ↑ ↓ to select' 10
wait_for 'EXIT TO DOS'
sleep 0.3

# --- EDIT RECORDS: ADD under 50, the name typed, the other fields passed with Enter, F1 ---
keys 1
wait_for 'F2 = ADD AIRCRAFT RECORD'
keys F2
wait_for 'Enter NEW record number or press \[RET\]'
text 50
keys Enter
at_cell 4 14
text 'mooney m20j n201mj'
keys Enter
# Each further field passed with Enter once the cursor stands in it (the field editor drops
# keys typed ahead of it).
for cell in "4 54" "4 70" "5 18" "5 53" "5 66" "6 18" "6 56" "7 13" "7 70" "10 17" "10 61" \
            "11 17" "11 60" "12 21" "12 66" "13 23" "13 58" "14 16" "15 23"; do
  at_cell $cell
  keys Enter
done
wait_for 'F1 = SAVE THIS FILE'
keys F1
wait_for 'F2 = ADD AIRCRAFT RECORD'
keys Escape
wait_for 'EXIT TO DOS'
sleep 0.3

# --- SEARCH RECORDS on the screen: the full listing with the new record ---
keys 2
wait_for 'SEARCH SCREEN REPORT PREPARATION'
sleep 0.3
keys 1
wait_for 'F1 = LIST ALPHABETICALLY'
keys F1
wait_for '\[ Any Key to Continue \]' 20
wait_for 'Searching LISTING ALL'
wait_for 'Matched Records =  38 '
wait_for 'Total Searched  =  38 '
keys x
wait_for 'F1 = LIST ALPHABETICALLY'
keys Escape
wait_for 'EXIT TO DOS'
sleep 0.3
keys 6
wait_for '^EXIT=0$' 10

wine "$BUILD/acdir-export.exe" "$windowsData" 2>/dev/null | grep -q '^50,MOONEY M20J N201MJ,' ||
  fail "the record added is not in the database"
echo "tmux end-to-end under wine: all checks passed"
