#!/usr/bin/env bash
# Cross-compiles the engine and its tests for 64-bit Windows with MinGW-w64
# and runs the tests under Wine.
#
#   scripts/check-windows-engine.sh
#
# Installs g++-mingw-w64-x86-64, wine, wine64 and googletest when missing
# (apt-get as root, else through sudo). Build directory: build-mingw, with
# its own Wine prefix inside. Exits non-zero when the build or a test fails.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-mingw"

log() { printf '== %s\n' "$*"; }
fail() { printf 'check-windows-engine: FAILED: %s\n' "$*" >&2; exit 1; }
. "$ROOT/scripts/lib/apt.sh"

need=()
command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1 || need+=(g++-mingw-w64-x86-64)
command -v cmake >/dev/null 2>&1 || need+=(cmake)
{ command -v wine64 >/dev/null 2>&1 || [ -x /usr/lib/wine/wine64 ]; } || need+=(wine wine64)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
if [ ${#need[@]} -gt 0 ]; then
  log "installing ${need[*]}"
  apt_install "${need[@]}"
fi

WINE="$(command -v wine64 || echo /usr/lib/wine/wine64)"
WINESERVER="$(command -v wineserver || echo /usr/lib/wine/wineserver64)"
export WINEPREFIX="$BUILD/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko: the tests are console programs, and nothing is fetched.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

mkdir -p "$BUILD"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  log "creating the Wine prefix $WINEPREFIX"
  "$WINE" wineboot --init >/dev/null 2>&1 || true
fi
# One Wine server for the whole run (test discovery starts many programs).
"$WINESERVER" -p 30 2>/dev/null || true  # exits 2 when one already runs
trap '"$WINESERVER" -k 2>/dev/null || true' EXIT

log "configuring $BUILD"
cmake -S "$ROOT" -B "$BUILD" \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKRESMAR_ENGINE_ONLY=ON -DKRESMAR_BUILD_BENCH=OFF -DKRESMAR_BUILD_TESTS=ON \
  -DKRESMAR_WINEPREFIX="$WINEPREFIX"

log "building"
cmake --build "$BUILD" -j"$(nproc)"

mapfile -t tests < <(find "$BUILD" -name '*.exe' \
  -not -path '*/CMakeFiles/*' -not -path '*/_googletest/*' -not -path "$WINEPREFIX/*" | sort)
if [ ${#tests[@]} -eq 0 ]; then
  fail "the cross build made no test program"
fi

failed=0
for exe in "${tests[@]}"; do
  log "wine ${exe#"$BUILD"/}"
  if ! (cd "$(dirname "$exe")" && "$WINE" "$exe" --gtest_color=no); then
    printf '!! %s failed\n' "${exe#"$BUILD"/}" >&2
    failed=$((failed + 1))
  fi
done

if [ "$failed" -ne 0 ]; then
  fail "$failed of ${#tests[@]} test programs failed under Wine"
fi
log "all ${#tests[@]} test programs passed under Wine"
