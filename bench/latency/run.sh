#!/bin/sh
# From a press to its sound, in a window under Xvfb with SDL's dummy sound driver (this machine
# has no sound card): ROUNDS interleaved rounds of the program against the program as it was.
#   bench/latency/run.sh [BUILD_DIR] [ROUNDS]
build=${1:-build}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
exec xvfb-run -a -s "-screen 0 800x600x24" "$build/bench/latency/toystage_latency_bench" "${2:-5}"
