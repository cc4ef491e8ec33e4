#!/bin/sh
# Verifies that a release can be made again: builds the launchers twice from clean copies of a
# commit (default HEAD) in two folders of different paths, makes the demo's medium from each with
# SOURCE_DATE_EPOCH set to the commit's time, and compares the launchers and the images byte for
# byte. Exit status 0 when they are the same.
#
#   scripts/reproducible.sh [COMMIT]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
commit=${1:-HEAD}
work=$(mktemp -d "${TMPDIR:-/tmp}/inimenu-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH

for copy in first second/deeper; do
  mkdir -p "$work/$copy"
  git -C "$top" archive "$commit" | tar -x -C "$work/$copy"
  echo "reproducible: building $copy"
  (cd "$work/$copy" && scripts/make-medium.sh >"$work/${copy%%/*}.log" 2>&1) ||
    { cat "$work/${copy%%/*}.log" >&2; exit 1; }
done

status=0
for file in build/linux/app/inimenu build/mingw32/app/inimenu.exe build/mingw32/examples/hello.exe \
            build/inimenu-medium.iso; do
  if cmp "$work/first/$file" "$work/second/deeper/$file"; then
    echo "reproducible: $file is the same"
  else
    status=1
  fi
done
exit $status
