#!/bin/sh
# Installs what the build and the tests need on a Debian or Ubuntu machine:
# the compiler and CMake, GoogleTest and Google Benchmark, DOSBox, NASM and
# mtools (for the disk images) for the DOS executables' tests, ncurses
# (terminfo) for the terminal programs and tmux for their tests, valgrind for
# the benchmarks, clang for the fuzzers. Skips the install when everything
# is there already.
set -e
need=""
for cmd in g++ cmake ninja dosbox nasm valgrind clang++ gzip mformat tmux; do
  command -v "$cmd" >/dev/null 2>&1 || need=yes
done
[ -f /usr/include/gtest/gtest.h ] || need=yes
[ -f /usr/include/benchmark/benchmark.h ] || need=yes
[ -f /usr/include/term.h ] || need=yes
[ -z "$need" ] && exit 0
packages="build-essential cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev \
  dosbox nasm valgrind clang libclang-rt-14-dev gzip mtools libncurses-dev tmux"
if [ "$(id -u)" = 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y $packages
else
  sudo apt-get update
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y $packages
fi
