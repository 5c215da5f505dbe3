#!/bin/sh
# Runs a DOS executable of the build in DOSBox, in a window, from a
# scratch drive C: that holds the program and HELP.DAT.
set -e
exe="$1"
shift
dir=$(mktemp -d)
cp "$exe" "$dir/"
help="$(dirname "$0")/../build/volumes/HELP.DAT"
[ -f "$help" ] && cp "$help" "$dir/"
name=$(basename "$exe")
cat > "$dir/run.conf" <<CONF
[dosbox]
machine=svga_s3
[autoexec]
mount c "$dir"
c:
$name $*
exit
CONF
dosbox -conf "$dir/run.conf"
echo "The DOS drive was $dir"
