#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the release build, the
# sanitizer build (address and undefined behaviour) and the fuzz targets, under
# a virtual X server so that window and OpenGL tests can run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

echo "== formatting"
scripts/format.sh --check

echo "== layering"
python3 scripts/check-layers.py

run_ctest() {
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$1" -j"$jobs" --output-on-failure "${@:2}"
}

for flavour in release asan fuzz; do
  echo "== $flavour: build"
  scripts/build.sh "$flavour"
  echo "== $flavour: tests"
  if [ "$flavour" = fuzz ]; then
    run_ctest build/fuzz -L fuzz
  else
    run_ctest "build/$flavour"
  fi
done
