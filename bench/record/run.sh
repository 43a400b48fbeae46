#!/usr/bin/env bash
# What recording (--record) adds to a frame: the demo stage walked along a road headless at
# 1280x720, recorded to an .mp4 and not, in interleaved rounds (the order swapped each round).
# Both runs pass --stats, so that both draw every frame: a headless run draws only the frames
# somebody takes, so without it the peer would skip the drawing a recording needs. Prints each
# run, then the medians: wall time a frame (the whole process over its frames, the file's
# finishing included), the runs' own frame p50 (--stats "whole"), and the recording's difference
# and ratio to the peer, with the machine's load.
#   bench/record/run.sh [BUILD_DIR]           (a RelWithDebInfo or Release build; default build)
#   ROUNDS=7 SECONDS_A_RUN=10 ROAD=tests/roads/with-video.road SIZE=1280x720 bench/record/run.sh
#   BASELINE=/path/to/an/older/toystage bench/record/run.sh   also records with that program in the
#                                                              same rounds, to compare two versions
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
rounds=${ROUNDS:-7}
seconds=${SECONDS_A_RUN:-10}
road=${ROAD:-tests/roads/with-video.road}
size=${SIZE:-1280x720}
cmake --build "$build" --target toystage >/dev/null
export SDL_AUDIODRIVER=dummy
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
frames=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 60 }')

# One line a run: kind, wall seconds, frame p50 in ms.
run() {
  local kind=$1 program=$build/toystage extra=()
  [ "$kind" != drawn ] && extra=(--record "$out/road.mp4")
  [ "$kind" = baseline ] && program=$BASELINE
  local start end p50
  start=$(date +%s.%N)
  # The road may go on past the run's length: its status does not matter, its frames do.
  p50=$({ "$program" --headless --size "$size" --seconds "$seconds" --script "$road" --stats "${extra[@]}" \
          stages/demo 2>&1 || true; } | awk '$1 == "whole" { print $3 }')
  end=$(date +%s.%N)
  [ -n "$p50" ] || { echo "the $kind run did not run its frames" >&2; exit 1; }
  echo "$kind $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }') $p50"
}

load_before=$(cut -d' ' -f1 /proc/loadavg)
for r in $(seq "$rounds"); do
  if [ $((r % 2)) = 1 ]; then run drawn; run recorded; else run recorded; run drawn; fi
  if [ -n "${BASELINE:-}" ]; then run baseline; fi
done | tee "$out/runs"
load_after=$(cut -d' ' -f1 /proc/loadavg)

awk -v frames="$frames" -v size="$size" -v road="$road" -v rounds="$rounds" -v cores="$(nproc)" \
    -v load="$load_before..$load_after" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { n = ++count[$1]; wall[$1, n] = $2 * 1000 / frames; p50[$1, n] = $3 }
  END {
    for (k in count) { for (i = 1; i <= count[k]; ++i) { w[i] = wall[k, i]; p[i] = p50[k, i] }
                       mw[k] = median(w, count[k]); mp[k] = median(p, count[k]) }
    printf "recording %s along %s, %d frames a run, %d interleaved rounds, load %s on %d cores\n",
           size, road, frames, rounds, load, cores
    printf "  peer (--stats, every frame drawn, nothing read back or encoded): %.2f ms a frame wall, p50 %.2f ms\n",
           mw["drawn"], mp["drawn"]
    printf "  --record (read back, handed over, encoded on its own thread):   %.2f ms a frame wall, p50 %.2f ms\n",
           mw["recorded"], mp["recorded"]
    printf "  recording adds %.2f ms a frame wall (ratio %.2f), %.2f ms to the frame p50 (ratio %.2f); target 2 ms\n",
           mw["recorded"] - mw["drawn"], mw["recorded"] / mw["drawn"], mp["recorded"] - mp["drawn"],
           mp["recorded"] / mp["drawn"]
    if ("baseline" in count)
      printf "  baseline program recording: %.2f ms a frame wall, p50 %.2f ms: adds %.2f ms a frame wall (ratio %.2f)\n",
             mw["baseline"], mp["baseline"], mw["baseline"] - mw["drawn"], mw["baseline"] / mw["drawn"]
  }' "$out/runs"
