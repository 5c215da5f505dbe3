#!/bin/sh
# Runs the benchmarks of a build and prints their figures:
#   bench/run-benchmarks.sh [BUILD-DIR]
# - the compression of the text blocks (volume_bench), for the shipped
#   volumes, a generated text and a real one, the GnuPG manual of the
#   Debian package gnupg (bench/info-manuscript.sh);
# - FetchLine's instructions per returned byte under callgrind, over every
#   line of the shipped volume vexlo1 (as the build compiled it) and of a
#   generated English-like volume;
# - a global search's instructions per byte against FetchLine alone
#   (search_bench) over the generated volume;
# - DrawPage and the one-line scroll under callgrind (pagedraw_bench);
# - in DOSBox, the memory a child program gets (bench/swap-memory.sh) and
#   the search and paging of the DOS viewer on the GnuPG manual beside a
#   plain assembly scan of its raw text (bench/search-dosbox.sh).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bench=$build/bench
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$root/bench/info-manuscript.sh" "GnuPG manual" /usr/share/info/gnupg.info-1.gz /usr/share/info/gnupg.info-2.gz \
  >"$tmp/gnupg.txt"
"$bench/volume_bench" "$root/volumes" "$tmp/gnupg.txt"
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
# DrawPage of whole pages and the one-line scroll (ScrollLineDown), on the
# PC model: instructions per drawn cell and per scroll, over the generated
# volume and over one of lines of exactly 80 characters. The scroll is
# counted twice: in all, and without the PC model's BIOS services (the
# toggle on Interrupt leaves them out), which on a PC are the BIOS's.
for volume in generated full; do
  if [ $volume = generated ]; then
    set -- "$tmp/generated.vol" "$tmp/generated.bin"
  else
    set -- --full
  fi
  for part in DrawPages ScrollLines; do
    valgrind --tool=callgrind --toggle-collect="Bench$part*" --callgrind-out-file="$tmp/$part.out" \
      "$bench/pagedraw_bench" "$@" >"$tmp/stdout" 2>"$tmp/stderr"
  done
  valgrind --tool=callgrind --toggle-collect="BenchScrollLines*" --toggle-collect="Interrupt*" \
    --callgrind-out-file="$tmp/Own.out" "$bench/pagedraw_bench" "$@" >"$tmp/stdout" 2>"$tmp/stderr"
  pages=$(sed -n 's/.*pages=\([0-9]*\).*/\1/p' "$tmp/stdout")
  cells=$(sed -n 's/.*cells=\([0-9]*\).*/\1/p' "$tmp/stdout")
  scrolls=$(sed -n 's/.*scrolls=\([0-9]*\).*/\1/p' "$tmp/stdout")
  draw=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$tmp/DrawPages.out")
  scroll=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$tmp/ScrollLines.out")
  own=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$tmp/Own.out")
  echo "DrawPage and ScrollLineDown over volume $volume: $(cat "$tmp/stdout")"
  awk -v d="$draw" -v p="$pages" -v c="$cells" -v s="$scroll" -v o="$own" -v n="$scrolls" 'BEGIN {
    printf "  DrawPage %.0f instructions, %.2f per drawn cell\n", d / p, d / c
    printf "  one-line scroll %.0f instructions, %.3f of a page; without the modelled BIOS calls %.0f, %.3f of a page\n",
      s / n, (s / n) / (d / p), o / n, (o / n) / (d / p) }'
done
# The memory a child program gets with the viewer swapped out to EMS or a
# file and with it resident, and the resident part's size (DOSBox).
"$root/bench/swap-memory.sh" "$build"
# The search and paging of the DOS viewer on a real long text (DOSBox).
"$root/bench/search-dosbox.sh" "$build"
