#!/usr/bin/env bash
# Serves the web build (scripts/build-web.sh makes build-web/) on 127.0.0.1 and prints the
# address. A phone on the same network needs the page served from an address it can reach.
#   scripts/serve-web.sh [PORT]     (default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build-web/index.html ] || { echo "no build-web/: run scripts/build-web.sh first" >&2; exit 1; }
exec node scripts/serve-web.mjs build-web "${1:-8080}"
