#!/bin/sh
# The search and paging of the real DOS viewer in DOSBox at cycles=fixed
# 3000, on a real long text, beside a plain assembly scan of the same raw
# text in the same run:
#   [BOOK=gnupg|austen] bench/search-dosbox.sh [BUILD-DIR [TREE]]
# TREE, when given, is another source tree of the viewer (an earlier
# version, for a comparison) whose tools/build-viewer.sh builds the viewer
# measured; the rest comes from this tree and BUILD-DIR.
# The text (BOOK) is the GnuPG manual of the Debian package gnupg
# (/usr/share/info/gnupg.info-1.gz and -2.gz, about 590 KB, the default),
# written as a manuscript by bench/info-manuscript.sh, or Jane Austen's
# "Pride and Prejudice" from the Debian package r-cran-janeaustenr (about
# 680 KB, bench/austen-manuscript.py; AUSTEN_RDB names its data file when
# the package is not installed); tools/build-viewer.sh builds the viewer
# CUSTOM.EXE over it (in BUILD-DIR/bench-BOOK, its time is reported). One
# DOSBox run then
#   - runs RAWSCAN.COM (bench/dos/rawscan.asm, assembled by the build) over the raw text in memory
#     for each search text: the BIOS ticks of the scan alone;
#   - installs TICKLOG.COM (bench/dos/ticklog.asm), which notes the tick of
#     every key read and of the first idle call after it, and runs the
#     viewer: a global search from line 1 for each text (the ticks from the
#     scope question's Enter to the next wait for a key), then Home and PgDn
#     from the first page to the last (the ticks from the first PgDn to the
#     wait after the last).
# Texts searched in the manual: "keyedit" (first on line 12,526 of
# 13,322), "relax:" (first on line 13,306, the last page) and "noted_here"
# (not in the text, all of its neighbouring pairs frequent; "_" stands for
# a blank); in the novel: "pollution" (first on line 13,023 of 13,030),
# "uniting" (first on the last line) and "noted_here" (not in it either).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
tree=${2:-$root}
book=${BOOK:-gnupg}
viewer=$build/bench-$book
[ "$tree" = "$root" ] || viewer=$build/bench-$book-other
rig=$build/tests/e2e
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

case $book in
  gnupg)
    title="the GnuPG manual (Debian package gnupg)"
    texts="keyedit relax: noted_here"
    info="/usr/share/info/gnupg.info-1.gz /usr/share/info/gnupg.info-2.gz"
    for f in $info; do
      [ -f "$f" ] || { echo "search-dosbox: $f is missing (Debian package gnupg)" >&2; exit 1; }
    done
    # shellcheck disable=SC2086
    "$root/bench/info-manuscript.sh" "GnuPG manual" $info >"$tmp/book.txt" ;;
  austen)
    title="Pride and Prejudice (Debian package r-cran-janeaustenr)"
    texts="pollution uniting noted_here"
    "$root/bench/austen-manuscript.py" ${AUSTEN_RDB:+"$AUSTEN_RDB"} >"$tmp/book.txt" ;;
  *) echo "search-dosbox: BOOK is gnupg or austen" >&2; exit 1 ;;
esac
# The raw text: the manuscript's lines as the reader sees them.
sed -e 1,2d -e 's/{{/{/g' -e 's/^@@/@/' "$tmp/book.txt" >"$tmp/RAW.TXT"
lines=$(wc -l <"$tmp/RAW.TXT")

t0=$(date +%s.%N)
"$tree/tools/build-viewer.sh" "$tmp/book.txt" "$viewer" >"$tmp/build.log" 2>&1 ||
  { cat "$tmp/build.log" >&2; exit 1; }
t1=$(date +%s.%N)
exe=$(find "$viewer" -name CUSTOM.EXE -type f | head -n 1)
volc=$(find "$viewer" -name volc -type f -perm -u+x | head -n 1)
t2=$(date +%s.%N)
"$volc" --out "$tmp/volc" "$tmp/book.txt" >/dev/null
t3=$(date +%s.%N)

dos=$build/bench/dos

# The batch file of the run, with DOS line ends.
{
  echo "@echo off"
  n=1
  for t in $texts; do
    echo "C:\\RAWSCAN.COM C:\\RAW.TXT $(echo "$t" | tr _ ' ')"
    echo "ren C:\\RAWSCAN.TXT RAW$n.TXT"
    n=$((n + 1))
  done
  echo "C:\\TICKLOG.COM"
  echo "C:\\CUSTOM.EXE"
  echo "C:\\TICKLOG.COM C:\\TICKS.BIN"
} | sed 's/$/\r/' >"$tmp/BENCH.BAT"

