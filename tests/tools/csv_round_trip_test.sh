#!/bin/sh
# The built programs end to end: the demo exported, a fresh install (acdir-seed with a list of
# no rows), the same files from acdir-import --install, letters code page 437 lacks imported
# from UTF-8 and Windows-1252, the export imported with --replace, exported again: the same
# file. Then acdir-check finds the new database clean, a damaged letter file is repaired with a
# backup, and the exit statuses are those doc/tools.md gives.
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
# acdir-import --install makes the very files of the INSTALL just run, and nothing else.
"$build/acdir-import" --install "$work/cli" - < /dev/null 2>/dev/null || fail "acdir-import --install"
[ "$(ls "$work/cli")" = "$(ls "$data")" ] || fail "--install made other files than INSTALL"
for f in "$data"/*; do
  cmp -s "$f" "$work/cli/${f##*/}" || fail "--install made another ${f##*/} than INSTALL"
done
# Letters code page 437 lacks come in as their nearest forms, from UTF-8 and from Windows-1252.
printf 'aircraftName,userNotes\r\nLN-\303\230KS,\342\202\254 12 \342\200\223 ok\r\n' > "$work/utf8.csv"
printf 'aircraftName\r\nPR-G\303O\r\n' > "$work/ansi.csv"
"$build/acdir-import" -q "$work/cli" "$work/utf8.csv" || fail "names in UTF-8"
"$build/acdir-import" -q "$work/cli" --encoding windows-1252 "$work/ansi.csv" || fail "Windows-1252"
"$build/acdir-export" -q "$work/cli" | grep -q '^3,LN-OKS,.*,EUR 12 - OK,' || fail "LN-OKS stored"
"$build/acdir-export" -q "$work/cli" | grep -q '^4,PR-GAO,' || fail "PR-GAO stored"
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
