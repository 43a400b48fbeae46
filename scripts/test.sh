#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, and runs every test: once in a plain
# build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOYSTAGE_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOYSTAGE_WERROR=ON -DTOYSTAGE_SANITIZE=ON >/dev/null
cmake --build build-san -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-san --output-on-failure -j"$jobs"

# The web build and its browser tests. Building the web libraries takes long on few cores: a
# machine with fewer than 8 and no cached libraries leaves them out.
if scripts/build-web.sh --cached || [ "$jobs" -ge 8 ]; then
  JOBS=$jobs scripts/build-web.sh
  scripts/test-web.sh
else
  echo "web build and browser tests left out: the web libraries are not cached and this machine has $jobs cores, fewer than 8 (run scripts/build-web.sh && scripts/test-web.sh by hand)"
fi
