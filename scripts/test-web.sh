#!/usr/bin/env bash
# Runs the browser tests of the web build (tests/web) in Debian's Chromium, headless, as a
# phone and as a tablet. Builds the web build first when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v chromium >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "installing: chromium"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq chromium >/dev/null
fi
[ -f build-web/index.wasm ] || scripts/build-web.sh
cd tests/web
[ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --loglevel=error
exec node --test --test-concurrency=1 web.test.mjs
