#!/usr/bin/env bash
# Builds Kresmar's window and renderer (installing what is missing) into
# build/bin and starts the window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKRESMAR_BUILD_TESTS=OFF -DKRESMAR_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build" --target kresmar kresmar-render
exec "$root/build/bin/kresmar" "$@"
