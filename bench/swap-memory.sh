#!/bin/sh
# The memory figures of the swapped run, measured in DOSBox:
#   bench/swap-memory.sh [BUILD-DIR]
# Runs the scenarios of bench/swap/ with the end-to-end rig: the child
# program CHILD.COM started from the prompt (the memory free before the
# viewer starts), and as a link of VEXLO1.EXE (the viewer over the test
# volume of the scenarios) with the viewer swapped out to
# EMS, to a swap file, and resident. Prints what the child got and the
# resident part's size (the program segment prefix and the code below
# SwapStart).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rig=$build/tests/e2e
free() {
  out=$("$rig/vexlo_e2e" "$root/bench/swap/$1.scn" --keep --dosbox dosbox \
    --rig KEYHELP.COM="$rig/dos/KEYHELP.COM" --rig VMODE.COM="$rig/dos/VMODE.COM" \
    --exe CHILD.COM="$rig/dos/CHILD.COM" --exe VEXLO1.EXE="$rig/fixture/VEXLO1.EXE")
  dir=$(echo "$out" | sed -n 's/^run directory\( kept\)\{0,1\}: //p')
  paras=$(tr -d '\r\n' <"$dir/drive-c/FREE.TXT")
  rm -rf "$dir"
  echo "$paras"
}
kb() { awk -v p="$1" 'BEGIN { printf "%.1f KB", p * 16 / 1024 }'; }
base=$(free base)
echo "Free before the viewer starts: $base paragraphs ($(kb "$base"))"
for run in ems file plain; do
  p=$(free $run)
  case $run in
    ems) what="viewer swapped out to EMS" ;;
    file) what="viewer swapped out to a file" ;;
    plain) what="viewer resident (plain execute)" ;;
  esac
  echo "Child, $what: $p paragraphs ($(kb "$p")), $(kb $((base - p))) less"
done
start=$(nm "$build/app/vexlo1_dos.elf" | sed -n 's/^\([0-9a-f]*\) T SwapStart$/\1/p')
echo "Resident part: $((256 + 0x$start)) bytes (256 of prefix, $((0x$start)) of code and data below SwapStart)"
