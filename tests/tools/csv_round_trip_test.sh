#!/bin/sh
# The built programs end to end: the demo exported, a fresh install (acdir-seed with a list of
# no rows), the export imported with --replace, exported again: the same file. Then acdir-check
# finds the new database clean, a damaged letter file is repaired with a backup, and the exit
# statuses are those doc/tools.md gives.
#
# Usage: csv_round_trip_test.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/acdir-csv-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
fail() { echo "FAIL: $1"; exit 1; }
status() { set +e; "$@" >/dev/null 2>&1; echo $?; set -e; }

sh "$src/scripts/prepare-demo.sh" "$build" "$work/demo" >/dev/null
"$build/acdir-export" "$work/demo/NV/AIRCRAFT" --output "$work/first.csv" 2>/dev/null
sed 2d "$work/first.csv" | cmp -s - "$src/tools/demo_aircraft.csv" \
  || fail "the demo does not export as its list plus the sample"

mkdir -p "$work/fresh/NV/AIRCRAFT"
head -n 1 "$src/tools/demo_aircraft.csv" > "$work/header.csv"
"$build/acdir-seed" "$work/fresh" "$work/header.csv" >/dev/null || fail "a fresh install"
data="$work/fresh/NV/AIRCRAFT"
[ "$(status "$build/acdir-import" "$data" --input "$work/first.csv")" = 1 ] \
  || fail "record 2 in use did not give status 1"
"$build/acdir-import" "$data" --input "$work/first.csv" --replace >/dev/null \
  || fail "the import with --replace"
"$build/acdir-export" "$data" > "$work/second.csv" 2>/dev/null
cmp -s "$work/first.csv" "$work/second.csv" || fail "the round trip changed the file"

[ "$(status "$build/acdir-check" "$data")" = 0 ] || fail "the imported database is not clean"
printf '\001\000' | dd of="$data/C.IDX" bs=1 seek=0 conv=notrunc 2>/dev/null
[ "$(status "$build/acdir-check" "$data")" = 1 ] || fail "a damaged C.IDX was not found"
[ "$(status "$build/acdir-check" "$data" --repair)" = 1 ] || fail "the repair"
[ -f "$data/C.IDX.BAK" ] || fail "no backup of C.IDX"
[ "$(status "$build/acdir-check" "$data")" = 0 ] || fail "not clean after the repair"
[ "$(status "$build/acdir-check" "$work/nowhere")" = 2 ] || fail "a missing directory"
[ "$(status "$build/acdir-export" --help)" = 0 ] || fail "acdir-export --help"
[ "$(status "$build/acdir-import" "$data")" = 2 ] || fail "acdir-import without --input"
echo "csv round trip: all checks passed"
