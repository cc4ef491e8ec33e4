#!/bin/sh
# Runs the launcher on the demo menu when there is a display; without one, renders the demo's
# screens to PNG files with inimenu-preview and says where they are.
set -eu
build=${1:-build/linux}
top=$(cd "$(dirname "$0")/.." && pwd)
bin="$top/$build"
demo="$top/examples/demo"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  cd "$demo"
  exec "$bin/app/inimenu"
fi

out="$top/$build/demo-screens"
mkdir -p "$out"
echo "No display (DISPLAY is not set): rendering the demo's screens instead."
render() {
  name=$1; shift
  "$bin/tools/preview/inimenu-preview" --root "$demo" --out "$out/$name.png" "$@" >/dev/null
  echo "  $out/$name.png"
}
for lang in enu deu; do
  render "$lang-top" "$demo/$lang.ini"
  render "$lang-top-hover" --hover 0 "$demo/$lang.ini"
done
echo "Open these PNG files to see the screens; run 'make demo' on a desktop to use the menu."
