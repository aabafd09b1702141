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
    # A unit or whole-program test that fails is run once more and fails the
    # command only when it fails twice: under a full parallel load the leak
    # checker's own thread tracer now and then crashes at a child program's
    # exit (a fault of the sanitizer runtime, not of the program). Every first
    # failure stays in the output. A fuzz target's finding is never retried.
    run_ctest "build/$flavour" --repeat until-pass:2
  fi
done
