#!/usr/bin/env bash
# Builds the Debian package and checks it the way a distribution would:
# lintian on the .deb, desktop-file-validate on the desktop entry and
# appstreamcli on the AppStream metadata. Installs the three tools with
# apt-get (as root, or with sudo) when they are missing. Fails when lintian
# reports an error or a warning, or when either validator complains.
#
#   scripts/lint-package.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
APP_ID=io.github.kresmar.Kresmar
. "$ROOT/scripts/lib/apt.sh"

log() { printf '== %s\n' "$*"; }

need=()
for pair in lintian:lintian desktop-file-validate:desktop-file-utils appstreamcli:appstream; do
  command -v "${pair%%:*}" >/dev/null 2>&1 || need+=("${pair#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  log "installing ${need[*]}"
  apt_install --no-install-recommends "${need[@]}"
fi

deb="$("$ROOT/scripts/build-package.sh" | tail -n1)"
status=0

log "lintian $deb"
# Tags a packager would act on fail the check: errors and warnings.
lintian --info --display-info --pedantic --fail-on error,warning "$deb" || status=1

log "desktop-file-validate $APP_ID.desktop"
out="$(desktop-file-validate "$ROOT/packaging/$APP_ID.desktop" 2>&1)" || status=1
if [ -n "$out" ]; then printf '%s\n' "$out"; status=1; fi

log "appstreamcli validate --no-net $APP_ID.metainfo.xml"
appstreamcli validate --no-net --strict "$ROOT/packaging/$APP_ID.metainfo.xml" || status=1

if [ "$status" -eq 0 ]; then log "package lint passed"; else log "package lint FAILED"; fi
exit "$status"
