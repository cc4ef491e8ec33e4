#!/bin/sh
# Makes a medium from a menu folder: the folder's own files (inst.ini, the definition files, their
# pictures and what the items open) with the launchers beside them, as a folder for the root of a
# disc or stick and, with --image, as an ISO 9660 image with Rock Ridge and Joliet.
#
#   scripts/medium.sh [OPTION...] MENU OUT
#   scripts/medium.sh --check PROGRAM MENU     only the check
#
#   --check PROGRAM        refuse a menu in which inimenu-check PROGRAM finds errors, with them
#   --windows EXE          the Windows launcher, as inimenu.exe, and autorun.inf that names it
#   --linux PROGRAM        the Linux launcher, as inimenu, the SDL2 it loads in lib/, and autorun.sh
#   --windows-file PATH FILE
#                          what Windows gets at PATH of the medium instead of the menu's own file.
#                          Without a Linux launcher it replaces that file; beside one, only the
#                          image's Joliet tree, which Windows reads, holds it.
#   --image FILE           also the disc image, its volume ID made from the menu's WindowTitle
#
# The menu's title (its WindowTitle, in the definition file for enu or else the first one that
# inst.ini names) labels the medium. OUT and FILE are replaced only once everything new is complete;
# a refused menu or a failed step leaves them as they were.
set -eu

die() {
  echo "medium: $*" >&2
  exit 1
}

# absolute PATH: the path from anywhere, for programs run in the menu's folder.
absolute() {
  case $1 in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s\n' "$PWD/$1" ;;
  esac
}

# profile FILE SECTION [KEY]: the value of KEY in SECTION of an INI file, read as Windows reads a
# profile (trimmed lines and names, names in any case, the first section of a name and its first
# entry of a key, a value's pair of quotes dropped); without KEY, every key of the section and its
# value, a tab between them, one a line. Prints nothing for what is not there.
profile() {
  tr '\r' '\n' <"$1" | LC_ALL=C awk -v section="$2" -v key="${3-}" '
    function trim(s) { sub(/^[[:space:]\032]+/, "", s); sub(/[[:space:]\032]+$/, "", s); return s }
    BEGIN { section = tolower(trim(section)); key = tolower(trim(key)) }
    { line = trim($0) }
    line == "" { next }
    substr(line, 1, 1) == "[" && index(line, "]") {
      name = substr(line, 2); sub(/\][^]]*$/, "", name); name = tolower(trim(name))
      inside = name == section && !done[name]++
      next
    }
    !inside { next }
    {
      equals = index(line, "=")
      name = tolower(trim(equals ? substr(line, 1, equals - 1) : line))
      if (seen[name]++ || (key != "" && name != key)) next
      if (!equals) { if (key != "") exit; next }
      value = trim(substr(line, equals + 1))
      first = substr(value, 1, 1)
      if (length(value) >= 2 && (first == "\"" || first == "'\''") &&
          substr(value, length(value)) == first)
        value = substr(value, 2, length(value) - 2)
      if (key != "") { print value; exit }
      print trim(substr(line, 1, equals - 1)) "\t" value
    }'
}

# native PATH: a path as a menu writes it (.\images\top.bmp), relative to the menu's folder, as
# the file there; a name that does not exist as written is looked for in any case, as the launcher
# does. Prints nothing when there is no such file.
native() {
  relative=$(printf '%s' "$1" | tr '\\' '/' | sed 's#^\(\./\)*##; s#/\(\./\)*#/#g')
  if [ -z "$relative" ]; then
    return 0
  elif [ -f "$menu/$relative" ]; then
    printf '%s\n' "$menu/$relative"
  else
    find "$menu" -ipath "$menu/$relative" -type f | head -n 1
  fi
}

# Refuses a menu that inimenu-check finds errors in, after it has printed its findings: the whole
# medium as the launcher started in the menu's folder would see it.
check_menu() {
  [ -x "$check" ] || die "cannot run $check"
  "$check" --gnu "$menu" || die "$menu: the menu has errors; no medium made"
}

