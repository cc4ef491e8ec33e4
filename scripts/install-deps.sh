#!/bin/sh
# Installs the Debian 12 packages that building and testing inimenu need, when they are missing.
#   scripts/install-deps.sh build   what building and running the launcher needs
#   scripts/install-deps.sh test    that, plus the Windows cross build, Wine and the test tools
set -eu

what=${1:-build}

build_pkgs="cmake make g++ pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev
  fonts-liberation2 fonts-dejavu-core xfonts-base zenity xdg-utils"
test_pkgs="$build_pkgs googletest libgtest-dev libgmock-dev libbenchmark-dev fonts-droid-fallback
  g++-mingw-w64-i686-posix xvfb xdotool x11-apps x11-utils imagemagick python3 wine wine32:i386
  clang-14 libclang-rt-14-dev libinih-dev hyperfine icoutils zip unzip"

case "$what" in
  build) pkgs=$build_pkgs ;;
  test) pkgs=$test_pkgs ;;
  *) echo "usage: $0 build|test" >&2; exit 2 ;;
esac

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
