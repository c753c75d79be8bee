#!/bin/sh
# The six built programs as a Unix user meets them: --help on standard output with status 0,
# --version, usage errors with status 2 and a hint; acdir --help without a terminal and without
# creating a file; an export onto a full device or into a pipe that closes early; an import of
# a fleet file without record numbers from standard input.
#
# Usage: tools_conventions_test.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/acdir-conventions-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
fail() { echo "FAIL: $1"; exit 1; }
expect_status() {  # expect_status STATUS WHAT COMMAND...
  want=$1; what=$2; shift 2
  set +e; "$@" >"$work/out" 2>"$work/err"; got=$?; set -e
  [ "$got" = "$want" ] || fail "$what: exit status $got, not $want ($(cat "$work/err"))"
}

version=
for program in acdir acdir-seed acdir-print acdir-check acdir-export acdir-import; do
  expect_status 0 "$program --help" "$build/$program" --help
  grep -qi "^usage: $program" "$work/out" || fail "$program --help: the usage on standard output"
  [ -s "$work/err" ] && fail "$program --help wrote to standard error"
  expect_status 0 "$program --version" "$build/$program" --version
  line=$(cat "$work/out")
  case "$line" in "$program "[0-9]*.[0-9]*.[0-9]*) ;; *) fail "$program --version: $line" ;; esac
  [ -z "$version" ] || [ "${line#* }" = "$version" ] || fail "$program: another version"
  version=${line#* }
  expect_status 2 "$program --bogus" "$build/$program" --bogus
  grep -qx "Try '$program --help' for more information." "$work/err" || fail "$program: the hint"
  [ "$(wc -l < "$work/err")" = 2 ] || fail "$program: a usage error takes two lines"
done

# acdir's argument vectors, without a terminal and in an empty directory: --help and --version
# answer; nothing, or "--" alone, runs the program (which then finds no terminal: status 1 and
# "no terminal"); any operand is a usage error. Nothing creates a file.
mkdir "$work/empty"
acdir_status() {  # acdir_status STATUS STDERR-PATTERN ARGS...
  want=$1; said=$2; shift 2
  set +e
  (cd "$work/empty" && setsid "$build/acdir" "$@" </dev/null >"$work/out" 2>"$work/err")
  got=$?
  set -e
  [ "$got" = "$want" ] || fail "acdir $*: exit status $got, not $want ($(cat "$work/err"))"
  [ -z "$said" ] || grep -q "$said" "$work/err" || fail "acdir $*: $(cat "$work/err")"
  [ -z "$(ls -A "$work/empty")" ] || fail "acdir $* created $(ls -A "$work/empty")"
}
acdir_status 1 'no terminal'
acdir_status 1 'no terminal' --
acdir_status 2 'unexpected x' -- x
acdir_status 2 'unexpected --' -- --
acdir_status 2 'unexpected -)' -
acdir_status 2 'unexpected x' x
acdir_status 2 'unexpected )' ''
acdir_status 0 '' --help
grep -q '^usage: acdir' "$work/out" || fail "acdir --help: the usage"
acdir_status 0 '' --version
acdir_status 2 'unexpected --help' -- --help

# A database: a fresh install with its sample (record 2).
mkdir -p "$work/db/NV/AIRCRAFT"
head -n 1 "$(dirname "$0")/../../tools/demo_aircraft.csv" > "$work/header.csv"
"$build/acdir-seed" "$work/db" "$work/header.csv" 2>/dev/null || fail "the install"
data=$work/db/NV/AIRCRAFT

# A fleet file without record numbers, its columns shuffled: 12 rows, stored as 3 to 14.
{
  echo 'manufacturer,AircraftName,engines,yearBuilt'
  i=1
  while [ $i -le 12 ]; do echo "Boeing,b737 n$i,2,19$((70 + i))"; i=$((i + 1)); done
} > "$work/fleet.csv"
expect_status 0 "a fleet from standard input" sh -c '"$0" "$1" - < "$2"' \
  "$build/acdir-import" "$data" "$work/fleet.csv"
[ -s "$work/out" ] && fail "the import wrote to standard output"
grep -qx 'acdir-import: 12 records added, 0 replaced, 0 identical, 0 duplicates skipped, 0 rows did not fit, 0 refused' "$work/err" \
  || fail "the import's summary: $(cat "$work/err")"
"$build/acdir-export" "$data" 2>/dev/null > "$work/export.csv"
grep -q '^14,B737 N12,2,,,,,BOEING,1982,' "$work/export.csv" || fail "the last row as record 14"
expect_status 0 "the database checks clean" "$build/acdir-check" "$data"

# The same rows again by --input -: a dry run writes nothing, and finds every row stored already.
cp "$data/RECORD.IDX" "$work/before.idx"
expect_status 0 "a dry run" sh -c '"$0" --dry-run "$1" --input - < "$2"' \
  "$build/acdir-import" "$data" "$work/fleet.csv"
grep -q 'dry run, nothing written: 0 records would be added, 0 replaced, 12 identical' "$work/err" || fail "the dry run"
cmp -s "$data/RECORD.IDX" "$work/before.idx" || fail "the dry run wrote"

# Exports that cannot lie: a full device, a pipe closed early, the data file itself.
expect_status 2 "an export onto /dev/full" sh -c '"$0" "$1" > /dev/full' "$build/acdir-export" "$data"
grep -qx 'acdir-export: cannot write standard output: No space left on device' "$work/err" \
  || fail "the full device is said: $(cat "$work/err")"
# The reader is gone before the export writes (as after `| head` has its lines).
(sleep 0.3; exec "$build/acdir-export" "$data") 2>"$work/err" | true
[ -s "$work/err" ] && fail "an export into a closed pipe spoke: $(cat "$work/err")"
expect_status 2 "an export onto AIRCRAFT.DAT" "$build/acdir-export" "$data" --output="$data/aircraft.dat"
expect_status 0 "the database checks clean after it" "$build/acdir-check" "$data"
expect_status 2 "an import of a device" "$build/acdir-import" "$data" /dev/zero
grep -q '/dev/zero is a character device' "$work/err" || fail "a device as input is said in words"
# SIGTERM during a long import: it stops between two batches with its summary (or had ended
# already); either way the database checks clean and holds what the summary says.
awk 'BEGIN { print "aircraftName,engines"; for (i = 1; i <= 9980; i++) print "ZED " i ",1" }' \
  > "$work/big.csv"
"$build/acdir-import" "$data" "$work/big.csv" 2>"$work/err" &
importer=$!
# SIGTERM only once the import catches it (bit 15 of SigCgt), however slow the machine.
for _ in $(seq 1000); do
  caught=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$importer/status" 2>/dev/null || true)
  [ -z "$caught" ] && break
  [ $(( 0x$caught & 0x4000 )) -ne 0 ] && break
  sleep 0.005
done
kill -TERM "$importer" 2>/dev/null || true
set +e; wait "$importer"; got=$?; set -e
case "$got" in
  2) grep -q '^acdir-import: stopped by signal 15 \(between two batches\|before any row\)' \
       "$work/err" || fail "the stop is said: $(cat "$work/err")" ;;
  0) ;;  # done before the signal came (9980 rows, 9985 numbers free)
  *) fail "an import given SIGTERM ended with status $got" ;;
