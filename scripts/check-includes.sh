#!/bin/sh
# check-includes.sh [SOURCE_DIR]: checks that every #include "folder/..." in the layered folders
# runs down the layer order
#   platform <- screen <- data <- records, search <- shell <- tools
# A file may include from its own folder and from the folders to its left; records/ and search/
# are siblings and neither includes the other. testkit/ (the test doubles) stands above the
# product's folders, so no product file includes it; tests/ and bench/ may include anything and
# are not checked. The project's own headers are included in double quotes by their path from the
# root: one in angle brackets (#include <shell/x.h>) and any path through ".." are refused too,
# as they would slip past the order, and so is a test framework's header (GoogleTest, Google
# Benchmark, libvterm), which only tests/ and bench/ use. Lists every include that breaks a rule
# and fails if there is one.
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"

folders=""
for f in platform screen data records search shell tools testkit; do
  [ -d "$f" ] && folders="$folders $f"
done
# shellcheck disable=SC2086 # the folder names are plain words
files=$(find $folders -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' \
  -o -name '*.cpp' \) | sort)
if [ -z "$files" ]; then
  echo "check-includes: no sources under $root" >&2
  exit 2
fi

# shellcheck disable=SC2086 # the paths hold no blanks
awk '
BEGIN {
  n = split("platform screen data records search shell tools testkit tests bench", order, " ")
  split("1 2 3 4 4 5 6 7 8 8", ranks, " ")
  for (i = 1; i <= n; ++i) rank[order[i]] = ranks[i] + 0
  bad = 0
  checked = 0
}
FNR == 1 {
  from = FILENAME
  sub(/\/.*/, "", from)
}
/^[ \t]*#[ \t]*include[ \t]*[<"]/ {
  target = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*/, "", target)
  angled = substr(target, 1, 1) == "<"
  target = substr(target, 2)
  if (angled) sub(/>.*/, "", target)
  else sub(/".*/, "", target)
  to = target
  sub(/\/.*/, "", to)
  through = target ~ /(^|\/)\.\.(\/|$)/
  framework = angled && target ~ /^(gtest|gmock|benchmark)\/|^vterm\.h$/
  if (framework) {
    printf "%s:%d: #include <%s> is a test framework'"'"'s header\n", FILENAME, FNR, target
    ++bad
    ++checked
    next
  }
  if (!through && (target !~ /\// || (angled && !(to in rank)))) next  # a system or library header
  ++checked
  if (through) {
    why = "goes through .."
  } else if (angled) {
    why = "names the project'"'"'s own header in angle brackets"
  } else if (to == from) {
    next
  } else if (!(to in rank)) {
    why = to " is no layer"
  } else if (rank[to] > rank[from]) {
    why = "runs up: " to " is above " from
  } else if (rank[to] == rank[from]) {
    why = "runs sideways: " from " and " to " are siblings"
  } else {
    next
  }
  if (angled) printf "%s:%d: #include <%s> %s\n", FILENAME, FNR, target, why
  else printf "%s:%d: #include \"%s\" %s\n", FILENAME, FNR, target, why
  ++bad
}
END {
  if (bad > 0) {
    printf "check-includes: %d of %d includes break the layer order\n", bad, checked
    exit 1
  }
  printf "check-includes: all %d includes run down the layer order\n", checked
}' $files
