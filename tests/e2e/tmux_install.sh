#!/bin/sh
# End-to-end INSTALL in a real tmux terminal: the main menu's INSTALL entry, a path typed in
# lower case, the confirmation, and the database files checked byte for byte; then a second
# install over it (overwrite warning, only *.IDX and *.DAT deleted) and one into a missing
# directory (disk message, the floppy notice, N back to the main menu); EXIT TO DOS at the end.
#
# Usage: tmux_install.sh PATH_TO_ACDIR. Exits 0 when every check passes; prints the screen of a
# failed check; exits 77 (skipped) without tmux.
SESSION=install
. "$(dirname "$0")/tmux_lib.sh"

APP="$WORK/app"
DATA="$APP/NV/AIRCRAFT"
mkdir -p "$DATA"
open_shell "$APP"
start_acdir

# hex FILE [SKIP COUNT]: the bytes as one line of hex digits.
hex() { od -An -v -tx1 ${2:+-j "$2"} ${3:+-N "$3"} "$1" | tr -d ' \n'; }
size() { wc -c < "$1" | tr -d ' '; }
# repeat TEXT N
repeat() { i=0; out=""; while [ $i -lt "$2" ]; do out="$out$1"; i=$((i + 1)); done; printf '%s' "$out"; }

check_fresh_database() {
  [ "$(size "$DATA/RECORD.IDX")" = 19998 ] || fail "RECORD.IDX is $(size "$DATA/RECORD.IDX") bytes"
  [ "$(hex "$DATA/RECORD.IDX" 0 4)" = 02000200 ] || fail "RECORD.IDX records 1 and 2"
  [ "$(hex "$DATA/RECORD.IDX" 4 | tr -d 0)" = "" ] || fail "RECORD.IDX slots 3 to 9999 are not 0"
  for letter in A B C D E F G H I J K L M N O P Q R T U V W X Y Z; do
    [ "$(hex "$DATA/$letter.IDX")" = 0100 ] || fail "$letter.IDX is not the header 1 alone"
  done
  [ "$(hex "$DATA/S.IDX")" = 02000200 ] || fail "S.IDX does not file record 2"
  [ "$(size "$DATA/AIRCRAFT.DAT")" = 472 ] || fail "AIRCRAFT.DAT is not 472 bytes"
  expected="$(printf '%-20s%-2s%-5s%-15s%-10s%-15s%-29s%-5s' 'SKYHAWK N1190F' 1 172N LYCOMBING '' \
    CESSNA '' 42)$(repeat ' ' 135)"
  [ "$(dd if="$DATA/AIRCRAFT.DAT" bs=236 skip=1 count=1 2>/dev/null)" = "$expected" ] \
    || fail "the sample aircraft's 236 bytes"
}

# --- INSTALL from the main menu into the existing directory ---
keys 5
wait_for 'This feature will prepare a NEW AIRCRAFT data base'
wait_for 'Please input complete path'
text '  c:\nv\aircraft'
keys Enter
wait_for '^ +Ready to install C:\\NV\\AIRCRAFT\\$'
wait_for 'Do you wish to continue Y-N'
keys y
wait_for 'Use ↑ ↓ to select'
check_fresh_database
[ "$(ls "$DATA" | wc -l | tr -d ' ')" = 28 ] || fail "28 files expected in the data directory"

# --- Again, over the database: the warning, then only *.IDX and *.DAT go ---
printf 'old' > "$DATA/OLD.DAT"
printf 'keep' > "$DATA/KEEP.TXT"
keys 5
wait_for 'Please input complete path'
text 'C:\NV\AIRCRAFT\'
keys Enter
wait_for 'Do you wish to continue Y-N'
keys Y
wait_for '╔\[ Notice \]═'
wait_for 'You already have some aircraft files\.'
wait_for 'Do you wish to OVERWRITE and DESTROY them\? Y-N'
keys Y
wait_for 'Use ↑ ↓ to select'
check_fresh_database
[ ! -e "$DATA/OLD.DAT" ] || fail "OLD.DAT was not deleted"
[ "$(cat "$DATA/KEEP.TXT")" = keep ] || fail "KEEP.TXT was touched"

# --- Into a directory that does not exist: disk message, notice, N back to the menu ---
keys 5
wait_for 'Please input complete path'
text 'C:\NOPE'
keys Enter
wait_for 'Do you wish to continue Y-N'
keys Y
wait_for 'A DISK error has occurred\. Probably bad floppy/open drive\.'
wait_for 'Please check your floppy disk for open door or bad floppy\.' 4
keys N
wait_for 'Use ↑ ↓ to select'
[ ! -e "$APP/NOPE" ] || fail "the missing directory was created"

# --- EXIT TO DOS ---
keys 6
wait_for '^EXIT=0$'

echo "tmux install end-to-end: all checks passed"
