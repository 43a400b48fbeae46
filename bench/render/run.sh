#!/usr/bin/env bash
# Runs the engine's render benchmark and the raw SDL2 program that draws the same scene, taking
# turns on one virtual display with SDL's software renderer, and prints how they compare (the
# best round of each, so that other work on the machine weighs least), then the demo stage's
# start and memory.
#   bench/render/run.sh [BUILD_DIR]                 (a RelWithDebInfo or Release build; default build)
#   bench/render/run.sh BUILD_DIR --instructions    one frame of each under callgrind: instructions a
#                                                   frame, which a busy machine does not blur (valgrind)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
rounds=${ROUNDS:-3}
cmake --build "$build" --target toystage_render_bench toystage_raw_bench >/dev/null
# The software renderer showing its frames through X's shared memory, not through OpenGL (which
# on Xvfb is itself software): the plain software path, the same for both programs.
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy
raw="$build/bench/raw/toystage_raw_bench"
engine="$build/bench/render/toystage_render_bench"

if [ "${2:-}" = "--instructions" ]; then
  # Everything a frame costs: the engine's whole frame, the raw program's SDL calls.
  xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "
    valgrind --tool=callgrind --callgrind-out-file='$build/raw.callgrind' --toggle-collect=SDL_RenderGeometry \
      --toggle-collect=SDL_RenderPresent --toggle-collect=SDL_RenderClear --toggle-collect=SDL_PollEvent \
      '$raw' --benchmark_min_time=0.01 2>&1 | grep -E 'refs|^BM_'
    valgrind --tool=callgrind --callgrind-out-file='$build/engine.callgrind' --toggle-collect='ts::Stage::RunFrame*' \
      --toggle-collect='ts::SdlBackend::PumpEvents*' \
      '$engine' --benchmark_filter=Engine --benchmark_min_time=0.01 2>&1 | grep -E 'refs|^BM_'
  "
  exit
fi

out="$build/render-bench.csv"
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "
  for r in \$(seq $rounds); do
    '$raw' --benchmark_min_time=2 --benchmark_format=csv 2>/dev/null | grep '^\"BM_'
    '$engine' --benchmark_filter=Engine --benchmark_min_time=2 --benchmark_format=csv 2>/dev/null | grep '^\"BM_'
  done
  '$engine' --benchmark_filter=Demo --benchmark_format=csv 2>/dev/null | grep '^\"BM_'
" > "$out"
cat "$out"
awk -F, '
  /RawSdl/ { if (!raw || $3 < raw) raw = $3 }
  /Engine_1000/ { if (!engine || $3 < engine) engine = $3 }
  /DemoStart/ { start = $3; for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9.]+$/) last = $i; resident = last }
  END {
    if (raw > 0) printf "1,000 sprites and 100 lines at 1280x720: engine %.2f ms, raw SDL2 %.2f ms a frame: %.3f x\n", engine, raw, engine / raw
    if (start > 0) printf "demo stage, start to first frame: %.1f ms; resident with it loaded: %.1f MB\n", start, resident
  }' "$out"
