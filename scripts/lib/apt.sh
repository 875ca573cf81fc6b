# shellcheck shell=bash
# Sourced by the scripts that install Debian packages:
#   . "$ROOT/scripts/lib/apt.sh"
# Commands that need root run as they are for root and through sudo for
# anyone else.

# Runs a command as root.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Updates the package lists and installs packages without questions:
#   apt_install [apt-get install options...] package...
apt_install() {
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@"
}

