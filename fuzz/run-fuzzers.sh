#!/bin/sh
# Builds the libFuzzer targets with clang++ in a build directory of their
# own and runs each for a few seconds: fuzz/run-fuzzers.sh [SECONDS] [BUILD-DIR]
# Needs clang and libFuzzer (Debian: clang, libclang-rt-14-dev).
set -e
seconds=${1:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/../build-fuzz}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXLO_FUZZ=ON -DVEXLO_DOS=OFF -DVEXLO_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_manuscript fuzz_volc fuzz_resume fuzz_help fuzz_startup fuzz_draw fuzz_keys \
  fuzz_dump
corpus=$build/fuzz-corpus
targets="manuscript volc resume help startup draw keys dump"
for target in $targets; do mkdir -p "$corpus/$target"; done
cp "$root"/volumes/*.txt "$corpus/volc/"
# Seeds of faults found before: each run starts from them.
for target in $targets; do
  if [ -d "$root/fuzz/seeds/$target" ]; then cp "$root/fuzz/seeds/$target"/* "$corpus/$target/"; fi
done
for target in $targets; do
  echo "fuzz_$target: $seconds s"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=8192 -timeout=20 "$corpus/$target"
done