# The language whose menu names the medium: enu, the launcher's fallback, or else the first one.
menu_language() {
  if [ -n "$(profile "$locator" LocalIniFileRef enu)" ]; then
    echo enu
  else
    profile "$locator" LocalIniFileRef | head -n 1 | cut -f 1
  fi
}

# menu_title LANGUAGE: WindowTitle of that language's definition file.
menu_title() {
  file=$(native "$(profile "$locator" LocalIniFileRef "$1")")
  [ -z "$file" ] || profile "$file" Main WindowTitle
}

# volume_id TITLE LANGUAGE: an ISO 9660 volume ID, at most 32 characters of A-Z, 0-9 and _, from a
# title: letters in capitals, without their accents where the language's texts are Windows-1252
# (all but those the launcher draws in an East Asian or the Cyrillic code page), and every run of
# other characters one _. INIMENU when nothing is left.
volume_id() {
  case $(printf '%s' "$2" | tr 'A-Z' 'a-z') in
    jpn|chs|kor|cht|rus) latin="cat" ;;
    *) latin="unaccent" ;;
  esac
  id=$(printf '%s' "$1" | $latin | LC_ALL=C tr 'a-z' 'A-Z' | LC_ALL=C tr -c 'A-Z0-9' '_' |
       tr -s '_' | sed 's/^_*//' | cut -c 1-32 | sed 's/_*$//')
  printf '%s\n' "${id:-INIMENU}"
}

# Windows-1252 text with its letters' accents dropped (Ü gives U, ß SS, Æ AE).
unaccent() {
  accented='\300-\305\307-\321\322-\326\330-\335\340-\345\347-\361\362-\366\370-\375\377'
  plain='[A*6]C[E*4][I*4]DN[O*5]O[U*4]Y[A*6]C[E*4][I*4]DN[O*5]O[U*4]YY'
  LC_ALL=C sed "s/[$(printf '\306\346')]/AE/g; s/[$(printf '\214\234')]/OE/g;
                s/[$(printf '\336\376')]/TH/g; s/$(printf '\337')/SS/g" |
    LC_ALL=C tr "$accented\\212\\232\\216\\236\\237" "${plain}SSZZY"
}

# autorun.inf for Windows, with CR LF as Windows' own files have: what to start, the icon, and the
# label and AutoPlay text from the menu's title.
write_autorun_inf() {
  {
    printf '[AutoRun]\r\nopen=inimenu.exe\r\nicon=inimenu.exe,0\r\n'
    [ -z "$title" ] || printf 'label=%s\r\naction=%s\r\n' "$title" "$title"
  } >"$1/autorun.inf"
}

# The Linux launcher as inimenu, stripped, with the SDL2 that it loads on this system in lib/ (found
# through its run path $ORIGIN/lib), and autorun.sh, which starts it in the medium's folder.
add_linux() {
  readelf -d "$linux" | grep -q 'R.*PATH.*\[\$ORIGIN/lib\]' ||
    die "$linux has no run path \$ORIGIN/lib: it would not find lib/ on the medium"
  sdl=$(ldd "$linux" | awk '$1 ~ /^libSDL2/ && $2 == "=>" { print $1, $3 }')
  case $sdl in
    *" /"*) ;;
    *) die "$linux: no SDL2 library found for it (ldd)" ;;
  esac
  loader=$(readelf -l "$linux" | sed -n 's/.*program interpreter: \(.*\)]$/\1/p')
  mkdir -p "$1/lib"
  cp "${sdl#* }" "$1/lib/${sdl%% *}"
  chmod 644 "$1/lib/${sdl%% *}"
  strip -o "$1/inimenu" "$linux"
  cat >"$1/autorun.sh" <<EOF
#!/bin/sh
# Starts the menu of this medium on Linux. Desktops that follow the freedesktop convention for
# media offer to run this file when the medium is mounted; by hand: sh autorun.sh. The launcher
# reads inst.ini from the current folder and finds the SDL2 in lib/ through its run path.
cd "\$(dirname "\$0")" || exit 1
if [ -x inimenu ]; then
  exec ./inimenu
