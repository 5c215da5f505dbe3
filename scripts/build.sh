#!/bin/sh
# Configures and builds both targets in build/ (host programs, tests and
# the DOS executables).
set -e
cd "$(dirname "$0")/.."
[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
