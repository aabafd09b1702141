#!/usr/bin/env bash
# The main job: installs what is missing, builds the release flavour, installs
# ovtool into out/bin and the theme into out/sample-theme, and starts the theme
# as the animated wallpaper ("Emberlyn /s").
#
# With a display the wallpaper runs until it is closed (Ctrl+C ends it in
# order). Without one it runs under a virtual X server for a few seconds
# (EMBERLYN_RUN_SECONDS, default 5) and is then stopped with SIGTERM.
# Either way the path of its log is printed at the end.
#
# The theme manager Tavrin is installed too, into the shared folder Tavrin
# with its desktop entry (scripts/install-manager.sh). "run.sh --manager"
# starts the manager instead of the wallpaper (under a virtual X server for
# EMBERLYN_RUN_SECONDS without a display).
set -euo pipefail
mode=wallpaper
if [ "${1:-}" = --manager ]; then mode=manager; fi
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/install-deps.sh
scripts/build.sh release
cmake --install build/release --prefix "$root/out" >/dev/null
scripts/install-theme.sh "$root/out/sample-theme" "$root/build/release"
scripts/install-manager.sh "$root/build/release"

if [ "$mode" = manager ]; then
  system_dir=${TAVRIN_SYSTEM_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}}
  tavrin="$system_dir/Tavrin/Tavrin"
  status=0
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$tavrin" || status=$?
  else
    seconds=${EMBERLYN_RUN_SECONDS:-5}
    echo "No display: running the manager under xvfb-run for $seconds seconds"
    xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
      timeout --preserve-status -s TERM "$seconds" "$tavrin" || status=$?
  fi
  echo "Tavrin ended with exit code $status"
  exit "$status"
fi

theme="$root/out/sample-theme"
log="$theme/Emberlyn.html"
status=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$theme/Emberlyn" /s || status=$?
else
  seconds=${EMBERLYN_RUN_SECONDS:-5}
  echo "No display: running the wallpaper under xvfb-run for $seconds seconds"
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
    timeout --preserve-status -s TERM "$seconds" "$theme/Emberlyn" /s || status=$?
fi
echo "Emberlyn ended with exit code $status"
echo "Log: $log"
exit "$status"
