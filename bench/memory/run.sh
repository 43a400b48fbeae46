#!/usr/bin/env bash
# Peak memory of the demo on a road (default: with the video), beside the frame figures of the
# same runs (--stats: every frame drawn), in rounds: headless at the size given, and in a window
# on Xvfb (OpenGL: Mesa's llvmpipe) against a minimal SDL program that opens the same window and
# renderer in the same round, whose peak is the driver's and SDL's share, not toystage's.
#   bench/memory/run.sh [BUILD_DIR]            (default build)
#   ROUNDS=3 SIZE=1280x720 ROAD=with-video WINDOW=1 bench/memory/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
rounds=${ROUNDS:-3}
size=${SIZE:-1280x720}
road=tests/roads/${ROAD:-with-video}.road
cmake --build "$build" --target toystage toystage_minimal_window >/dev/null
export SDL_AUDIODRIVER=dummy vblank_mode=0 SDL_RENDER_VSYNC=0 LP_NUM_THREADS=${LP_NUM_THREADS:-4}
program="$build/toystage"
minimal="$build/bench/raw/toystage_minimal_window"
preferences=$(mktemp --suffix=.json)
echo "load average $(cut -d' ' -f1-3 /proc/loadavg); $road at $size, $rounds rounds"
# One line a run: what, peak MB, whole frame p50 and p99 ms.
figures() {
  awk -v what="$1" '/^  whole/ { p50 = $3; p99 = $6 } /peak mem/ { peak = $3 }
    END { printf "%s %s %s %s\n", what, peak, p50 == "" ? "-" : p50, p99 == "" ? "-" : p99 }'
}
display() { xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; }
out=$(mktemp)
log=$(mktemp)
trap 'rm -f "$preferences" "$out" "$log"' EXIT
for r in $(seq "$rounds"); do
  "$program" --headless --size "$size" --stats --script "$road" stages/demo >"$log" 2>&1 || { cat "$log"; exit 1; }
  figures headless <"$log" >>"$out"
  seconds=$(awk '/ran [0-9]+ frames/ { gsub(/[(]/, "", $5); print $5 + 0 }' "$log")
  [ "${WINDOW:-1}" = 1 ] || continue
  rm -f "$preferences"
  # A window runs on when its script is done: for as long as the headless run went. Its frames
  # come on the wall clock, so that a step may find the stage not yet where the script expects
  # (its exit status then says so): the figures are what is asked for here.
  { display "$program" --size "$size" --preferences "$preferences" --stats --seconds "$seconds" --script "$road" \
    stages/demo 2>&1 || true; } | figures window >>"$out"
  display "$minimal" 5 "$size" 2>&1 | figures minimal >>"$out"
done
cat "$out"
awk '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { n[$1]++; peak[$1, n[$1]] = $2; p50[$1, n[$1]] = $3; p99[$1, n[$1]] = $4 }
  END {
    for (i = 1; i <= n["headless"]; ++i) { a[i] = peak["headless", i]; b[i] = p50["headless", i]; c[i] = p99["headless", i] }
    printf "headless: peak memory %.1f MB (median of %d runs); frame p50 %.2f ms, p99 %.2f ms\n", median(a, n["headless"]),
      n["headless"], median(b, n["headless"]), median(c, n["headless"])
    if (!n["window"]) exit
    for (i = 1; i <= n["window"]; ++i) { a[i] = peak["window", i]; b[i] = p50["window", i]; c[i] = p99["window", i]
      d[i] = peak["window", i] - peak["minimal", i]; e[i] = peak["minimal", i] }
    printf "window: peak memory %.1f MB, the minimal SDL window %.1f MB, toystage above it %.1f MB (medians of %d rounds; each round'"'"'s own difference); frame p50 %.2f ms, p99 %.2f ms\n",
      median(a, n["window"]), median(e, n["window"]), median(d, n["window"]), n["window"], median(b, n["window"]), median(c, n["window"])
  }' "$out"
