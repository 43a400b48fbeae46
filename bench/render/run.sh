#!/usr/bin/env bash
# Runs the engine's render benchmark and the raw SDL2 program that draws the same scene, taking
# turns on one virtual display, on each drawing path: SDL's software renderer showing its frames
# through X's shared memory, and OpenGL (Mesa's, itself software on Xvfb), vsync off (SDL's
# own hint: vblank_mode alone leaves Xvfb's presents paced near 60 a second). Mesa's rasteriser
# runs LP_NUM_THREADS threads (default 4 here), the same for every program. On the
# OpenGL path, Godot 3 (GODOT, default godot3, when installed) draws the scene too
# (bench/render/godot), with its GLES3 and its GLES2 renderer, in the same rounds. Prints the
# median of the rounds for each and their spread (lowest..highest), and the engine's ratio to
# each peer (the median of each round's ratio, and their spread, in wall time and in the frame
# thread's CPU time, which is all of the software path's work); then the demo's idle headless
# frame against its floor, the allocations of its steady frames, its start and memory. The scene
# comes in five sizes (bench/raw/BenchScene.h); Godot draws the first.
#   bench/render/run.sh [BUILD_DIR]                 (a RelWithDebInfo or Release build; default build)
#   PATHS="software opengl" ROUNDS=5 SECONDS_A_ROUND=1 GODOT=godot3 bench/render/run.sh
#   SIZES=sprites:100000 bench/render/run.sh        only the sizes whose name has this
#   CORES=8-11 bench/render/run.sh                  every program on these cores (taskset), away from others' work
#   bench/render/run.sh BUILD_DIR --instructions    one frame of each under callgrind: instructions a
#                                                   frame, which a busy machine does not blur (valgrind)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
rounds=${ROUNDS:-5}
seconds=${SECONDS_A_ROUND:-1}
paths=${PATHS:-software opengl}
cmake --build "$build" --target toystage_render_bench toystage_raw_bench >/dev/null
export SDL_AUDIODRIVER=dummy vblank_mode=0 SDL_RENDER_VSYNC=0 LP_NUM_THREADS=${LP_NUM_THREADS:-4}
echo "load average $(cut -d' ' -f1-3 /proc/loadavg); llvmpipe threads $LP_NUM_THREADS"
raw="$build/bench/raw/toystage_raw_bench"
engine="$build/bench/render/toystage_render_bench"

if [ "${2:-}" = "--instructions" ]; then
  # Everything a frame costs: the engine's whole frame, the raw program's SDL calls.
  SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "
    valgrind --tool=callgrind --callgrind-out-file='$build/raw.callgrind' --toggle-collect=SDL_RenderGeometry \
      --toggle-collect=SDL_RenderPresent --toggle-collect=SDL_RenderClear --toggle-collect=SDL_PollEvent \
      '$raw' --benchmark_min_time=0.01 2>&1 | grep -E 'refs|^BM_'
    valgrind --tool=callgrind --callgrind-out-file='$build/engine.callgrind' --toggle-collect='ts::Stage::RunFrame*' \
      --toggle-collect='ts::SdlBackend::PumpEvents*' \
      '$engine' --benchmark_filter=Engine --benchmark_min_time=0.01 2>&1 | grep -E 'refs|^BM_'
  "
  exit
fi

sizes=${SIZES:-}
pin=${CORES:+taskset -c $CORES}
godot=${GODOT:-godot3}
command -v "$godot" >/dev/null || godot=
picture="${TMPDIR:-/tmp}/toystage-render-bench/Image/spot.png"  # written by the engine's benchmark
out="$build/render-bench.csv"
: >"$out"
for path in $paths; do
  if [ "$path" = software ]; then drivers="SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0"
  else drivers="SDL_RENDER_DRIVER=$path"; fi
  peers=
  [ "$path" = opengl ] && [ -n "$godot" ] && [[ sprites:1000/lines:100 =~ $sizes ]] && peers="GLES3 GLES2"
  # One line a round and program: path,program,milliseconds a frame.
  env $drivers $pin xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "
    for r in \$(seq $rounds); do
      '$raw' --benchmark_filter='RawSdl/.*$sizes' --benchmark_min_time=$seconds --benchmark_format=csv 2>/dev/null | grep '^\"BM_' | sed 's/^/$path,raw,/'
      '$engine' --benchmark_filter='BM_Engine/.*$sizes' --benchmark_min_time=$seconds --benchmark_format=csv 2>/dev/null \
        | grep '^\"BM_' | sed 's/^/$path,engine,/'
      for driver in $peers; do
        '$godot' --path bench/render/godot --video-driver \$driver -- --seconds=$seconds --picture='$picture' 2>/dev/null \
          | grep '^\"BM_' | sed \"s/^/$path,godot-\$driver,/\"
      done
    done
  " >>"$out"
done
cat "$out"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
awk -F, '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  function lo(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; ++i) if (a[i] < m) m = a[i]; return m }
  function hi(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; ++i) if (a[i] > m) m = a[i]; return m }
  function spread(a, n) { return sprintf("%.2f ms (%.2f..%.2f)", median(a, n), lo(a, n), hi(a, n)) }
  # Columns after the two added: name, iterations, real_time, cpu_time, ...; a scene by its size
  # in the name, Godot (which gives none) the first.
  {
    size = match($3, /sprites:[0-9]+\/lines:[0-9]+/) ? substr($3, RSTART, RLENGTH) : "sprites:1000/lines:100"
    s = $1 " path, " size; seen[s]
    if (!((s, $2) in count)) peers[s] = peers[s] " " $2
    t[s, $2, ++count[s, $2]] = $5; c[s, $2, count[s, $2]] = $6
  }
  END {
    for (p in seen) {
      printf "%s at 1280x720, %d rounds:", p, count[p, "engine"]
      np = split(peers[p], names, " ")
      for (k = 1; k <= np; ++k) {
        n = count[p, names[k]]
        for (i = 1; i <= n; ++i) a[i] = t[p, names[k], i]
        printf " %s %s;", names[k], spread(a, n)
      }
      printf " a frame\n"
      for (k = 1; k <= np; ++k) {
        if (names[k] == "engine") continue
        n = count[p, "engine"] < count[p, names[k]] ? count[p, "engine"] : count[p, names[k]]
        for (i = 1; i <= n; ++i) q[i] = t[p, "engine", i] / t[p, names[k], i]
        printf "  engine / %s: %.3f x (%.3f..%.3f)", names[k], median(q, n), lo(q, n), hi(q, n)
        # CPU time of the frame thread alone, which a busy machine blurs less; Godot gives none.
        if (c[p, names[k], 1] != "") {
          for (i = 1; i <= n; ++i) q[i] = c[p, "engine", i] / c[p, names[k], i]
          printf "; frame thread CPU: %.3f x (%.3f..%.3f)", median(q, n), lo(q, n), hi(q, n)
        }
        printf "\n"
      }
    }
  }' "$out"

# Headless: no display needed. The idle demo frame against two blended full-screen copies,
# its allocations with effects playing, its start and memory.
"$engine" --benchmark_filter='AgainstTwoCopies|Allocations' 2>/dev/null | grep '^BM_'
xvfb-run -a -s "-screen 0 1920x1080x24" "$engine" --benchmark_filter=DemoStart --benchmark_format=csv 2>/dev/null |
  grep '^"BM_DemoStart' | awk -F, '{ for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9.]+$/) last = $i
    printf "demo stage, start to first frame: %.1f ms; resident with it loaded: %.1f MB\n", $3, last }'
