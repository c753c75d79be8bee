#!/bin/sh
# cmake --install lays out a prefix with the program and its companions in bin/ and the demo
# aircraft list in share/acdir/, and the installed acdir-seed prepares a database from that list.
#
# Usage: install_layout_test.sh CMAKE BUILD_DIR
set -eu
cmake=$1
build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/acdir-install-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
fail() { echo "FAIL: $1"; exit 1; }

prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
files=$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')
[ "$files" = "./bin/acdir ./bin/acdir-check ./bin/acdir-export ./bin/acdir-import ./bin/acdir-print ./bin/acdir-seed ./share/acdir/demo_aircraft.csv " ] \
  || fail "installed files: $files"
for program in acdir acdir-check acdir-export acdir-import acdir-print acdir-seed; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done

mkdir -p "$work/demo/NV/AIRCRAFT"
"$prefix/bin/acdir-seed" "$work/demo" "$prefix/share/acdir/demo_aircraft.csv" >/dev/null \
  || fail "the installed acdir-seed did not prepare a database"
[ "$(od -An -td2 -N2 "$work/demo/NV/AIRCRAFT/RECORD.IDX" | tr -d ' ')" = 38 ] \
  || fail "the installed list did not give 36 aircraft after the sample"
"$prefix/bin/acdir-check" "$work/demo/NV/AIRCRAFT" >/dev/null || fail "the installed acdir-check"
"$prefix/bin/acdir-export" "$work/demo/NV/AIRCRAFT" 2>/dev/null | sed 2d \
  | cmp -s - "$prefix/share/acdir/demo_aircraft.csv" || fail "the installed acdir-export"
"$prefix/bin/acdir-print" --help | grep -q '^Usage: acdir-print' || fail "the installed acdir-print"
echo "install layout: all checks passed"
