#!/usr/bin/env bash
# Serves the web build (scripts/build-web.sh makes build-web/) on 127.0.0.1 and prints the
# address. With --lan it also listens on the machine's network address and prints that address
# and a QR code of it for a phone in the same network to open. A page from another machine's
# address is not a secure origin: there the browser offers no offline start and no install
# (the page still runs); those need the folder served over HTTPS, as any HTTPS host serves it.
#   scripts/serve-web.sh [--lan] [PORT]     (default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build-web/index.html ] || { echo "no build-web/: run scripts/build-web.sh first" >&2; exit 1; }
lan=""
[ "${1:-}" = "--lan" ] && { lan=--lan; shift; }
port=${1:-8080}
if [ -n "$lan" ]; then
  node scripts/serve-web.mjs --lan build-web "$port" &
  server=$!
  trap 'kill $server' EXIT INT TERM
  sleep 0.5
  for a in $(node -e 'import("./scripts/serve-web.mjs").then(m => console.log(m.networkAddresses().join(" ")))'); do
    if command -v qrencode >/dev/null; then qrencode -t ANSIUTF8 "http://$a:$port/"; else echo "(no QR code: apt-get install qrencode)"; fi
  done
  wait $server
else
  exec node scripts/serve-web.mjs build-web "$port"
fi
