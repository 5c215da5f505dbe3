#!/bin/sh
# Sets up the machine, builds both targets and runs every test: the unit
# tests on the PC model, the end-to-end scenarios of the DOS executables in
# DOSBox (headless), and short fuzzer runs.
set -e
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh
ctest --test-dir build -j"$(nproc)" --output-on-failure
[ -x scripts/fuzz.sh ] && scripts/fuzz.sh
exit 0
