#!/bin/sh
# cmake --install lays out a prefix with the program and its four tools in bin/, a man page for
# each in share/man/man1/ that renders without a warning and has every section a reader looks
# for, bash completion for the tools (one script and links), and the README, changelog, licence and
# demo list in share/doc/acdir/; the Debian package's share/doc/acdir as Debian's policy asks. Every option a tool's --help names is in its man page and its completion,
# every option the completion offers is one the tool takes, the completion answers, and the
# installed programs give the project's version and work on a database made from the example
# list.
#
# Usage: install_layout_test.sh CMAKE BUILD_DIR VERSION
set -eu
cmake=$1
build=$2
version=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/acdir-install-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
fail() {
  echo "FAIL: $1"
  exit 1
}

prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
tools="acdir-check acdir-export acdir-import acdir-print"
expected=""
for program in acdir $tools; do
  expected="$expected ./bin/$program ./share/man/man1/$program.1.gz"
done
for tool in $tools; do
  expected="$expected ./share/bash-completion/completions/$tool"
done
expected="$expected ./share/doc/acdir/CHANGELOG.md ./share/doc/acdir/LICENSE"
expected="$expected ./share/doc/acdir/README.md ./share/doc/acdir/examples/demo_aircraft.csv"
for document in building data-files developers printing screens sharing terminals tools windows; do
  expected="$expected ./share/doc/acdir/doc/$document.md"
done
expected=$(echo "$expected" | tr ' ' '\n' | sed '/^$/d' | sort | tr '\n' ' ')
files=$(cd "$prefix" && find . ! -type d | sort | tr '\n' ' ')
[ "$files" = "$expected" ] || fail "installed files: $files
expected:        $expected"
# The completion once, a link to it for each of the other tools.
for tool in acdir-export acdir-import acdir-print; do
  [ "$(readlink "$prefix/share/bash-completion/completions/$tool")" = acdir-check ] \
    || fail "the completion for $tool is no link to acdir-check"
done

# What the Debian package adds and puts in place of the documents (its components Unspecified
# and debian): share/doc/acdir with copyright and changelog.gz, every other file over 4 kB
# compressed, no second changelog or licence, and no directory named doc within it.
package="$work/package"
"$cmake" --install "$build" --prefix "$package" --component Unspecified >/dev/null
"$cmake" --install "$build" --prefix "$package" --component debian >/dev/null
docs="$package/share/doc/acdir"
[ -f "$docs/copyright" ] && [ -f "$docs/changelog.gz" ] || fail "the package lacks copyright or changelog.gz"
[ -f "$docs/README.md.gz" ] && [ -f "$docs/examples/demo_aircraft.csv.gz" ] \
  || fail "the package's README or example list is not compressed: $(cd "$docs" && find . -type f)"
for file in $(cd "$docs" && find . -type f ! -name copyright ! -name '*.gz'); do
  [ "$(wc -c < "$docs/$file")" -le 4096 ] || fail "the package's $file is over 4 kB and not compressed"
done
[ -z "$(cd "$docs" && find . -name 'CHANGELOG*' -o -name 'LICENSE*' -o -type d -name doc)" ] \
  || fail "the package's share/doc/acdir: $(cd "$docs" && find . | sort | tr '\n' ' ')"
[ "$(cd "$docs" && find . -name '*.md.gz' | wc -l)" = 10 ] || fail "the package lacks documents"

for program in acdir $tools; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
  # The test kit (the headless backend, the fault and kill-at-write file systems and the crash
  # tests' switch) is linked by no installed program.
  for name in ACDIR_TEST_KILL_AT_WRITE HeadlessBackend FaultFileSystem KillAtWriteFileSystem; do
    ! grep -q "$name" "$prefix/bin/$program" || fail "bin/$program holds the test kit's $name"
  done
  [ "$("$prefix/bin/$program" --version)" = "$program $version" ] \
    || fail "$program --version does not say $version"
done

