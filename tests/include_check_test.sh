#!/bin/sh
# scripts/check-includes.sh on small trees: includes down the order and within a folder pass, as
# do system and library headers in angle brackets; an include up, one between the siblings
# records/ and search/, one into tests/ or the test kit from a product folder, one of the
# project's own headers in angle brackets, one of a test framework's headers in a product folder
# and one whose path goes through .. fail, each listed with its file and line.
#
# Usage: include_check_test.sh SOURCE_DIR
set -eu
check="$1/scripts/check-includes.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/acdir-includes-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
fail() { echo "FAIL: $1"; exit 1; }

# tree NAME FILE LINE...: a tree holding platform/base.h and FILE with the given lines.
tree() {
  dir="$work/$1"
  file="$dir/$2"
  shift 2
  mkdir -p "$dir/platform" "$(dirname "$file")"
  echo '#pragma once' > "$dir/platform/base.h"
  printf '%s\n' "$@" >> "$file"
}

tree good shell/menu.cpp '#include <string>' '#include "shell/menu.h"' '#include "records/a.h"' \
  '#  include "platform/base.h"' '#include "search/b.h"' '#include <sys/stat.h>'
sh "$check" "$work/good" >/dev/null || fail "includes down the order were refused"

tree up data/file.h '#pragma once' '#include "platform/base.h"' '#include "shell/program.h"'
out=$(sh "$check" "$work/up") && fail "an include up was taken"
echo "$out" | grep -q '^data/file.h:3: #include "shell/program.h" runs up' \
  || fail "the include up was not listed: $out"

tree sideways records/edit.cpp '#include "search/state.h"'
out=$(sh "$check" "$work/sideways") && fail "an include between siblings was taken"
echo "$out" | grep -q '^records/edit.cpp:1: #include "search/state.h" runs sideways' \
  || fail "the include between siblings was not listed: $out"

tree tests screen/view.cpp '#include "tests/support/scenario.h"'
sh "$check" "$work/tests" >/dev/null && fail "an include of tests/ from a layer was taken"

tree testkit tools/tool.cpp '#include "testkit/kill_at_write.h"'
out=$(sh "$check" "$work/testkit") && fail "an include of the test kit from a product folder was taken"
echo "$out" | grep -q '^tools/tool.cpp:1: #include "testkit/kill_at_write.h" runs up' \
  || fail "the include of the test kit was not listed: $out"

tree framework data/file.cpp '#include <gtest/gtest.h>' '#include <benchmark/benchmark.h>' \
  '#include <vterm.h>'
out=$(sh "$check" "$work/framework") && fail "a test framework's header in a product folder was taken"
for line in 1:gtest/gtest.h 2:benchmark/benchmark.h 3:vterm.h; do
  echo "$out" | grep -q "^data/file.cpp:${line%%:*}: #include <${line#*:}> is a test framework's header" \
    || fail "the test framework's header ${line#*:} was not listed: $out"
done

tree angled data/file.cpp '#include <string>' '#include <shell/program.h>' '#include <data/a.h>'
out=$(sh "$check" "$work/angled") && fail "an own header in angle brackets was taken"
echo "$out" | grep -q "^data/file.cpp:2: #include <shell/program.h> names the project's own header" \
  || fail "the include in angle brackets was not listed: $out"
echo "$out" | grep -q "^data/file.cpp:3: #include <data/a.h> names the project's own header" \
  || fail "an own folder's header in angle brackets was not listed: $out"

tree dotdot data/file.cpp '#include "data/../shell/program.h"' '#include "../shell/x.h"' \
  '#include "data/a.h"'
out=$(sh "$check" "$work/dotdot") && fail "a path through .. was taken"
echo "$out" | grep -q '^data/file.cpp:1: #include "data/../shell/program.h" goes through \.\.' \
  || fail "the path through .. was not listed: $out"
echo "$out" | grep -q '^data/file.cpp:2: #include "../shell/x.h" goes through \.\.' \
  || fail "the path starting with .. was not listed: $out"
echo "$out" | grep -q '^data/file.cpp:3:' && fail "an include of its own folder was listed: $out"
echo "include check: all checks passed"
