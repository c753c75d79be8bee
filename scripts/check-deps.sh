#!/bin/sh
# check-deps.sh [run|test|package] [--have]: makes sure the Debian packages a target needs are
# installed:
#   run      the program, the demo seeder and the demo (`make run`): a compiler, CMake and
#            ncursesw, nothing of the tests;
#   test     everything the builds and the tests need (`make build`, `make test`; the default);
#   package  that and lintian (`make package`).
# As root it installs what is missing; otherwise it prints the apt-get line for whoever is root
# (su, or sudo where it is set up) and fails. With --have it installs and prints nothing and
# only answers, by its status, whether all of them are there.
set -eu
RUN="cmake make g++ pkg-config libncurses-dev ncurses-term"
TEST="$RUN libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libfuse3-dev fuse3 tmux \
clang clang-format libcairo2-dev fonts-dejavu-core poppler-utils cups-client dpkg-dev man-db \
groff-base g++-mingw-w64-x86-64-posix googletest wine wine64"
case "${1:-test}" in
  run) PACKAGES=$RUN ;;
  test) PACKAGES=$TEST ;;
  package) PACKAGES="$TEST lintian" ;;
  *) echo "usage: check-deps.sh [run|test|package] [--have]" >&2; exit 2 ;;
esac
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
[ "${2:-}" = --have ] && exit 1
if [ "$(id -u)" = 0 ]; then
  echo "Installing:$missing"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
else
  echo "Missing Debian packages. Have them installed as root (su -, or sudo where it is set up):"
  echo "  apt-get install$missing"
  exit 1
fi
