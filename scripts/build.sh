#!/usr/bin/env bash
# Configures and builds one flavour: release (default), asan or fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
jobs=$(nproc)
case "$flavour" in
  release) cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOV_BENCH=ON >/dev/null ;;
  asan) cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOV_SANITIZE=ON -DOV_BENCH=OFF >/dev/null ;;
  fuzz) CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOV_FUZZ=ON \
          -DOV_TESTS=OFF -DOV_BENCH=OFF >/dev/null ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
if [ "$flavour" = fuzz ]; then
  cmake --build build/fuzz -j"$jobs" --target fuzz_all
else
  cmake --build "build/$flavour" -j"$jobs"
fi
