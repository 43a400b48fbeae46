#!/usr/bin/env bash
# Installs those of the given Debian packages that are missing, with sudo when not run as root;
# apt's and dpkg's progress stays out of the log, their errors do not.
#   scripts/install.sh PACKAGE...
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
# debconf's notes on the way (no dialog, configuration delayed without apt-utils) are no news.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null 2> >(grep -v '^debconf: ' >&2)
