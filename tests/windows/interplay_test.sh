#!/bin/sh
# interplay_test.sh LINUX_BUILD WINDOWS_BUILD SOURCE: the Linux and the Windows programs on one
# database at once. The lock of one build keeps the other's tools out, both ways (a holder of
# tests/support/lock_hold_main.cpp on one side, the real tools on the other); imports by both
# builds at the same time all land; and both builds' acdir-check find the directory sound.
# The Windows programs run under wine, in the prefix WINEPREFIX.
set -eu
linux=$1
windows=$2
source=$3
: "${WINEPREFIX:?}"
export WINEDEBUG=-all

work=$(mktemp -d)
holder=""
cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -n "$holder" ] && wait "$holder" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  printf "interplay: %s\n" "$*" >&2
  exit 1
}

[ -x "$linux/acdir-seed" ] && [ -x "$linux/tests/support/acdir_lock_hold" ] ||
  fail "no Linux build with its tests at '$linux' (the Makefile's windows target names it)"
mkdir -p "$work/NV/AIRCRAFT"
"$linux/acdir-seed" "$work" "$source/tools/demo_aircraft.csv" 2>/dev/null
db=$work/NV/AIRCRAFT
wdb=$(winepath -w "$db")
[ -n "$wdb" ] || fail "winepath gives no Windows path for $db"

# hold SIDE MODE: a holder of SIDE (linux or windows) takes the lock in MODE and holds it until
# release; returns once it holds it.
hold() {
  rm -f "$work/in" "$work/out"
  mkfifo "$work/in"
  if [ "$1" = linux ]; then
    "$linux/tests/support/acdir_lock_hold" "$db" RECORD.IDX "$2" <"$work/in" >"$work/out" &
  else
    wine "$windows/tests/windows/acdir_lock_hold.exe" "$wdb" RECORD.IDX "$2" \
      <"$work/in" >"$work/out" &
  fi
  holder=$!
  exec 3>"$work/in"
  tries=0
  until grep -q held "$work/out" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 300 ] || fail "the $1 holder did not take the lock"
    sleep 0.1
  done
  grep -q "not held" "$work/out" && fail "the $1 holder could not take the lock"
  return 0
}
release() {
  exec 3>&-
  wait "$holder" || fail "the holder failed"
  holder=""
}
# expect_in_use COMMAND...: the command gives up with status 2, saying the directory is in use.
expect_in_use() {
  if "$@" >"$work/said" 2>&1; then fail "$* went on while the other side held the lock"; fi
  grep -q "in use by another program" "$work/said" ||
    fail "$* did not say the directory is in use: $(cat "$work/said")"
}

# Linux holds the database: the Windows tools wait and give up.
hold linux exclusive
expect_in_use wine "$windows/acdir-check.exe" --wait 1 "$wdb"
expect_in_use wine "$windows/acdir-export.exe" --wait 1 "$wdb"
release
hold linux shared
wine "$windows/acdir-export.exe" --wait 1 "$wdb" >"$work/export.csv" ||
  fail "a Windows reader was kept out by a Linux reader"
printf 'recordNumber,aircraftName\n90,KEPT OUT\n' >"$work/out.csv"
expect_in_use wine "$windows/acdir-import.exe" --wait 1 "$wdb" "$(winepath -w "$work/out.csv")"
release

# Windows holds the database: the Linux tools wait and give up.
hold windows exclusive
expect_in_use "$linux/acdir-check" --wait 1 "$db"
expect_in_use "$linux/acdir-export" --wait 1 "$db"
release
hold windows shared
"$linux/acdir-export" --wait 1 "$db" >/dev/null || fail "a Linux reader was kept out by a Windows reader"
expect_in_use "$linux/acdir-import" --wait 1 "$db" "$work/out.csv"
release

# Both builds import at once, each waiting for the other's lock: every record lands.
{
  echo "recordNumber,aircraftName,engines,manufacturer"
  n=100
  while [ $n -lt 160 ]; do echo "$n,LINUX DESK $n,1,PIPER"; n=$((n + 1)); done
} >"$work/linux.csv"
{
  echo "recordNumber,aircraftName,engines,manufacturer"
  n=200
  while [ $n -lt 260 ]; do echo "$n,WINDOWS DESK $n,2,BEECH"; n=$((n + 1)); done
} >"$work/windows.csv"
"$linux/acdir-import" "$db" "$work/linux.csv" >"$work/linux.said" 2>&1 &
linuxImport=$!
wine "$windows/acdir-import.exe" "$wdb" "$(winepath -w "$work/windows.csv")" \
  >"$work/windows.said" 2>&1 || fail "the Windows import failed: $(cat "$work/windows.said")"
wait "$linuxImport" || fail "the Linux import failed: $(cat "$work/linux.said")"

# 37 records of the demo and 60 from each side, and no fault found by either build.
"$linux/acdir-check" "$db" >"$work/check" 2>&1 || fail "Linux acdir-check: $(cat "$work/check")"
grep -q "no faults (157 records in use)" "$work/check" || fail "Linux acdir-check: $(cat "$work/check")"
wine "$windows/acdir-check.exe" "$wdb" >"$work/check" 2>&1 ||
  fail "Windows acdir-check: $(cat "$work/check")"
grep -q "no faults (157 records in use)" "$work/check" ||
  fail "Windows acdir-check: $(cat "$work/check")"
[ "$(wine "$windows/acdir-export.exe" "$wdb" | grep -c 'DESK')" = 120 ] ||
  fail "the Windows export does not list the 120 imported records"
echo "interplay: the lock excludes both ways; 120 records imported side by side; both checks sound"
