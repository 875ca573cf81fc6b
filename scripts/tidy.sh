#!/usr/bin/env bash
# Runs clang-tidy's fault-finding checks (.clang-tidy) over the program's
# sources, with the compile commands of a build made by scripts/test.sh.
#
#   scripts/tidy.sh               every source under src/
#   scripts/tidy.sh BASE          the sources changed since the revision BASE
#   KRESMAR_BUILD_DIR=dir scripts/tidy.sh ...   (default: build)
#
# Installs clang-tidy when it is missing. Exits non-zero on any finding.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KRESMAR_BUILD_DIR:-$ROOT/build}"
. "$ROOT/scripts/lib/apt.sh"
command -v clang-tidy >/dev/null 2>&1 || apt_install --no-install-recommends clang-tidy
if [ ! -f "$BUILD/compile_commands.json" ]; then
  echo "tidy: $BUILD/compile_commands.json is missing; run scripts/test.sh first" >&2
  exit 2
fi
cd "$ROOT"
if [ $# -gt 0 ]; then
  mapfile -t files < <(git diff --name-only --diff-filter=d "$1" -- 'src/*.cpp' 'src/*.h' |
                       sed 's/\.h$/.cpp/' | sort -u)
else
  mapfile -t files < <(git ls-files 'src/*.cpp')
fi
# Only sources this build compiles (a header changed stands for its source).
sources=()
for file in "${files[@]}"; do
  [ -f "$file" ] && grep -q "\"file\": \"$ROOT/$file\"" "$BUILD/compile_commands.json" &&
    sources+=("$file")
done
echo "tidy: ${#sources[@]} sources"
[ ${#sources[@]} -eq 0 ] && exit 0
printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -n 1 clang-tidy -p "$BUILD" --quiet 2>/dev/null
