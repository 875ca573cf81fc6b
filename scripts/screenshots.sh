#!/usr/bin/env bash
# Makes the pictures of the README and docs/: screenshots of the real
# program under its own Xvfb, driven with keys and clicks (the main window,
# the figure after a few seconds of drawing, both dialogs, and the window
# resized small and large), and the pictures of the README's examples of
# kresmar-render, drawn as written by the renderer beside the program.
# (docs/installed.png, of the installed package, is made by
# scripts/package-check.sh.)
#
#   scripts/screenshots.sh [program] [output folder]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="${1:-$root/build/bin/kresmar}"
out="${2:-$root/docs}"
mkdir -p "$out"

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -u "$fd" display
export DISPLAY=":$display"
work="$(mktemp -d)"
cleanup() { kill "${app:-}" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

HOME="$work" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORMTHEME= "$program" >/dev/null 2>&1 &
app=$!
main=$(xdotool search --sync --onlyvisible --name '^Kresmar$' | head -1)
sleep 1
xdotool windowfocus --sync "$main"
read -r x y < <(xwininfo -id "$main" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
menu=$(( $(xwininfo -id "$main" | awk '/Height/{print $2}') - 536 ))
# Clicks a point given in the window's client area.
click() { xdotool mousemove $((x + $1)) $((y + menu + $2)) click 1; sleep 0.7; }

import -window "$main" "$out/main-window.png"

xdotool key Return      # START
sleep 4
import -window "$main" "$out/drawing.png"
xdotool key Escape      # STOP

click 556 36            # "Čítače"
counters=$(xdotool search --sync --onlyvisible --name '^Nastavení čítačů$' | head -1)
import -window "$counters" "$out/counter-dialog.png"
xdotool windowclose "$counters" 2>/dev/null || true
xdotool windowfocus --sync "$main"

click 612 36            # "Velikost"
size=$(xdotool search --sync --onlyvisible --name '^Velikost Obrázku$' | head -1)
import -window "$size" "$out/picture-size-dialog.png"
xdotool key Escape

xdotool windowmove --sync "$main" 0 0
xdotool windowsize --sync "$main" 420 320
sleep 0.7
import -window "$main" "$out/window-small.png"
xdotool windowsize --sync "$main" 1200 900
sleep 0.7
import -window "$main" "$out/window-large.png"
kill "$app" 2>/dev/null || true

KRESMAR_BIN="$(dirname "$program")" "$root/scripts/readme-examples.sh" "$work/examples" >/dev/null
for picture in render-example.png figure-plain.png figure-density.png poster-preview.png \
               poster-detail.png plotter.svg plotter-preview.png animation.gif; do
  cp "$work/examples/$picture" "$out/"
done
echo "screenshots and examples in $out"
