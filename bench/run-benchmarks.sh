#!/bin/sh
# Runs the benchmarks of a build and prints their figures:
#   bench/run-benchmarks.sh [BUILD-DIR]
# - the compression of the text blocks (volume_bench);
# - FetchLine's instructions per returned byte under callgrind, over every
#   line of the shipped volume vexlo1 (as the build compiled it) and of a
#   generated English-like volume;
# - a global search's instructions per byte against FetchLine alone
#   (search_bench) over the generated volume.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bench=$build/bench
"$bench/volume_bench" "$root/volumes"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench/fetchline_bench" --generated "$tmp"
for volume in vexlo1 generated; do
  if [ $volume = vexlo1 ]; then
    set -- "$build/volumes/vexlo1.vol" "$build/volumes/codetable.bin"
  else
    set -- "$tmp/generated.vol" "$tmp/generated.bin"
  fi
  valgrind --tool=callgrind --toggle-collect='FetchLine*' --callgrind-out-file="$tmp/callgrind.out" \
    "$bench/fetchline_bench" "$@" >"$tmp/stdout" 2>"$tmp/stderr"
  bytes=$(sed -n 's/.*bytes=\([0-9]*\).*/\1/p' "$tmp/stdout")
  ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$tmp/callgrind.out")
  echo "FetchLine over every line of volume $volume: $(cat "$tmp/stdout")"
  echo "  $ir instructions, $(awk -v i="$ir" -v b="$bytes" 'BEGIN { printf "%.2f", i / b }') per returned byte"
done
# The search against FetchLine alone over every line of the generated
# volume: instructions per byte of expanded text, and their ratio.
set -- "$tmp/generated.vol" "$tmp/generated.bin"
for part in Fetch Search; do
  valgrind --tool=callgrind --toggle-collect="Bench${part}All" --callgrind-out-file="$tmp/$part.out" \
    "$bench/search_bench" "$@" >"$tmp/stdout" 2>"$tmp/stderr"
done
bytes=$(sed -n 's/.*bytes=\([0-9]*\).*/\1/p' "$tmp/stdout")
fetch=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$tmp/Fetch.out")
search=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$tmp/Search.out")
echo "Global search over every line of volume generated: $(cat "$tmp/stdout")"
awk -v f="$fetch" -v s="$search" -v b="$bytes" 'BEGIN {
  printf "  FetchLine alone %.2f, search %.2f instructions per byte; search / fetch %.2f\n", f / b, s / b, s / f }'
# The memory a child program gets with the viewer swapped out to EMS or a
# file and with it resident, and the resident part's size (DOSBox).
"$root/bench/swap-memory.sh" "$build"
