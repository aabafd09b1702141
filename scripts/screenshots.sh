#!/usr/bin/env bash
# Pictures of the theme as the player draws it: installs the built theme into
# a scratch folder, runs it as the wallpaper on a virtual X server of the
# given size with software OpenGL, and saves the screen after a few seconds.
#
#   scripts/screenshots.sh OUT.png [WIDTHxHEIGHT] [BUILD_DIR]
#
# EMBERLYN_SHOT_SECONDS (default 4) is how long the theme runs before the
# picture is taken; the player's own EMBERLYN_LOCAL_TIME (HH:MM:SS), when set,
# holds its clock at that time. The picture of docs/screenshot.png is made with
#   scripts/screenshots.sh docs/screenshot.png 1280x720
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  echo "usage: $0 OUT.png [WIDTHxHEIGHT] [BUILD_DIR]" >&2
  exit 2
fi
out=$1
size=${2:-1280x720}
build=${3:-$root/build/release}
seconds=${EMBERLYN_SHOT_SECONDS:-4}
case "$size" in
  [0-9]*x[0-9]*) ;;
  *) echo "$0: size must look like 1280x720" >&2; exit 2 ;;
esac

work=$(mktemp -d)
xvfb_pid=""
player_pid=""
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null || true
  [ -n "$player_pid" ] && wait "$player_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A catalogue of its own, so that the user's stays as it is.
TAVRIN_SYSTEM_DIR="$work/system" "$root/scripts/install-theme.sh" "$work/theme" "$build" >/dev/null

# A free display number: the first whose lock file is not there.
display=90
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done

(
  cd "$work/theme"
  export DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 TAVRIN_SYSTEM_DIR="$work/system"
  exec ./Emberlyn /s
) >/dev/null 2>&1 &
player_pid=$!
sleep "$seconds"
if ! kill -0 "$player_pid" 2>/dev/null; then
  echo "$0: the player ended early; its log:" >&2
  sed -e 's/<[^>]*>/ /g' "$work/theme/Emberlyn.html" >&2 || true
  exit 1
fi
mkdir -p "$(dirname "$out")"
DISPLAY=":$display" import -window root "$out"
echo "Wrote $out ($size)"
