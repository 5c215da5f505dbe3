#!/bin/sh
# Builds a Vexlo viewer for an author's own manuscript source:
#   tools/build-viewer.sh SOURCE [BUILD-DIR]
# configures a build (default build-custom/) with -DVEXLO_CUSTOM_VOLUME, makes
# the DOS viewer CUSTOM.EXE and the terminal viewer custom, and says where
# they are. The source's errors are reported as file:line: message.
set -e
if [ $# -lt 1 ] || [ ! -f "$1" ]; then
  echo "usage: tools/build-viewer.sh SOURCE [BUILD-DIR]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
source=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
build=${2:-build-custom}
cmake -S "$root" -B "$build" -DVEXLO_CUSTOM_VOLUME="$source" >/dev/null
# The deliverables of the volume "custom" (app/): custom and custom_dos.
cmake --build "$build" --target custom custom_dos
dos=$(find "$build" -name CUSTOM.EXE -type f | head -n 1)
host=$(find "$build" -name custom -type f -perm -u+x | head -n 1)
echo "DOS viewer:      ${dos:-not built}"
echo "terminal viewer: ${host:-not built}"
[ -n "$dos" ]
