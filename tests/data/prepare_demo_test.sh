#!/bin/sh
# scripts/prepare-demo.sh: a new demo directory gets the default parameter line, an installed
# database with the sample and the seeded aircraft, the NV.EXE stand-in and the printer file
# printout.prn behind dosdevices/lpt1; running it again
# over a demo the user has changed leaves every file as it is, also when A.IDX has gone; a
# damaged aircraft list writes nothing.
#
# Usage: prepare_demo_test.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/acdir-demo-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
fail() { echo "FAIL: $1"; exit 1; }
demo="$work/demo"

sh "$src/scripts/prepare-demo.sh" "$build" "$demo" >/dev/null
printf '"C:\\NV\\","C:\\NV\\FPN\\","C:\\NV\\AIRPORT\\","C:\\NV\\AIRCRAFT\\","Pilot Name",15,0,"(555) 555-5555"\r\n' \
  > "$work/expected.ovl"
cmp -s "$work/expected.ovl" "$demo/NVPARM.OVL" || fail "NVPARM.OVL is not the default line"
[ "$(ls "$demo/NV/AIRCRAFT" | wc -l | tr -d ' ')" = 28 ] || fail "28 database files expected"
[ -x "$demo/NV/NV.EXE" ] || fail "NV/NV.EXE is not an executable stand-in"
[ "$(readlink "$demo/dosdevices/lpt1")" = ../printout.prn ] || fail "lpt1 links to printout.prn"
[ -f "$demo/printout.prn" ] && [ ! -s "$demo/printout.prn" ] || fail "printout.prn is an empty file"
# lastPosition: the sample at 2 and 36 more records after it.
[ "$(od -An -td2 -N2 "$demo/NV/AIRCRAFT/RECORD.IDX" | tr -d ' ')" = 38 ] || fail "lastPosition"
[ "$(wc -c < "$demo/NV/AIRCRAFT/AIRCRAFT.DAT" | tr -d ' ')" = $((38 * 236)) ] \
  || fail "AIRCRAFT.DAT size"
# The sample and the seven seeded S names are filed under S; a CESSNA stands at position 3.
[ "$(od -An -td2 -N4 "$demo/NV/AIRCRAFT/S.IDX" | tr -s ' ')" = " 9 2" ] || fail "S.IDX"
dd if="$demo/NV/AIRCRAFT/AIRCRAFT.DAT" bs=236 skip=2 count=1 2>/dev/null | grep -q '^CESSNA 150' \
  || fail "the first seeded aircraft at position 3"

# The user's changes survive a second run.
sed 's/,15,0,/,14,1,/' "$work/expected.ovl" > "$demo/NVPARM.OVL"
printf 'LISTING\r\n' > "$demo/printout.prn"
printf 'X' | dd of="$demo/NV/AIRCRAFT/AIRCRAFT.DAT" bs=1 seek=500 conv=notrunc 2>/dev/null
rm "$demo/NV/AIRCRAFT/Q.IDX"
before=$(cd "$demo" && find . -type f | sort | xargs md5sum)
sh "$src/scripts/prepare-demo.sh" "$build" "$demo" >/dev/null
after=$(cd "$demo" && find . -type f | sort | xargs md5sum)
[ "$before" = "$after" ] || fail "a second run changed the demo"

# A printer the user has set up stays as it is; a printout.prn deleted behind the demo's link
# comes back empty.
rm "$demo/printout.prn"
sh "$src/scripts/prepare-demo.sh" "$build" "$demo" >/dev/null
[ -f "$demo/printout.prn" ] || fail "printout.prn is made again behind the link"
rm "$demo/dosdevices/lpt1"
ln -s /dev/null "$demo/dosdevices/lpt1"
sh "$src/scripts/prepare-demo.sh" "$build" "$demo" >/dev/null
[ "$(readlink "$demo/dosdevices/lpt1")" = /dev/null ] || fail "the user's lpt1 was replaced"

# With A.IDX gone the records are still there: no install over them.
rm "$demo/NV/AIRCRAFT/A.IDX"
before=$(cd "$demo" && find . -type f | sort | xargs md5sum)
sh "$src/scripts/prepare-demo.sh" "$build" "$demo" >/dev/null
after=$(cd "$demo" && find . -type f | sort | xargs md5sum)
[ "$before" = "$after" ] || fail "a run without A.IDX installed over the records"

# A list with a damaged line is refused before anything is written, so that a later run, which
# keeps any database it finds, still seeds the whole list.
bad="$work/bad"
mkdir -p "$bad/NV/AIRCRAFT"
{ cat "$src/tools/demo_aircraft.csv"; printf '39,ONE,TWO\r\n'; } > "$work/bad.csv"
if "$build/acdir-seed" "$bad" "$work/bad.csv" >/dev/null 2>&1; then
  fail "a damaged aircraft list was taken"
fi
[ -z "$(ls "$bad/NV/AIRCRAFT")" ] || fail "a damaged aircraft list left database files"
echo "prepare-demo: all checks passed"
