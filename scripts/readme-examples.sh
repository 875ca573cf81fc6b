#!/usr/bin/env bash
# Runs every example of the README's code blocks that calls kresmar-render
# (and the ImageMagick and rsvg-convert lines that make pictures of what it
# drew), as written, in a folder of its own: the examples must work from any
# folder and write nothing elsewhere. The GNU Parallel example runs its renders one
# after another on this machine instead of on the hosts it names.
#
#   scripts/readme-examples.sh [folder]   (default: a new temporary folder)
#
# kresmar-render is taken from the folder KRESMAR_BIN names, else from the
# project's build/bin, else from the PATH. A temporary folder is removed at
# the end; a folder given is kept. Ends with status 1 at the first example
# that fails, naming it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -n "${KRESMAR_BIN:-}" ]; then
  PATH="$(cd "$KRESMAR_BIN" && pwd):$PATH"
elif [ -x "$root/build/bin/kresmar-render" ]; then
  PATH="$root/build/bin:$PATH"
fi
echo "readme-examples: $(command -v kresmar-render)"
if [ $# -gt 0 ]; then
  folder="$1"
  mkdir -p "$folder"
else
  folder="$(mktemp -d)"
  trap 'rm -rf "$folder"' EXIT
fi
cd "$folder"

# The commands of the indented code blocks, continued lines joined.
commands=()
pending=""
while IFS= read -r line; do
  if [[ "$line" != "    "* ]]; then
    pending=""
    continue
  fi
  line="${line#    }"
  [ -n "$pending" ] && line="${line#"${line%%[! ]*}"}"
  if [[ "$line" == *\\ ]]; then
    pending+="${line%\\}"
    continue
  fi
  commands+=("$pending$line")
  pending=""
done < "$root/README.md"

ran=0
for command in "${commands[@]}"; do
  case "$command" in
    kresmar-render\ * | convert\ * | rsvg-convert\ *)
      runs=("$command")
      ;;
    parallel\ *kresmar-render\ *)
      # parallel [options] kresmar-render ARGS ::: A B C: ARGS with {} as A,
      # then as B, then as C.
      render="kresmar-render ${command#*kresmar-render }"
      values="${render##* ::: }"
      render="${render% ::: *}"
      runs=()
      for value in $values; do runs+=("${render//\{\}/$value}"); done
      ;;
    *)
      continue
      ;;
  esac
  for run in "${runs[@]}"; do
    echo "+ $run"
    if ! eval "$run"; then
      echo "readme-examples: this example of README.md failed: $run" >&2
      exit 1
    fi
    ran=$((ran + 1))
  done
done
if [ "$ran" -eq 0 ]; then
  echo "readme-examples: README.md holds no example of kresmar-render" >&2
  exit 1
fi
echo "readme-examples: $ran commands ran in $folder"
