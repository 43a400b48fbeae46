#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, and runs every test: once in a plain
# build and once under AddressSanitizer and UndefinedBehaviorSanitizer; then the fuzz targets
# and, where it can, the web build with its browser tests.
#   scripts/test.sh            everything
#   scripts/test.sh --no-web   all but the web build and the browser tests
set -euo pipefail
cd "$(dirname "$0")/.."
web=yes
case "${1:-}" in
  "") ;;
  --no-web) web=no ;;
  *) echo "usage: scripts/test.sh [--no-web]" >&2; exit 2 ;;
esac
scripts/setup.sh  # configures build/ as scripts/run-demo.sh does: what it built is reused
jobs=$(nproc)

cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOYSTAGE_WERROR=ON -DTOYSTAGE_SANITIZE=ON >/dev/null
cmake --build build-san -j"$jobs"
# The roads replay whole runs of the program, several times slower under the sanitizers: a
# machine with fewer than 4 cores walks one of them there, and every one in the plain build.
san_roads=()
if [ "$jobs" -lt 4 ]; then
  san_roads=(-LE road)
  echo "sanitized build: the roads other than with-video left out on $jobs cores (each runs in the plain build)"
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-san --output-on-failure -j"$jobs" "${san_roads[@]}"
if [ "$jobs" -lt 4 ]; then
  ctest --test-dir build-san --output-on-failure -R '^demo_road_with-video$'
fi

# The fuzz targets, a minute each (clang and libFuzzer, a project of its own); a fault fails the
# run and leaves its input in build-fuzz/crashes/.
scripts/fuzz.sh

# The web build and its browser tests. Building the web libraries takes long on few cores: a
# machine with fewer than 8 and no cached libraries leaves them out.
if [ $web = no ]; then
  echo "web build and browser tests left out (--no-web)"
elif scripts/build-web.sh --cached || [ "$jobs" -ge 8 ]; then
  JOBS=$jobs scripts/build-web.sh
  scripts/test-web.sh
else
  echo "web build and browser tests left out: the web libraries are not cached and this machine has $jobs cores, fewer than 8 (run scripts/build-web.sh && scripts/test-web.sh by hand)"
fi
