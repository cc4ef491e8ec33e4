#!/bin/sh
# Installs the Debian 12 packages that building and testing inimenu need, when they are missing.
#   scripts/install-deps.sh build   what building and running the launcher needs
#   scripts/install-deps.sh medium  that, plus the Windows cross build and xorriso (make medium)
#   scripts/install-deps.sh test    that, plus Wine and the test tools
# On a system without apt-get and dpkg it installs nothing: it looks for the programs and
# libraries themselves, names the ones that are missing and fails, or goes on when all are found.
set -eu

what=${1:-build}

build_pkgs="cmake make g++ pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev
  fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra fonts-crosextra-carlito
  fonts-crosextra-caladea xfonts-base zenity xdg-utils libatk1.0-dev libatk-bridge2.0-dev"
medium_pkgs="$build_pkgs g++-mingw-w64-i686-posix xorriso python3"
test_pkgs="$medium_pkgs googletest libgtest-dev libgmock-dev libbenchmark-dev fonts-droid-fallback
  python3-fonttools xvfb xdotool x11-apps x11-utils imagemagick python3 wine wine32:i386
  clang-14 libclang-rt-14-dev llvm-14 libinih-dev hyperfine icoutils zip unzip groff-base
  dbus at-spi2-core python3-pyatspi
  strace time libx11-dev libxtst6"

# Without Debian's tools: the same needs as programs (command names) and libraries (pkg-config
# modules); the fonts and dialog programs are looked up by name.
build_commands="cmake make c++ pkg-config fc-match"
build_modules="sdl2 freetype2 fontconfig libpng"
medium_commands="$build_commands i686-w64-mingw32-g++-posix i686-w64-mingw32-windres xorriso python3
  ldd readelf strip"
test_commands="$medium_commands wine Xvfb xdotool xwininfo xprop import python3 clang++-14 groff
  wrestool zip unzip llvm-cov-14 llvm-profdata-14 dbus-run-session"
test_modules="$build_modules gtest gmock benchmark inih atk-bridge-2.0"

case "$what" in
  build) pkgs=$build_pkgs commands=$build_commands modules=$build_modules ;;
  medium) pkgs=$medium_pkgs commands=$medium_commands modules=$build_modules ;;
  test) pkgs=$test_pkgs commands=$test_commands modules=$test_modules ;;
  *) echo "usage: $0 build|medium|test" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  missing=""
  for c in $commands; do
    command -v "$c" >/dev/null 2>&1 || missing="$missing $c"
  done
  for m in $modules; do
    if ! command -v pkg-config >/dev/null 2>&1 || ! pkg-config --exists "$m"; then
      missing="$missing $m(pkg-config)"
    fi
  done
  if [ -n "$missing" ]; then
    echo "install-deps: no apt-get here, and these are missing:$missing" >&2
    echo "install-deps: install them with this system's package manager and run again" >&2
    exit 1
  fi
  echo "install-deps: no apt-get here; everything needed is present"
  exit 0
fi

missing=""
for p in $pkgs; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
case "$missing" in
  *:i386*)
    if ! dpkg --print-foreign-architectures | grep -q i386; then
      $sudo dpkg --add-architecture i386
    fi ;;
esac
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $missing
