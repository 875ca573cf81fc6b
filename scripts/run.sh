#!/usr/bin/env bash
# Builds Kresmar (installing what is missing) and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKRESMAR_BUILD_TESTS=OFF -DKRESMAR_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build" --target kresmar
exec "$root/build/bin/kresmar" "$@"