esac
added=$(sed -n 's/^acdir-import: \([0-9]*\) records\{0,1\} added.*/\1/p' "$work/err")
[ -n "$added" ] || fail "no summary after SIGTERM: $(cat "$work/err")"
expect_status 0 "the database checks clean after SIGTERM" "$build/acdir-check" "$data"
grep -q "no faults ($((13 + added)) records in use)" "$work/out" \
  || fail "the summary's $added records are not what is stored: $(cat "$work/out")"
# SIGTERM while the import waits for a FIFO's writer: nothing was stored, and it says so.
mkfifo "$work/fifo"
"$build/acdir-import" "$data" "$work/fifo" 2>"$work/err" &
importer=$!
for _ in $(seq 500); do
  grep -q partner "/proc/$importer/wchan" 2>/dev/null && break
  sleep 0.01
done
if grep -q partner "/proc/$importer/wchan" 2>/dev/null; then
  kill -TERM "$importer"
  set +e; wait "$importer"; got=$?; set -e
  [ "$got" = 2 ] || fail "an import stopped while it waited for its input ended with $got"
  grep -q '^acdir-import: stopped by signal 15 before any row was stored' "$work/err" \
    || fail "the stop before any row is said: $(cat "$work/err")"
else
  kill -KILL "$importer" 2>/dev/null || true
  wait "$importer" 2>/dev/null || true
fi
echo "tool conventions: all checks passed"