# Man pages: no warning from man (groff -ww), and the sections in place.
for program in acdir $tools; do
  page="$prefix/share/man/man1/$program.1.gz"
  warnings=$(LC_ALL=C MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) \
    || fail "man $program: $warnings"
  [ -z "$warnings" ] || fail "man $program warns: $warnings"
  sections=$(gzip -dc "$page" | sed -n 's/^\.SH "*\([^"]*\)"*$/\1/p' | tr '\n' '|')
  want="NAME|SYNOPSIS|DESCRIPTION|OPTIONS|EXIT STATUS|ENVIRONMENT|FILES|EXAMPLES|SEE ALSO|"
  [ "$program" = acdir ] && want=$(echo "$want" | sed 's/OPTIONS|/OPTIONS|KEYS|/')
  [ "$sections" = "$want" ] || fail "man $program has the sections $sections"
  rendered=$(LC_ALL=C MANWIDTH=80 man -l "$page" 2>/dev/null)
  echo "$rendered" | grep -q "^NAME" || fail "man $program renders no NAME"
  wide=$(echo "$rendered" | awk 'length($0) > 80')
  [ -z "$wide" ] || fail "man $program has lines wider than 80 columns: $wide"
done

# Completion, as bash calls it: COMP_WORDS split at blanks and "=", the cursor in the last word.
completion="$prefix/share/bash-completion/completions"
complete_line() { # TOOL WORD...: prints the candidates for the last word, one a line
  bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _acdir_tools "$1" "${COMP_WORDS[COMP_CWORD]}"; printf "%s\n" "${COMPREPLY[@]}"' \
    sh "$completion/$1" "$@"
}
for tool in $tools; do
  bash -n "$completion/$tool" || fail "completion for $tool does not parse"
  page="$prefix/share/man/man1/$tool.1.gz"
  offered=$(complete_line "$tool" -- | tr '\n' ' ')
  for option in $("$prefix/bin/$tool" --help | grep -o -e '--[a-z][a-z-]*' | sort -u); do
    case " $offered " in *" $option "*) ;; *) fail "completion for $tool lacks $option" ;; esac
    gzip -dc "$page" | sed 's/\\-/-/g' | grep -q -e "$option" || fail "man $tool lacks $option"
  done
  # The other way round: the tool takes each option offered (with a value where it needs one).
  for option in $offered; do
    "$prefix/bin/$tool" --help "$option" >/dev/null 2>&1 \
      || "$prefix/bin/$tool" --help "$option=x" >/dev/null 2>&1 \
      || fail "completion for $tool offers $option, which $tool does not take"
  done
done
[ "$(complete_line acdir-import --dr)" = --dry-run ] || fail "completing --dr"
[ "$(complete_line acdir-print --paper = | tr '\n' ' ')" = "letter a4 " ] \
  || fail "completing --paper="
mkdir "$work/dirs" "$work/dirs/NV" && touch "$work/dirs/NVPARM.OVL"
[ "$(cd "$work/dirs" && complete_line acdir-check N)" = NV ] \
  || fail "acdir-check completes only directories"
[ "$(cd "$work/dirs" && complete_line acdir-export --output = N | tr '\n' ' ')" \
  = "NV NVPARM.OVL " ] || fail "--output= completes files"
[ "$(cd "$work/dirs" && complete_line acdir-import -d tab NV N | tr '\n' ' ')" \
  = "NV NVPARM.OVL " ] || fail "acdir-import's second operand completes files"
[ "$(complete_line acdir-import -d '' | tr '\n' ' ')" = ", ';' '|' tab " ] \
  || fail "completing acdir-import -d"

# The installed tools on a database made from the installed example list.
example="$prefix/share/doc/acdir/examples/demo_aircraft.csv"
mkdir -p "$work/demo/NV/AIRCRAFT"
"$build/acdir-seed" "$work/demo" "$example" >/dev/null || fail "acdir-seed with the example list"
[ "$(od -An -td2 -N2 "$work/demo/NV/AIRCRAFT/RECORD.IDX" | tr -d ' ')" = 38 ] \
  || fail "the example list did not give 36 aircraft after the sample"
"$prefix/bin/acdir-check" "$work/demo/NV/AIRCRAFT" >/dev/null || fail "the installed acdir-check"
"$prefix/bin/acdir-export" "$work/demo/NV/AIRCRAFT" 2>/dev/null | sed 2d \
  | cmp -s - "$example" || fail "the installed acdir-export"
"$prefix/bin/acdir-print" --help | grep -q '^Usage: acdir-print' || fail "the installed acdir-print"
echo "install layout: all checks passed"
