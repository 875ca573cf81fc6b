#!/usr/bin/env bash
# Builds a fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it: the render pass by default, or
# the one that FUZZ_TARGET names:
#   render_pass_fuzzer     box texts, increments, zooms, centres and canvas
#                          sizes into the render pass, against the plain
#                          evaluation
#   picture_recipe_fuzzer  any bytes as a PNG file or a recipe text file,
#                          through the recipe readers
#   recipe_fuzzer          any bytes as a recipe text, and as text fields
#   picture_size_fuzzer    typed texts in the picture size dialog's rules
#   canvas_size_fuzzer     the canvas size check
#   layout_fuzzer          the window layout for any window and canvas size
#   command_line_fuzzer    kresmar-render's command line and an animation's
#                          lines in a recipe, through the render's plan
#
#   scripts/fuzz.sh [seconds] [jobs]            (default: 300 seconds, 4 jobs)
#   scripts/fuzz.sh --reproduce FILE...         run the fuzzer on saved inputs
#   FUZZ_TARGET=layout_fuzzer scripts/fuzz.sh 300 4
#   FUZZ_TARGET=all scripts/fuzz.sh 30 2       every target, one after another
#   FUZZ_NO_BUILD=1 FUZZ_TARGET=... scripts/fuzz.sh ...   (already built)
#
# Build directory: build-fuzz. The growing corpus stays in build-fuzz/corpus
# for the render pass and in build-fuzz/corpus-<target> for the others; the
# seeds are in fuzz/. Inputs that crash, hang or take too much memory are
# written to fuzz/findings/ (with the target's name in front but for the
# render pass), and the script then exits non-zero. Several targets can run
# at once.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-fuzz"
TARGET="${FUZZ_TARGET:-render_pass_fuzzer}"
FUZZER="$BUILD/fuzz/$TARGET"
FINDINGS="$ROOT/fuzz/findings"
CORPUS=("$BUILD/corpus-$TARGET")
EXTRA=()
PREFIX="$FINDINGS/$TARGET-"
MAX_LEN=1024
RSS_LIMIT_MB=2048
LOGS="logs-$TARGET"
case "$TARGET" in
  render_pass_fuzzer)
    CORPUS=("$BUILD/corpus" "$ROOT/fuzz/corpus")
    EXTRA=(-dict="$ROOT/fuzz/render_pass.dict")
    PREFIX="$FINDINGS/"
    ;;
  picture_recipe_fuzzer)
    CORPUS+=("$ROOT/fuzz/picture-corpus" "$ROOT/fuzz/recipe_corpus")
    EXTRA=(-dict="$ROOT/fuzz/picture_recipe.dict")
    MAX_LEN=8192
    RSS_LIMIT_MB=1024
    ;;
  recipe_fuzzer)
    CORPUS+=("$ROOT/fuzz/recipe_corpus")
    MAX_LEN=4096
    ;;
  command_line_fuzzer)
    CORPUS+=("$ROOT/fuzz/command_line_corpus")
    MAX_LEN=2048
    ;;
esac

. "$ROOT/scripts/lib/apt.sh"
command -v clang++ >/dev/null 2>&1 || apt_install clang

# FUZZ_NO_BUILD=1 skips the build, for several targets run at once from one
# build.
if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKRESMAR_FUZZ=ON -DKRESMAR_ENGINE_ONLY=ON -DKRESMAR_BUILD_TESTS=OFF \
    -DKRESMAR_BUILD_BENCH=OFF >/dev/null
  if [ "$TARGET" = all ]; then
    cmake --build "$BUILD" -j"$(nproc)"
  else
    cmake --build "$BUILD" --target "$TARGET" -j"$(nproc)"
  fi
fi

# Every target that the build made, each run as if named alone; a finding
# in one does not stop the others.
if [ "$TARGET" = all ]; then
  failed=()
  for fuzzer in "$BUILD"/fuzz/*_fuzzer; do
    name="${fuzzer##*/}"
    FUZZ_NO_BUILD=1 FUZZ_TARGET="$name" "$ROOT/scripts/fuzz.sh" "$@" || failed+=("$name")
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "== findings from: ${failed[*]}"
    exit 1
  fi
  exit 0
fi

if [ "${1:-}" = "--reproduce" ]; then
  shift
  exec "$FUZZER" "$@"
fi

SECONDS_TO_RUN="${1:-300}"
JOBS="${2:-4}"
mkdir -p "${CORPUS[0]}" "$FINDINGS"
before="$(find "$FINDINGS" -type f -name "${PREFIX##*/}*" | wc -l)"

cd "$BUILD"
# libFuzzer names its job logs fuzz-<n>.log in the working folder, so each
# target works in a folder of its own.
mkdir -p "$LOGS"
cd "$LOGS"
rm -f fuzz-*.log
echo "== fuzzing $TARGET for ${SECONDS_TO_RUN}s with $JOBS jobs (output in $BUILD/$LOGS/fuzz-*.log)"
status=0
"$FUZZER" "${CORPUS[@]}" "${EXTRA[@]}" \
  -max_total_time="$SECONDS_TO_RUN" -timeout=10 -max_len="$MAX_LEN" -rss_limit_mb="$RSS_LIMIT_MB" \
  -print_final_stats=1 -artifact_prefix="$PREFIX" \
  $( [ "$JOBS" -gt 1 ] && echo "-jobs=$JOBS -workers=$JOBS" ) >fuzz-main.log 2>&1 || status=$?

for log in fuzz-*.log; do
  [ -f "$log" ] || continue
  # With several jobs the main log only repeats the workers' logs.
  [ "$log" = fuzz-main.log ] && [ "$JOBS" -gt 1 ] && [ "$status" -eq 0 ] && continue
  echo "== $log"
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE|pulse|NEW|REDUCE)' "$log" | tail -n 1 || true
  grep -E '^stat::|^SUMMARY|_fuzzer: |runtime error|^artifact_prefix' "$log" || true
done

after="$(find "$FINDINGS" -type f -name "${PREFIX##*/}*" | wc -l)"
if [ "$after" -gt "$before" ] || [ "$status" -ne 0 ]; then
  echo "== findings in $FINDINGS (exit code $status):"
  ls -l "$FINDINGS"
  exit 1
fi
echo "== no findings"
