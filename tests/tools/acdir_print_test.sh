#!/bin/sh
# acdir-print on a captured listing (listing.prn: a full listing of 51 records after SHEET PAPER,
# one 66-line block and a second sheet that the following search of CESSNA shares, closed by
# its form feed): the text, the PDF read back with poppler's pdfinfo, pdffonts and pdftotext,
# --lp through a fake lp on PATH (also reading a named pipe), and the exit statuses.
#
# Usage: acdir_print_test.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
tool=$2/acdir-print
fixture=$src/tests/tools/listing.prn
work=$(mktemp -d "${TMPDIR:-/tmp}/acdir-print-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
fail() { echo "FAIL: $1"; exit 1; }
# Squeezes runs of blanks, as pdftotext places words by their position on the page.
squeeze() { tr -s ' '; }
expect_status() {  # expect_status STATUS WHAT COMMAND...
  want=$1; what=$2; shift 2
  set +e; "$@" >"$work/out" 2>"$work/err"; got=$?; set -e
  [ "$got" = "$want" ] || fail "$what: exit status $got, not $want ($(cat "$work/err"))"
}

# --help
expect_status 0 "--help" "$tool" --help
grep -q '^Usage: acdir-print --text|--pdf|--lp' "$work/out" || fail "--help shows the usage"

# Text: two sheets, a form feed before the second, UTF-8 glyphs, the 66-line block kept.
"$tool" --text -o "$work/listing.txt" "$fixture"
[ "$(tr -cd '\f' < "$work/listing.txt" | wc -c)" = 1 ] || fail "one form feed between two sheets"
grep -q 'SKÅNE FLYG Ä' "$work/listing.txt" || fail "code page 437 letters as UTF-8"
grep -q "$(printf '\r')" "$work/listing.txt" && fail "no carriage returns in the text"
# Sheet 1 ends with the totals block (its five empty lines are not written): 61 lines.
[ "$(awk '/\f/ { print NR - 1; exit }' "$work/listing.txt")" = 61 ] || fail "sheet 1 has 61 lines"
sed -n 60p "$work/listing.txt" | grep -qx ' \{17\}Matches Total =  50   |   Total Searched  50' \
  || fail "line 60 of sheet 1 is the totals line"
sed -n 62p "$work/listing.txt" | grep -q "$(printf '^\f')   12-22-2026   Searching  LISTING ALL.*Page 2 *\$" \
  || fail "sheet 2 starts with the heading of page 2"
# The same from standard input.
"$tool" --text < "$fixture" | cmp -s - "$work/listing.txt" || fail "standard input reads the same"

# PDF, Letter: two pages in DejaVu Sans Mono, the text where it was printed.
"$tool" --pdf -o "$work/listing.pdf" "$fixture"
pdfinfo "$work/listing.pdf" > "$work/info"
grep -q '^Pages: *2$' "$work/info" || fail "the PDF has 2 pages"
grep -q '^Page size: *612 x 792 pts' "$work/info" || fail "Letter paper by default"
grep -q '^Title: *listing.prn$' "$work/info" || fail "the input's name as the title"
pdffonts "$work/listing.pdf" | grep -q 'DejaVuSansMono ' || fail "DejaVu Sans Mono is the face"
[ "$(pdffonts "$work/listing.pdf" | tail -n +3 | wc -l)" = 1 ] || fail "one face only"
pdftotext -layout -f 1 -l 1 "$work/listing.pdf" - | squeeze > "$work/page1"
pdftotext -layout -f 2 -l 2 "$work/listing.pdf" - | squeeze > "$work/page2"
grep -q '^ 12-22-2026 Searching LISTING ALL Page 1 *$' "$work/page1" || fail "page 1 heading"
grep -q '^ 8 SKÅNE FLYG Ä SAAB 1951 1 16000 90 880 *$' "$work/page1" || fail "record 8 on page 1"
grep -q '^ 51 BEECH BARON 58 51 BEECH 1979 2 20688 1200 4310 *$' "$work/page1" \
  || fail "record 51, the 50th, on page 1"
grep -q 'Matches Total = 50 | Total Searched 50' "$work/page1" || fail "page 1 totals"
grep -q 'ZLIN' "$work/page1" && fail "record 52 is not on page 1"
grep -q '^ 52 ZLIN Z-242 MORAVAN 1995 1 16000 200 1900 *$' "$work/page2" || fail "record 52 on page 2"
grep -q 'Matches Total = 51 | Total Searched 51' "$work/page2" || fail "closing totals on page 2"
grep -q 'Searching MANUFACTURER CESSNA Page 1' "$work/page2" || fail "the search on page 2"
grep -q '^ 4 CESSNA 172 CESSNA 1975 1 13500 820 5290 *$' "$work/page2" || fail "the search's records"
# A4.
"$tool" --pdf --paper a4 -o "$work/a4.pdf" "$fixture"
pdfinfo "$work/a4.pdf" | grep -q '^Page size: *595.27[0-9]* x 841.8[89][0-9]* pts (A4)' \
  || fail "A4 paper"
pdfinfo "$work/a4.pdf" | grep -q '^Pages: *2$' || fail "A4: 2 pages"

# --lp: a fake lp on PATH records its arguments, one a line, and what it was given to print.
mkdir "$work/bin"
cat > "$work/bin/lp" <<'LP'
#!/bin/sh
printf '%s\n' "$@" > "$LP_LOG.args"
cat > "$LP_LOG.job"
exit "${LP_STATUS:-0}"
LP
chmod +x "$work/bin/lp"
export LP_LOG="$work/lp"
PATH="$work/bin:$PATH" "$tool" --lp --paper a4 -d 'Office Printer;rm -rf ~' "$fixture"
printf '%s\n' -d 'Office Printer;rm -rf ~' -o media=A4 -t listing.prn > "$work/want.args"
cmp -s "$work/want.args" "$work/lp.args" || fail "lp's arguments: $(cat "$work/lp.args")"
pdfinfo "$work/lp.job" | grep -q '^Pages: *2$' || fail "lp was given the 2-page PDF"
pdftotext "$work/lp.job" - | grep -q 'ZLIN Z-242' || fail "lp's PDF holds the listing"

# --lp reading a named pipe, as dosdevices/lpt1 can be: the job goes when the writer closes it.
rm -f "$work/lp.args" "$work/lp.job"
mkfifo "$work/lpt1"
PATH="$work/bin:$PATH" "$tool" --lp "$work/lpt1" &
reader=$!
cat "$fixture" > "$work/lpt1"
wait "$reader" || fail "--lp from a named pipe"
printf '%s\n' -t lpt1 > "$work/want.args"  # no --paper: the printer's own paper stands
cmp -s "$work/want.args" "$work/lp.args" || fail "lp's arguments for the pipe: $(cat "$work/lp.args")"
pdfinfo "$work/lp.job" | grep -q '^Pages: *2$' || fail "the pipe's listing reached lp whole"

# Could not run (2): lp fails, lp is missing, the output cannot be written, no DejaVu Sans Mono.
LP_STATUS=1 expect_status 2 "lp fails" env PATH="$work/bin:$PATH" "$tool" --lp "$fixture"
grep -q 'lp failed (exit status 1)' "$work/err" || fail "lp's failure is reported"
expect_status 2 "lp missing" env PATH="$work/nothing" "$tool" --lp "$fixture"
grep -q 'cannot start lp' "$work/err" || fail "a missing lp is reported"
expect_status 2 "unwritable output" "$tool" --pdf -o "$work/no/such/dir/x.pdf" "$fixture"
printf '<?xml version="1.0"?>\n<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n' \
  "$work/bin" "$work/cache" > "$work/fonts.conf"
expect_status 2 "no DejaVu Sans Mono" env FONTCONFIG_FILE="$work/fonts.conf" \
  "$tool" --pdf -o "$work/x.pdf" "$fixture"
grep -q 'DejaVu Sans Mono is not installed (Debian package fonts-dejavu-core)' "$work/err" \
  || fail "the missing face is named"

# Usage errors (2), with the hint.
for args in "$fixture" "--text --pdf $fixture" "--text --color $fixture" \
    "--pdf --paper legal $fixture" "--pdf -o" "--text $fixture $fixture"; do
  # shellcheck disable=SC2086
  expect_status 2 "usage error: $args" "$tool" $args
  grep -q "^Try 'acdir-print --help' for more information.\$" "$work/err" \
    || fail "usage error $args: the hint"
done
expect_status 0 "--version" "$tool" --version
grep -q '^acdir-print [0-9][0-9.]*$' "$work/out" || fail "--version shows the version"
"$tool" --text --output=- "$fixture" | cmp -s - "$work/listing.txt" || fail "--output=- is standard output"
expect_status 2 "standard output full" sh -c '"$0" --text "$1" > /dev/full' "$tool" "$fixture"
grep -q 'cannot write standard output' "$work/err" || fail "a full standard output is reported"

# Bad input (1).
: > "$work/empty.prn"
printf '\r\n\r\n\f\r\n' > "$work/blank.prn"
expect_status 1 "missing input" "$tool" --text "$work/none.prn"
expect_status 1 "a directory as input" "$tool" --text "$work"
grep -q 'is a directory' "$work/err" || fail "a directory as input is said in words"
expect_status 1 "empty input" "$tool" --text "$work/empty.prn"
expect_status 1 "nothing printed" "$tool" --pdf -o "$work/x.pdf" "$work/blank.prn"
grep -q 'nothing printed in' "$work/err" || fail "an input without print is reported"
echo "acdir-print: all checks passed"
