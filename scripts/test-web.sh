#!/usr/bin/env bash
# Runs the browser tests of the web build (tests/web) in Debian's Chromium, headless, as a
# phone and as a tablet. Builds the web build first when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install.sh chromium
[ -f build-web/sw.js ] || scripts/build-web.sh
cd tests/web
[ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --loglevel=error
exec node --test --test-concurrency=1 web.test.mjs app.test.mjs encoding.test.mjs packed.test.mjs decoding.test.mjs
