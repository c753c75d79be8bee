#!/bin/sh
# prepare-demo.sh BUILD_DIR DEMO_DIR: makes DEMO_DIR a working directory to run the program in,
# with the parameter file NVPARM.OVL (the default line, so the aircraft data directory
# C:\NV\AIRCRAFT\ is DEMO_DIR/NV/AIRCRAFT), a database installed through INSTALL's file work
# holding the sample aircraft and the few dozen of demo_aircraft.csv beside this script, stored
# by acdir-import (acdir-seed runs both), a stand-in for the suite's main program NV/NV.EXE,
# and a printer: dosdevices/lpt1, a link to the file printout.prn, which printed lists are
# appended to.
#
# Running it again keeps what is there: an existing parameter file, database and records are
# left as they are; only what is missing is created.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR DEMO_DIR" >&2
  exit 2
fi
build=$1
demo=$2

seed="$build/acdir-seed"
if [ ! -x "$seed" ]; then
  echo "prepare-demo: $seed is missing; build first (make build)" >&2
  exit 1
fi

# Drive C: is the working directory itself; INSTALL never creates directories.
mkdir -p "$demo/NV/AIRCRAFT"
"$seed" "$demo" "$(dirname "$0")/../tools/demo_aircraft.csv"

stub="$demo/NV/NV.EXE"
if [ ! -e "$stub" ]; then
  cat >"$stub" <<'STUB'
#!/bin/sh
# Stand-in for the suite's main program, which MAIN MENU hands the process over to.
printf '\n  The suite'"'"'s main program (NV.EXE) is not part of this demonstration.\n'
printf '  The aircraft directory program handed over to it; nothing more happens here.\n\n'
printf '  Press Enter to leave. '
read -r answer || true
exit 0
STUB
  chmod +x "$stub"
fi
# LPT1: a file to print later (acdir-print turns it into a PDF or a print job). An lpt1 the
# user has set up is left alone.
mkdir -p "$demo/dosdevices"
lpt="$demo/dosdevices/lpt1"
if [ ! -e "$lpt" ] && [ ! -L "$lpt" ]; then
  ln -s ../printout.prn "$lpt"
fi
if [ "$(readlink "$lpt" || true)" = ../printout.prn ] && [ ! -e "$demo/printout.prn" ]; then
  : >"$demo/printout.prn"
fi
echo "prepare-demo: $demo is ready"
