#!/bin/sh
# Builds a Vexlo viewer for an author's own manuscript source:
#   tools/build-viewer.sh SOURCE [BUILD-DIR]
# configures a build (default build-custom/) with -DVEXLO_CUSTOM_VOLUME, makes
# the DOS viewer CUSTOM.EXE, the terminal viewer custom and the help file
# HELP.DAT beside them in BUILD-DIR/app/, and says where they are. The
# source's errors are reported as file:line: message; when the build fails,
# the viewers of an earlier build in BUILD-DIR are removed, so that none of
# them passes for the viewer of this source.
set -e
if [ $# -lt 1 ] || [ ! -f "$1" ]; then
  echo "usage: tools/build-viewer.sh SOURCE [BUILD-DIR]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
source=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
build=${2:-build-custom}
dos=$build/app/CUSTOM.EXE
host=$build/app/custom
help=$build/app/HELP.DAT
cmake -S "$root" -B "$build" -DVEXLO_CUSTOM_VOLUME="$source" >/dev/null
# The deliverables of the volume "custom" (app/) and the help file (volumes/).
if ! cmake --build "$build" --target custom custom_dos helpfile; then
  rm -f "$dos" "$host"
  echo "tools/build-viewer.sh: no viewer was built from $1; the viewers of an earlier build in $build/app are removed" >&2
  exit 1
fi
echo "DOS viewer:      $dos"
echo "terminal viewer: $host"
echo "help file:       $help (the viewer looks for it in the current directory and along PATH)"
