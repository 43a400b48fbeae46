#!/usr/bin/env bash
# Sets everything up, builds, and runs the simulator on the bundled demo stage: in a window
# where there is a display, otherwise headless for a few seconds with a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh  # installs and configures build/ as scripts/test.sh does: one build for both
cmake --build build --target toystage
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: running the demo stage headless for 5 s, last frame in build/demo.png"
  exec build/toystage --headless --seconds 5 --screenshot 5:build/demo.png
fi
exec build/toystage "$@"
