#!/usr/bin/env bash
# Builds the Debian package, installs it, starts the installed program in its
# own X server and takes a screenshot of its window, then closes the window
# and checks that the program ends.
#
#   scripts/package-check.sh [screenshot.png]     (default docs/installed.png)
#
# Needs root or sudo: it installs its tools and the package with apt-get.
# Build directory: build-package.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-package"
SHOT="${1:-$ROOT/docs/installed.png}"
case "$SHOT" in /*) ;; *) SHOT="$PWD/$SHOT" ;; esac
WINDOW_TIMEOUT=${KRESMAR_WINDOW_TIMEOUT:-30}
EXIT_TIMEOUT=${KRESMAR_EXIT_TIMEOUT:-10}

log() { printf '== %s\n' "$*"; }
fail() { printf 'package-check: FAILED: %s\n' "$*" >&2; exit 1; }

. "$ROOT/scripts/lib/apt.sh"

# Tools: command -> Debian package (the build's own come with
# build-package.sh).
need=()
for pair in Xvfb:xvfb \
            xdotool:xdotool wmctrl:wmctrl openbox:openbox; do
  command -v "${pair%%:*}" >/dev/null 2>&1 || need+=("${pair#*:}")
done
# The stand-in convert/import some machines carry cannot grab a screen.
[ -x /usr/bin/import ] || need+=(imagemagick)
if [ ${#need[@]} -gt 0 ]; then
  log "installing ${need[*]}"
  apt_install "${need[@]}"
fi

log "building the package in $BUILD"
DEB="$(KRESMAR_PACKAGE_BUILD_DIR="$BUILD" "$ROOT/scripts/build-package.sh" | tail -n1)"
[ -f "$DEB" ] || fail "cpack made no package"
dpkg-deb --field "$DEB" Package Version Depends

log "installing $DEB"
# --reinstall: a rebuilt package of the same version must still replace the
# installed files.
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall "$DEB"
[ -x /usr/bin/kresmar ] || fail "/usr/bin/kresmar is not installed"
[ -x /usr/bin/kresmar-render ] || fail "/usr/bin/kresmar-render is not installed"
APP_ID=io.github.kresmar.Kresmar
for f in /usr/share/applications/$APP_ID.desktop \
         /usr/share/metainfo/$APP_ID.metainfo.xml \
         /usr/share/man/man1/kresmar.1.gz /usr/share/man/man1/kresmar-render.1.gz \
         /usr/share/bash-completion/completions/kresmar-render \
         /usr/share/zsh/vendor-completions/_kresmar-render \
         /usr/share/fish/vendor_completions.d/kresmar-render.fish \
         /usr/share/doc/kresmar/copyright /usr/share/doc/kresmar/changelog.gz \
         /usr/share/icons/hicolor/scalable/apps/kresmar.svg \
         /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/kresmar.png; do
  [ -f "$f" ] || fail "$f is not installed"
done
log "the Python module from Debian's python3"
/usr/bin/python3 -c "import kresmar; print(kresmar.render(kresmar.Recipe(), 36000).shape)" \
  || fail "the Python module kresmar does not draw"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate /usr/share/applications/$APP_ID.desktop
fi
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net /usr/share/metainfo/$APP_ID.metainfo.xml
fi
# The command line answers without a display.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/kresmar --version ||
  fail "kresmar --version failed"
# The renderer draws and saves without a display.
render_dir="$(mktemp -d)"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/kresmar-render "$render_dir/r.png" &&
  [ -s "$render_dir/r.png" ] || fail "kresmar-render failed"
rm -rf "$render_dir"

# A display nobody uses.
display=""
for n in $(seq 91 199); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || fail "no free X display between :91 and :199"

WORK="$(mktemp -d)"
xvfb_pid="" wm_pid="" app_pid=""
cleanup() {
  for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

log "starting Xvfb :$display"
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$WORK/xvfb.log" >&2; fail "Xvfb did not start"; }
  sleep 0.1
done
export DISPLAY=":$display"
# A window manager, so that closing the window goes the usual way (the
# manager asks the program to close it).
openbox >"$WORK/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

mkdir -m 700 "$WORK/runtime"
log "starting /usr/bin/kresmar"
env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK/runtime" \
  /usr/bin/kresmar >"$WORK/kresmar.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq $((WINDOW_TIMEOUT * 10))); do
  window="$(xdotool search --onlyvisible --name '^Kresmar$' 2>/dev/null | head -n1 || true)"
  [ -n "$window" ] && break
  if ! kill -0 "$app_pid" 2>/dev/null; then
    rc=0; wait "$app_pid" || rc=$?; app_pid=""
    cat "$WORK/kresmar.log" >&2
    fail "kresmar ended (exit code $rc) before its window appeared"
  fi
  sleep 0.1
done
[ -n "$window" ] || { cat "$WORK/kresmar.log" >&2; fail "no window named Kresmar within ${WINDOW_TIMEOUT}s"; }
log "window $window: $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"

sleep 1  # let the first paint finish
mkdir -p "$(dirname "$SHOT")"
import -display ":$display" -window root "$SHOT"
log "screenshot: $SHOT"

log "closing the window"
wmctrl -i -c "$window"
rc=""
for _ in $(seq $((EXIT_TIMEOUT * 10))); do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    rc=0; wait "$app_pid" || rc=$?
    app_pid=""
    break
  fi
  sleep 0.1
done
if [ -z "$rc" ]; then
  cat "$WORK/kresmar.log" >&2
  fail "kresmar still runs ${EXIT_TIMEOUT}s after its window was closed"
fi
if [ -s "$WORK/kresmar.log" ]; then
  log "kresmar printed:"; cat "$WORK/kresmar.log"
fi
[ "$rc" -eq 0 ] || fail "kresmar exited with code $rc after closing"
log "package check passed: installed, window shown, closed, exit code 0"
