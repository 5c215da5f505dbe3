#!/bin/sh
# Sets up the machine, builds, and runs VEXLO1 in this terminal.
#   ./run.sh              the terminal build (vexlo1), VGA colour, 25 rows
#   ./run.sh --dos        VEXLO1.EXE in DOSBox, in a window
#   ./run.sh --volume 2   the second volume (vexlo2 / VEXLO2.EXE)
# Further options go to the terminal build: --adapter=vga|ega|cga|mono|mcga,
# --mono-display, --rows=25|43|50, and a colour-scheme number 0..18.
set -e
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh >/dev/null
volume=1
dos=""
while [ $# -gt 0 ]; do
  case "$1" in
    --dos) dos=yes; shift ;;
    --volume) volume="$2"; shift 2 ;;
    *) break ;;
  esac
done
if [ -n "$dos" ]; then
  exec scripts/dosbox-run.sh "build/app/VEXLO$volume.EXE" "$@"
fi
exec "build/app/vexlo$volume" "$@"