fi
# On a stick that keeps no execute permissions (FAT), the system's loader starts it.
exec $loader ./inimenu
EOF
  chmod 755 "$1/inimenu" "$1/autorun.sh"
}

# make_image FOLDER FILE: the ISO 9660 image of the folder, with Rock Ridge (the files' modes as
# mkisofs -r gives them: readable by all, executable by all where executable, owned by root) and
# Joliet (long names for Windows). A file for Windows that differs from the folder's goes into the
# Joliet tree only, under the upper-case name, and the folder's file into the Rock Ridge tree only.
make_image() {
  target=$2
  set -- -map "$1" /
  if [ -n "$windows_path" ] && [ -n "$linux" ]; then
    joliet=$(dirname "/$windows_path")/$(basename "$windows_path" | LC_ALL=C tr 'a-z' 'A-Z')
    [ "$joliet" != "/$windows_path" ] ||
      joliet=$(dirname "/$windows_path")/$(basename "$windows_path" | LC_ALL=C tr 'A-Z' 'a-z')
    set -- "$@" -map "$windows_file" "$joliet" -hide iso_rr "$joliet" -- \
      -hide joliet "/$windows_path" --
  fi
  rm -f "$target.new"
  volume=$(volume_id "$title" "$language")
  xorriso -no_rc -report_about WARNING -outdev "stdio:$target.new" -volid "$volume" -joliet on \
    -compliance joliet_long_names "$@" -find / -exec mkisofs_r -- -commit \
    >"$target.log" 2>&1 || { cat "$target.log" >&2; rm -f "$target.new"; die "xorriso failed"; }
  rm -f "$target.log"
}

usage="usage: $0 [--check PROGRAM] [--windows EXE] [--linux PROGRAM]
       [--windows-file PATH FILE] [--image FILE] MENU OUT, or $0 --check PROGRAM MENU"
check="" windows="" linux="" windows_path="" windows_file="" image=""
while [ $# -gt 0 ]; do
  case $1 in
    --windows-file) [ $# -ge 3 ] || die "$usage" ;;
    -?*) [ $# -ge 2 ] || die "$usage" ;;
  esac
  case $1 in
    --check) check=$(absolute "$2"); shift 2 ;;
    --windows) windows=$2; shift 2 ;;
    --linux) linux=$2; shift 2 ;;
    --windows-file) windows_path=${2#./}; windows_file=$3; shift 3 ;;
    --image) image=$(absolute "$2"); shift 2 ;;
    -*) die "unknown option $1" ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || { [ $# -eq 1 ] && [ -n "$check" ]; } || die "$usage"
[ -d "$1" ] || die "$1 is not a folder"
menu=$(cd "$1" && pwd -P)
locator=$(find "$menu" -maxdepth 1 -iname inst.ini -type f | head -n 1)
[ -n "$locator" ] || die "$menu has no inst.ini, the file that names the menu of each language"
[ -z "$check" ] || check_menu
[ $# -eq 2 ] || exit 0

mkdir -p "$(dirname "$2")"
out=$(cd "$(dirname "$2")" && pwd -P)/$(basename "$2")
case $out/ in
  "$menu"/*) die "the medium $out cannot be made inside the menu's folder $menu" ;;
esac
case $menu/ in
  "$out"/*) die "the menu $menu is inside the folder $out that the medium replaces" ;;
esac
language=$(menu_language)
title=$(menu_title "$language")

new="$out.new"
rm -rf "$new"
mkdir -p "$new"
trap 'rm -rf "$new"' EXIT
cp -RL "$menu/." "$new/"
if [ -n "$windows" ]; then
  cp "$windows" "$new/inimenu.exe"
  write_autorun_inf "$new"
fi
[ -z "$linux" ] || add_linux "$new"
if [ -n "$windows_path" ] && [ -z "$linux" ]; then
  cp "$windows_file" "$new/$windows_path"
fi
[ -z "$image" ] || make_image "$new" "$image"

rm -rf "$out"
mv "$new" "$out"
trap - EXIT
if [ -n "$image" ]; then
  mv "$image.new" "$image"
  echo "medium: $out and $image"
else
  echo "medium: $out"
fi
