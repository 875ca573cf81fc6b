#!/usr/bin/env bash
# Builds the Debian package of Kresmar in build-package (installing what the
# build needs, with apt-get as root and sudo otherwise) and prints the path
# of the .deb as the last line of its output.
#
#   scripts/build-package.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KRESMAR_PACKAGE_BUILD_DIR:-$ROOT/build-package}"

"$ROOT/scripts/install-deps.sh" >&2
# Debian's hardening flags (stack protector, fortified calls, read-only
# relocations bound at start-up), as a distribution's build would use them.
flags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) \
$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
ldflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" \
  -DKRESMAR_BUILD_TESTS=OFF -DKRESMAR_BUILD_BENCH=OFF -DKRESMAR_ENGINE_ONLY=OFF >&2
cmake --build "$BUILD" -j"$(nproc)" >&2
rm -f "$BUILD"/kresmar_*.deb
(cd "$BUILD" && cpack -G DEB) >&2
debs=("$BUILD"/kresmar_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "build-package: cpack made no package" >&2
  exit 1
fi
echo "${debs[0]}"
