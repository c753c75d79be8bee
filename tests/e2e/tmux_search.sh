#!/bin/sh
# End-to-end listing in a real tmux terminal: the demonstration directory (acdir-seed), SEARCH
# RECORDS, SHEET PAPER onto a printer file, the full listing to its statistics window, the menu
# back with printing off, then a manufacturer search on the screen; the printer file is checked
# for its page block (heading, 37 record lines in name order, the closing totals).
#
# Usage: tmux_search.sh PATH_TO_ACDIR PATH_TO_ACDIR_SEED AIRCRAFT_LIST. Exits 0 when every check
# passes; prints the screen of a failed check; exits 77 (skipped) without tmux.
SESSION=search
. "$(dirname "$0")/tmux_lib.sh"
SEED=$2
LIST=$3

APP="$WORK/app"
mkdir -p "$APP/NV/AIRCRAFT" "$APP/dosdevices"
: > "$APP/dosdevices/lpt1"
"$SEED" "$APP" "$LIST" > /dev/null || fail "acdir-seed failed"
open_shell "$APP"
start_acdir
wait_for 'EXIT TO DOS'

# --- SEARCH RECORDS, SHEET PAPER, F1 ---
keys 2
wait_for 'SEARCH SCREEN REPORT PREPARATION'
wait_for ' 3  MAIN MENU'
sleep 0.3
keys 2
wait_for 'PRINTER   ON '
keys F1
wait_for '\[ Any Key to Continue \]' 10
wait_for 'Searching LISTING ALL'
wait_for 'Matched Records =  37 '
wait_for 'Total Searched  =  37 '
wait_for 'Represents  100 % of Total'
keys x
wait_for 'PRINTER   OFF'
wait_for 'F1 = LIST ALPHABETICALLY'

# --- F2: the Cessna-made aircraft, on the screen only ---
keys F2
wait_for 'Enter NAME to search'
text cessna
keys Enter
wait_for '\[ Any Key to Continue \]' 10
wait_for 'Searching MANUFACTURER  CESSNA'
screen | grep -Eq 'Matched Records =  [0-9]+ ' || fail "no match count"
keys x
wait_for 'F1 = LIST ALPHABETICALLY'
keys Escape
wait_for 'EXIT TO DOS'
sleep 0.3
keys 6
wait_for '^EXIT=0$'

# --- The printer file: one page block of the full listing, then its closing totals ---
OUT="$APP/dosdevices/lpt1"
lines=$(wc -l < "$OUT" | tr -d ' ')
[ "$lines" = 53 ] || fail "the printer file holds $lines lines, not 8 + 37 + 8"
[ "$(grep -c "$(printf '\r')\$" "$OUT")" = 53 ] || fail "not every printed line ends with CR LF"
line() { sed -n "${1}p" "$OUT" | tr -d '\r'; }
line 1 | grep -Eq '^   [0-9]{2}-[0-9]{2}-[0-9]{4}   Searching  LISTING ALL {21}Page 1 $' \
  || fail "heading line: $(line 1)"
[ "$(line 1 | wc -c | tr -d ' ')" = 67 ] || fail "the heading line is not 66 characters"
[ "$(line 3)" = "                         AIRCRAFT List for Pilot Name" ] || fail "title line"
# The record lines in name order, letter by letter: ARCHER II first, the sample SKYHAWK later.
line 9 | grep -Eq '^ +[0-9]+ +ARCHER II N8134F ' || fail "first record line: $(line 9)"
[ "$(line 46)" = "$(printf '_%.0s' $(seq 80))" ] || fail "the rule after the last record"
[ "$(line 47)" = "                 Matches Total =  37   |   Total Searched  37" ] \
  || fail "closing totals: $(line 47)"
sed -n '9,45p' "$OUT" | cut -c5-24 > "$WORK/names"
LC_ALL=C sort -c "$WORK/names" || fail "the printed names are not in order"

echo "tmux search end-to-end: all checks passed"
