#!/usr/bin/env bash
# Installs what toystage needs from Debian's packages (only what is missing) and configures
# the build. Used by both commands of the README and by CI.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++ pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  # the real backend: window, drawing, sound, pictures, text, video
  libsdl2-dev libsdl2-mixer-dev libsdl2-image-dev libsdl2-ttf-dev libfontconfig-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # typefaces that show Latin and Chinese text; a virtual display for the render benchmark
  fonts-dejavu-core fonts-noto-cjk xvfb xauth
  # the demo stage's asset generator: PNG compression, the voice of its voice lines, its music
  zlib1g-dev espeak-ng libvorbis-dev
  # the fuzz targets: clang and its libFuzzer
  clang libclang-rt-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
