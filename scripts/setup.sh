#!/usr/bin/env bash
# Installs what toystage needs from Debian's packages (only what is missing) and configures
# the plain build in build/, with the same flags for every command of the README, so that each
# reuses what another built. Used by both commands of the README and by CI.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++ pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  # a second build of the same sources (a fresh clone, the sanitized build) compiles from a cache
  ccache
  # packed stages: zlib's zip library
  libminizip-dev
  # the real backend: window, drawing, sound, pictures, text, video
  libsdl2-dev libsdl2-mixer-dev libsdl2-image-dev libsdl2-ttf-dev libfontconfig-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # typefaces that show Latin and Chinese text; a virtual display for the render benchmark
  fonts-dejavu-core fonts-noto-cjk xvfb xauth
  # the demo stage's asset generator: PNG compression, the voice of its voice lines, its music
  zlib1g-dev espeak-ng libvorbis-dev
  # the fuzz targets: clang and its libFuzzer
  clang libclang-rt-dev)

scripts/install.sh "${PACKAGES[@]}"

# Warnings are errors in every build: what the demo command compiled, the tests reuse as it is.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOYSTAGE_WERROR=ON >/dev/null
