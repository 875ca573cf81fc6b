#!/usr/bin/env bash
# Builds the Debian package and installs it with apt-get (as root, or with
# sudo for any other user). Remove it again with `apt-get remove kresmar`.
#
#   scripts/install-package.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deb="$("$ROOT/scripts/build-package.sh" | tail -n1)"
. "$ROOT/scripts/lib/apt.sh"
# --reinstall: a rebuilt package of the same version still replaces the
# installed files.
as_root apt-get install -y --reinstall "$deb"
