#!/usr/bin/env bash
# Runs the engine's render benchmark and the raw SDL2 program that draws the same, one after the
# other on one virtual display with SDL's software renderer, and prints how they compare.
# Usage: bench/render/run.sh [BUILD_DIR]   (a RelWithDebInfo or Release build; default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target toystage_render_bench toystage_raw_bench toystage >/dev/null
export SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "
  '$build/bench/raw/toystage_raw_bench' --benchmark_format=csv 2>/dev/null | grep '^\"BM_' > '$build/render-bench.csv'
  '$build/bench/render/toystage_render_bench' --benchmark_format=csv 2>/dev/null | grep '^\"BM_' >> '$build/render-bench.csv'
"
cat "$build/render-bench.csv"
awk -F, '/RawSdl/ { raw = $3 } /Engine_1000/ { engine = $3 }
  END { if (raw > 0) printf "engine / raw SDL2, 1,000 sprites and 100 lines: %.3f (%.2f ms / %.2f ms a frame)\n", engine / raw, engine, raw }' \
  "$build/render-bench.csv"
