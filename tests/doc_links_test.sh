#!/bin/sh
# Every link between the README and the documents in doc/ names a file that exists and, where it
# names a heading (`file.md#heading`), a heading that file has, so that moving or renaming a
# section cannot leave a dead link behind.
#
# Usage: doc_links_test.sh SOURCE_DIR
set -eu
cd "$1"
status=0
# The anchor a Markdown heading gets: lower case, punctuation dropped, blanks as hyphens.
anchors() {
  sed -n 's/^#\{1,6\} //p' "$1" | tr 'A-Z' 'a-z' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}
for page in README.md doc/*.md; do
  dir=$(dirname "$page")
  # Inline links to local files: ](target) with no scheme.
  for target in $(grep -o '](\([^)]*\))' "$page" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*:'); do
    file=${target%%#*}
    anchor=""
    case $target in *'#'*) anchor=${target#*#} ;; esac
    if [ -n "$file" ]; then path="$dir/$file"; else path="$page"; fi
    if [ ! -f "$path" ]; then
      echo "FAIL: $page links to $target: no file $path"
      status=1
    elif [ -n "$anchor" ] && ! anchors "$path" | grep -qx -- "$anchor"; then
      echo "FAIL: $page links to $target: $path has no heading #$anchor"
      status=1
    fi
  done
done
# Every document in doc/ is reached from the README.
for document in doc/*.md; do
  grep -q "]($document)" README.md || { echo "FAIL: the README does not list $document"; status=1; }
done
exit $status
