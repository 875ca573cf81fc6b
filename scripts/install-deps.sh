#!/usr/bin/env bash
# Installs the Debian packages that building (and, with --test, testing)
# Kresmar needs, when any of them is missing. Uses apt-get as root and sudo
# otherwise.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/lib/apt.sh"

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev
          qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core
          libavcodec-dev libavformat-dev libavfilter-dev libswscale-dev libavutil-dev zlib1g-dev
          python3-dev pybind11-dev python3-numpy libboost-dev)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool
             x11-utils imagemagick libx11-dev desktop-file-utils appstream python3-pytest
             librsvg2-bin zsh fish)  # the shells run the renderer's completions
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
apt_install --no-install-recommends "${missing[@]}"
