#!/bin/sh
# Sets up the machine, builds both targets and runs every test: the unit
# tests on the PC model, the end-to-end scenarios of the DOS executables in
# DOSBox (headless), and a short run of each fuzzer (clang, libFuzzer).
set -e
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh
ctest --test-dir build -j"$(nproc)" --output-on-failure
fuzz/run-fuzzers.sh 5 build-fuzz
exit 0
