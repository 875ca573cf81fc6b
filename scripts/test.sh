#!/usr/bin/env bash
# Builds Kresmar with its tests and benchmarks (installing what is missing)
# and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KRESMAR_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh" --test
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKRESMAR_BUILD_TESTS=ON -DKRESMAR_BUILD_BENCH=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
      "$@" >/dev/null
cmake --build "$build"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
