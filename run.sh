#!/bin/sh
# Sets up the machine, builds, and runs VEXLO1 in this terminal.
#   ./run.sh              the terminal build (vexlo1), VGA colour, 25 rows
#   ./run.sh --dos        VEXLO1.EXE in DOSBox, in a window
#   ./run.sh --volume 2   the second volume (vexlo2 / VEXLO2.EXE)
#   ./run.sh --help       the options
# Further options go to the terminal build: --adapter=vga|ega|cga|mono|mcga,
# --mono-display, --rows=25|43|50, and a colour-scheme number 0..18.
set -e
cd "$(dirname "$0")"
volume=1
dos=""
while [ $# -gt 0 ]; do
  case "$1" in
    --dos) dos=yes; shift ;;
    --volume) volume="$2"; shift 2 ;;
    --help|-h)
      cat <<'EOF'
Usage: ./run.sh [--dos] [--volume 1|2] [options of the terminal build] [colour]
Sets up this machine, builds Vexlo and runs it.
  (nothing)     the terminal build vexlo1 in this terminal
  --dos         the DOS build VEXLO1.EXE in DOSBox, in a window
  --volume 2    the second volume: vexlo2 or VEXLO2.EXE
  --help        this text
Options of the terminal build:
  --adapter=vga|ega|cga|mono|mcga   the display adapter it models (vga)
  --mono-display                    a monochrome display on that adapter
  --rows=25|43|50                   the rows of the text screen (25)
  0..18                             the colour scheme
The terminal build needs a terminal of 80 columns and the rows chosen.
EOF
      exit 0 ;;
    *) break ;;
  esac
done
scripts/setup.sh
[ -x "build/app/vexlo$volume" ] || echo "Building Vexlo; the first build takes a minute or two ..."
log=$(mktemp)
if ! scripts/build.sh >"$log" 2>&1; then
  cat "$log"
  rm -f "$log"
  exit 1
fi
rm -f "$log"
if [ -n "$dos" ]; then
  exec scripts/dosbox-run.sh "build/app/VEXLO$volume.EXE" "$@"
fi
exec "build/app/vexlo$volume" "$@"
