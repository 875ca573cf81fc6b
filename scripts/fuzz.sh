#!/usr/bin/env bash
# Builds the render-pass fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it.
#
#   scripts/fuzz.sh [seconds] [jobs]            (default: 300 seconds, 4 jobs)
#   scripts/fuzz.sh --reproduce FILE...         run the fuzzer on saved inputs
#
# Build directory: build-fuzz. The growing corpus stays in build-fuzz/corpus;
# the seeds are in fuzz/corpus. Inputs that crash or hang are written to
# fuzz/findings/, and the script then exits non-zero.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-fuzz"
FUZZER="$BUILD/fuzz/render_pass_fuzzer"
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
cmake --build "$BUILD" --target render_pass_fuzzer -j"$(nproc)"

if [ "${1:-}" = "--reproduce" ]; then
  shift
  exec "$FUZZER" "$@"
fi

SECONDS_TO_RUN="${1:-300}"
JOBS="${2:-4}"
mkdir -p "$BUILD/corpus" "$FINDINGS"
before="$(find "$FINDINGS" -type f | wc -l)"

cd "$BUILD"
rm -f fuzz-*.log
echo "== fuzzing for ${SECONDS_TO_RUN}s with $JOBS jobs (output in $BUILD/fuzz-*.log)"
status=0
"$FUZZER" "$BUILD/corpus" "$ROOT/fuzz/corpus" \
  -dict="$ROOT/fuzz/render_pass.dict" \
  -max_total_time="$SECONDS_TO_RUN" -timeout=10 -max_len=1024 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$FINDINGS/" \
  $( [ "$JOBS" -gt 1 ] && echo "-jobs=$JOBS -workers=$JOBS" ) >fuzz-main.log 2>&1 || status=$?

for log in fuzz-*.log; do
  [ -f "$log" ] || continue
  # With several jobs the main log only repeats the workers' logs.
  [ "$log" = fuzz-main.log ] && [ "$JOBS" -gt 1 ] && [ "$status" -eq 0 ] && continue
  echo "== $log"
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE|pulse|NEW|REDUCE)' "$log" | tail -n 1 || true
  grep -E '^stat::|^SUMMARY|render_pass_fuzzer: |runtime error|^artifact_prefix' "$log" || true
done

after="$(find "$FINDINGS" -type f | wc -l)"
if [ "$after" -gt "$before" ] || [ "$status" -ne 0 ]; then
  echo "== findings in $FINDINGS (exit code $status):"
  ls -l "$FINDINGS"
  exit 1
fi
echo "== no findings"
