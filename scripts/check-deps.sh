#!/bin/sh
# check-deps.sh [package]: makes sure the Debian packages the build and the tests need are
# installed (with "package", also those `make package` needs). As root it installs what is
# missing; otherwise it prints the apt-get line to run and fails.
set -eu
PACKAGES="cmake make g++ pkg-config libncurses-dev ncurses-term libgtest-dev libgmock-dev \
libbenchmark-dev libvterm-dev libfuse3-dev fuse3 tmux clang clang-format libcairo2-dev fonts-dejavu-core \
poppler-utils cups-client dpkg-dev man-db groff-base \
g++-mingw-w64-x86-64-posix googletest wine wine64"
if [ "${1:-}" = package ]; then
  PACKAGES="$PACKAGES lintian"
fi
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "Installing:$missing"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null
else
  echo "Missing packages. Run:"
  echo "  sudo apt-get install$missing"
  exit 1
fi