# PgDn moves the page while the line 22 further on is before the last.
pages=$(((lines - 2) / 22))
{
  echo "machine vgaonly"
  echo "cycles 3000"
  echo "timeout 600"
  for f in CUSTOM.EXE RAWSCAN.COM TICKLOG.COM RAW.TXT BENCH.BAT; do echo "exe $f"; done
  echo "run call C:\\BENCH.BAT"
  for t in $texts; do
    echo "keys F \"$(echo "$t" | tr _ ' ')\" Enter Enter"
    # Polls of the search see no key until the wait is over; the screen
    # then shows the hit.
    echo "wait 400"
    echo "dump"
  done
  echo "keys Home"
  i=0
  while [ $i -lt $pages ]; do
    echo "keys PgDn"
    i=$((i + 1))
  done
  echo "keys Q"
} >"$tmp/bench.scn"

out=$("$rig/vexlo_e2e" "$tmp/bench.scn" --keep --dosbox dosbox \
  --rig KEYHELP.COM="$rig/dos/KEYHELP.COM" --rig VMODE.COM="$rig/dos/VMODE.COM" \
  --exe CUSTOM.EXE="$exe" --exe RAWSCAN.COM="$dos/RAWSCAN.COM" --exe TICKLOG.COM="$dos/TICKLOG.COM" \
  --exe RAW.TXT="$tmp/RAW.TXT" --exe BENCH.BAT="$tmp/BENCH.BAT") || true
dir=$(echo "$out" | sed -n 's/^run directory\( kept\)\{0,1\}: //p')
if [ -z "$dir" ] || [ ! -f "$dir/drive-c/TICKS.BIN" ]; then
  echo "$out" >&2
  echo "search-dosbox: the run left no TICKS.BIN" >&2
  exit 1
fi

echo "Viewer: $tree"
echo "Text: $title, $(wc -c <"$tmp/RAW.TXT") bytes raw, $lines lines, $(od -An -tu1 -j0 -N1 "$tmp/volc/book.vol" | tr -d ' ') text blocks"
awk -v b="$t0" -v e="$t1" -v vb="$t2" -v ve="$t3" 'BEGIN {
  printf "Viewer build (tools/build-viewer.sh): %.1f s; the volume compiler alone: %.1f s\n", e - b, ve - vb }'
echo "DOSBox, cycles=fixed 3000, BIOS ticks of 55 ms:"
n=1
for t in $texts; do
  raw=$(tr -d '\r\n' <"$dir/drive-c/RAW$n.TXT")
  echo "  plain scan of the raw text in memory for \"$(echo "$t" | tr _ ' ')\": $raw"
  n=$((n + 1))
done
# Records: kind (1 key read, 2 first idle after it), AX, tick low, tick high.
od -An -v -tu2 -w8 "$dir/drive-c/TICKS.BIN" | awk -v texts="$texts" '
  BEGIN { n = split(texts, name, " "); for (i = 1; i <= n; i++) gsub(/_/, " ", name[i]) }
  { kind = $1; ax = $2; tick = $3 + 65536 * $4
    if (kind == 1) {
      enter = (ax % 256 == 13)
      if (enter && lastEnter) { searchAt = tick; searching = 1 }
      lastEnter = enter
      if (ax == 20736) { if (!pgdn) firstPg = tick; pgdn++; paging = 1 } else paging = 0
      next
    }
    if (searching) { s++; printf "  viewer search for \"%s\" from line 1: %d ticks\n", name[s], tick - searchAt; searching = 0 }
    if (paging) lastPgIdle = tick
  }
  END { print "  (a search that finds nothing ends with its 1,500 ms failure message, 27 ticks of the figure)"
    printf "  viewer paging from the first page to the last: %d PgDn, %d ticks\n", pgdn, lastPgIdle - firstPg }'
# Row 12 of each search's screen: the hit's line (or the last page's).
n=1
for t in $texts; do
  row=$(dd if="$dir/rig/SCR$n.DMP" bs=1 skip=$((16 + 11 * 160)) count=160 2>/dev/null | od -An -v -tu1 |
    awk '{ for (i = 1; i <= NF; i += 2) printf "%c", $i }' | sed 's/ *$//')
  echo "  screen row 12 after the search for \"$(echo "$t" | tr _ ' ')\": $row"
  n=$((n + 1))
done
rm -rf "$dir"
