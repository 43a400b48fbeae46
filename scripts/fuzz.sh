#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, with clang and libFuzzer) and runs each for FUZZ_SECONDS
# (default 60) from its seeds: files of the demo stage, the roads and the docs, and fuzz/seeds.
# A crash, a leak, a sanitizer report, a hang or a memory blow-up fails the run; the input that
# did it is left in build-fuzz/crashes/. New inputs found are kept in build-fuzz/found/ for the
# next run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
jobs=$(nproc)

CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja >/dev/null
cmake --build build-fuzz -j"$jobs"

# Seeds from the tree: copied, since a corpus folder is read whole.
seeds=build-fuzz/seeds
rm -rf "$seeds"
for t in stage controller material input_script field_path rich_text preferences pack; do mkdir -p "$seeds/$t"; done
cp fuzz/seeds/stage/* stages/demo/stage.json "$seeds/stage/"
cp stages/demo/Animations/*.controller.json "$seeds/controller/"
cp fuzz/seeds/material/* "$seeds/material/"
find stages -name '*.material.json' -exec cp {} "$seeds/material/" \;
cp tests/roads/*.road "$seeds/input_script/"
cp fuzz/seeds/field_path/* "$seeds/field_path/"
n=0
grep -ho 'expect [^ ]*' tests/roads/*.road | sort -u | while read -r _ path; do
  n=$((n + 1))
  printf '%s' "$path" > "$seeds/field_path/road-$n"
done
cp fuzz/seeds/rich_text/* "$seeds/rich_text/"
cp fuzz/seeds/preferences/* "$seeds/preferences/"
cp fuzz/seeds/pack/* "$seeds/pack/"

mkdir -p build-fuzz/crashes
# One target a core at a time: each fuzzer runs on one thread.
fuzz_one() {
  local t=$1 log="build-fuzz/$1.log"
  mkdir -p "build-fuzz/found/$t"
  if build-fuzz/fuzz_$t -max_total_time="$seconds" -dict=fuzz/content.dict -max_len=131072 -timeout=10 \
       -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build-fuzz/crashes/$t-" \
       "build-fuzz/found/$t" "$seeds/$t" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz_$t: $runs inputs in $seconds s, no fault"
  else
    echo "fuzz_$t found a fault; its input is in build-fuzz/crashes/:"
    tail -60 "$log"
    return 1
  fi
}
rm -f build-fuzz/failed-*
for t in stage controller material input_script field_path rich_text preferences pack; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  (fuzz_one "$t" || touch "build-fuzz/failed-$t") &
done
wait
! ls build-fuzz/failed-* >/dev/null 2>&1
