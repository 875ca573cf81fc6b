#!/usr/bin/env bash
# Builds the PNG recipe reader's fuzzer with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs it.
#
#   scripts/fuzz-picture.sh [seconds] [jobs]       (default: 300 seconds, 4 jobs)
#   scripts/fuzz-picture.sh --reproduce FILE...    run the fuzzer on saved inputs
#
# Build directory: build-fuzz (shared with scripts/fuzz.sh). The growing
# corpus stays in build-fuzz/picture-corpus; the seeds are in
# fuzz/picture-corpus. Inputs that crash, hang or take too much memory are
# written to fuzz/findings/, and the script then exits non-zero.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-fuzz"
FUZZER="$BUILD/fuzz/picture_recipe_fuzzer"
FINDINGS="$ROOT/fuzz/findings"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
if ! command -v clang++ >/dev/null 2>&1; then
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q clang
fi

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKRESMAR_FUZZ=ON -DKRESMAR_ENGINE_ONLY=ON -DKRESMAR_BUILD_TESTS=OFF \
  -DKRESMAR_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target picture_recipe_fuzzer -j"$(nproc)"

if [ "${1:-}" = "--reproduce" ]; then
  shift
  exec "$FUZZER" "$@"
fi

SECONDS_TO_RUN="${1:-300}"
JOBS="${2:-4}"
mkdir -p "$BUILD/picture-corpus" "$FINDINGS"
before="$(find "$FINDINGS" -type f | wc -l)"

cd "$BUILD"
rm -f fuzz-*.log
echo "== fuzzing for ${SECONDS_TO_RUN}s with $JOBS jobs (output in $BUILD/fuzz-*.log)"
status=0
"$FUZZER" "$BUILD/picture-corpus" "$ROOT/fuzz/picture-corpus" \
  -dict="$ROOT/fuzz/picture_recipe.dict" \
  -max_total_time="$SECONDS_TO_RUN" -timeout=10 -max_len=8192 -rss_limit_mb=1024 \
  -print_final_stats=1 -artifact_prefix="$FINDINGS/" \
  $( [ "$JOBS" -gt 1 ] && echo "-jobs=$JOBS -workers=$JOBS" ) >fuzz-main.log 2>&1 || status=$?

for log in fuzz-*.log; do
  [ -f "$log" ] || continue
  [ "$log" = fuzz-main.log ] && [ "$JOBS" -gt 1 ] && [ "$status" -eq 0 ] && continue
  echo "== $log"
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE|pulse|NEW|REDUCE)' "$log" | tail -n 1 || true
  grep -E '^stat::|^SUMMARY|picture_recipe_fuzzer: |runtime error|^artifact_prefix' "$log" || true
done

after="$(find "$FINDINGS" -type f | wc -l)"
if [ "$after" -gt "$before" ] || [ "$status" -ne 0 ]; then
  echo "== findings in $FINDINGS (exit code $status):"
  ls -l "$FINDINGS"
  exit 1
fi
echo "== no findings"
