#!/bin/sh
# End-to-end record work in a real tmux terminal: EDIT RECORDS, GET by name and by number, an
# ambiguous name with the match list and the number read off it, ADD with a whole record typed
# and saved with F1, DELETE with Y, Escape back to the main menu and EXIT TO DOS; the data files
# are then checked byte for byte.
#
# Usage: tmux_records.sh PATH_TO_ACDIR PATH_TO_ACDIR_SEED. Exits 0 when every check passes;
# prints the screen of a failed check; exits 77 (skipped) without tmux.
SESSION=records
. "$(dirname "$0")/tmux_lib.sh"
SEED=$2
# hex FILE [SKIP COUNT]: the bytes as one line of hex digits.
hex() { od -An -v -tx1 ${2:+-j "$2"} ${3:+-N "$3"} "$1" | tr -d ' \n'; }
# at_cell ROW COLUMN: waits until the cursor stands there (1-based), then a moment, so that the
# field editor has dropped its typed-ahead key before we type.
at_cell() {
  tries=50
  while [ "$tries" -gt 0 ]; do
    [ "$(t display-message -p -t "$SESSION" '#{cursor_y},#{cursor_x}')" = "$(($1 - 1)),$(($2 - 1))" ] \
      && { sleep 0.15; return 0; }
    sleep 0.1
    tries=$((tries - 1))
  done
  fail "the cursor never reached row $1, column $2"
}
command_box() { wait_for ' WORK WITH  AIRCRAFT RECORDS'; wait_for 'F2 = ADD AIRCRAFT RECORD'; }
PROMPT='Enter AIRCRAFT NAME or NUMBER and/or press \[RET\]'

APP="$WORK/app"
DATA="$APP/NV/AIRCRAFT"
mkdir -p "$DATA"
{
  printf '%s\r\n' \
    'recordNumber,aircraftName,engines,modelNumber,powerPlantMaker,totalHours,smoh,manufacturer,yearBuilt,avionics,fuelCapacity,cruiseSpeed,endurance,cgArm,usefulCargo,serviceCeiling,stallSpeed,climbRate,emptyWeight,userNotes,maintenanceNotes'
  printf '3,CESSNA 150,1%s\r\n4,CESSNA 172,1%s\r\n' ',,,,,,,,,,,,,,,,,,' ',,,,,,,,,,,,,,,,,,'
} > "$WORK/list"
"$SEED" "$APP" "$WORK/list" > /dev/null || fail "acdir-seed failed"
open_shell "$APP"
start_acdir
wait_for 'EXIT TO DOS'
sleep 0.3
keys 1
command_box

# --- GET by name, then by number; Escape leaves each record unchanged ---
keys F1
wait_for "$PROMPT"
text sky
keys Enter
at_cell 4 14
wait_for '║ AIRCRAFT : SKYHAWK N1190F'
wait_for 'RECORD #    2'
keys Escape
command_box
keys F1
wait_for "$PROMPT"
text 3
keys Enter
at_cell 4 14
wait_for '║ AIRCRAFT : CESSNA 150 '
keys Escape
command_box

# --- An ambiguous name: the list, the prompt on row 25, a number from the list ---
keys F1
wait_for "$PROMPT"
text cessna
keys Enter
wait_for '^ +4  CESSNA 172 +1$'
wait_for "^ +$PROMPT"
screen | tail -n 1 | grep -Eq "$PROMPT" || fail "the prompt is not on row 25"
text 4
keys Enter
at_cell 4 14
wait_for '║ AIRCRAFT : CESSNA 172 '
screen | grep -q 'RECORD # AIRCRAFT' && fail "the match list is still shown"
keys Escape
command_box

# --- ADD under 7 with every field typed, F1 to save ---
keys F2
wait_for 'Enter NEW record number or press \[RET\]'
text 7
keys Enter
for spec in "4 14 mooney m20j n201mj" "4 54 1" "4 70 M20J" "5 18 LYCOMING IO360" "5 53 2150" \
            "5 66 350" "6 18 MOONEY" "6 56 1979" "7 13 KX155" "7 70 64" "10 17 150" \
            "10 61 5.5" "11 17 47" "11 60 950" "12 21 18800" "12 66 53" "13 23 850" \
            "13 58 1740" "14 16 RETRACTABLE GEAR" "15 23 ANNUAL DUE MARCH"; do
  set -- $spec
  row=$1; column=$2; shift 2
  at_cell "$row" "$column"
  text "$*"
  keys Enter
done
wait_for 'F1 = SAVE THIS FILE'
keys F1
command_box
screen | grep -q 'mooney' && fail "the fields were not cleared after the save"

# --- DELETE the CESSNA 150 ---
keys F3
wait_for "$PROMPT"
text 'CESSNA 15'
keys Enter
wait_for 'Delete this AIRCRAFT \(Y/N\) \? █'
wait_for '║ AIRCRAFT : CESSNA 150 '
keys Y
command_box

keys Escape
wait_for 'EXIT TO DOS'
sleep 0.3
keys 6
wait_for '^EXIT=0$'

# --- The files ---
# RECORD.IDX: lastPosition 5; 2 at 2, 3 freed, 4 at 4, 7 at 5.
[ "$(hex "$DATA/RECORD.IDX" 0 14)" = "0500020000000400000000000500" ] \
  || fail "RECORD.IDX starts $(hex "$DATA/RECORD.IDX" 0 14)"
pad() { printf "%-$2s" "$1"; }
expected="$(pad 'MOONEY M20J N201MJ' 20)$(pad 1 2)$(pad M20J 5)$(pad 'LYCOMING IO360' 15)"
expected="$expected$(pad 2150 5)$(pad 350 5)$(pad MOONEY 15)$(pad 1979 4)$(pad KX155 25)"
expected="$expected$(pad 64 5)$(pad 150 6)$(pad 5.5 6)$(pad 47 3)$(pad 950 4)$(pad 18800 5)"
expected="$expected$(pad 53 10)$(pad 850 3)$(pad 1740 6)$(pad 'RETRACTABLE GEAR' 50)"
expected="$expected$(pad 'ANNUAL DUE MARCH' 42)"
[ "$(dd if="$DATA/AIRCRAFT.DAT" bs=236 skip=4 count=1 2>/dev/null)" = "$expected" ] \
  || fail "the new record at position 5 differs"
[ "$(wc -c < "$DATA/AIRCRAFT.DAT" | tr -d ' ')" = 1180 ] || fail "AIRCRAFT.DAT is not 5 records"
[ "$(hex "$DATA/C.IDX")" = "020004000400" ] || fail "C.IDX is $(hex "$DATA/C.IDX")"
[ "$(hex "$DATA/M.IDX")" = "02000700" ] || fail "M.IDX is $(hex "$DATA/M.IDX")"
[ "$(hex "$DATA/S.IDX")" = "02000200" ] || fail "S.IDX is $(hex "$DATA/S.IDX")"

echo "tmux records end-to-end: all checks passed"
