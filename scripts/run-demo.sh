#!/bin/sh
# Runs the demo menu of examples/demo/: the launcher itself when there is a display; without one,
# the demo's screens rendered to PNG files with inimenu-preview, and says where they are.
#
#   scripts/run-demo.sh [BUILD_DIR [OUT_DIR]]
#
# BUILD_DIR is the build folder (default build/linux, relative to the sources); the screens go to
# OUT_DIR (default BUILD_DIR/demo-screens).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/linux}
case $build in
  /*) ;;
  *) build="$top/$build" ;;
esac
out=${2:-$build/demo-screens}
demo="$top/examples/demo"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  cd "$demo"
  exec "$build/app/inimenu"
fi

mkdir -p "$out"
out=$(cd "$out" && pwd)
echo "There is no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the demo's screens"
echo "are rendered with inimenu-preview instead:"
# render NAME DEFINITION [OPTION...]: one screen, in the C locale (code page 1252).
render() {
  name=$1 definition=$2
  shift 2
  LC_ALL=C "$build/tools/preview/inimenu-preview" --root "$demo" --out "$out/$name.png" "$@" \
    "$demo/$definition" >/dev/null
  echo "  $out/$name.png"
}
render enu-top enu.ini
render enu-top-hover enu.ini --hover 0
render enu-tools enu.ini --menu Tools --hover 2
render enu-extras enu.ini --menu Tools/Extras --hover 0
render deu-top deu.ini
render deu-top-hover deu.ini --hover 0
render deu-tools deu.ini --menu Werkzeuge --hover 2
render deu-extras deu.ini --menu Werkzeuge/Extras --hover 0
echo "Open them with an image viewer. On a desktop, 'make demo' opens the menu itself."
