#!/usr/bin/env bash
# Sets everything up, builds, and runs the simulator on the bundled demo stage.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target toystage
exec build/toystage "$@"
