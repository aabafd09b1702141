#!/usr/bin/env bash
# Makes the pictures around the settings dialogs from the built programs:
#
#   scripts/dialog-screenshots.sh [bitmap|dialogs|all]     (default all)
#
# bitmap:  the theme's picture in the dialogs, resources/bitmaps/theme.png and
#          theme@2x.png: the middle of a frame of the running wallpaper
#          ("Emberlyn /s", taken by scripts/screenshots.sh) at the picture
#          control's size for the reference dialog font (158x81 pixels) and
#          at twice that size. The program is then rebuilt with it.
# dialogs: docs/screenshots/wallpaper-settings.png and
#          screensaver-settings.png, each dialog with its title bar and frame
#          on a desktop with a window manager.
#
# Everything runs on a virtual X server (xvfb-run) with software OpenGL. Needs
# build/release (scripts/build.sh release); BUILD_DIR chooses another build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/release}
what=${1:-all}
case "$what" in
  bitmap | dialogs | all) ;;
  *) echo "usage: $0 [bitmap|dialogs|all]" >&2; exit 2 ;;
esac

if [ -z "${OV_SCREENSHOT_INNER:-}" ]; then
  export OV_SCREENSHOT_INNER=1 BUILD_DIR="$build"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$what"
fi

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 TAVRIN_SYSTEM_DIR="$work/system" XDG_CACHE_HOME="$work/cache"
unset QT_QPA_PLATFORM
openbox --sm-disable >/dev/null 2>&1 &
sleep 1

# Waits for the window titled $1 to show; prints its id.
wait_for_window() {
  timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1
}

make_bitmap() {
  # A frame of the running wallpaper in the control's proportions (105 by 50
  # dialog units), from the script that also takes the README's picture, with
  # the clock held so that a new picture differs only where the fire moves.
  EMBERLYN_LOCAL_TIME=${EMBERLYN_LOCAL_TIME:-22:10:00} \
    "$root/scripts/screenshots.sh" "$work/cut.png" 1260x600 "$build" >/dev/null
  # The middle three quarters: the room's wide walls and floor matter less
  # than the hearth and the chair at that size.
  convert "$work/cut.png" -gravity center -crop 75%x75%+0+0 +repage "$work/cut.png"
  mkdir -p "$root/resources/bitmaps"
  convert "$work/cut.png" -filter Lanczos -resize '316x162!' -strip "$root/resources/bitmaps/theme@2x.png"
  convert "$work/cut.png" -filter Lanczos -resize '158x81!' -strip "$root/resources/bitmaps/theme.png"
  echo "Wrote resources/bitmaps/theme.png and theme@2x.png"
  cmake --build "$build" -j6 --target Emberlyn preview_settings_dialog >/dev/null
}

shoot_dialog() {
  local kind=$1 title=$2 out=$3
  mkdir -p "$work/$kind"
  "$build/tests/player/dialogs/preview_settings_dialog" "$kind" "$work/$kind" 2>/dev/null &
  local dialog=$!
  local id
  id=$(wait_for_window "$title")
  sleep 1
  mkdir -p "$root/docs/screenshots"
  import -frame -window "$id" -strip "$root/docs/screenshots/$out"
  kill "$dialog"
  wait "$dialog" || true
  echo "Wrote docs/screenshots/$out"
}

if [ "$what" != dialogs ]; then make_bitmap; fi
if [ "$what" != bitmap ]; then
  cmake --build "$build" -j6 --target preview_settings_dialog >/dev/null
  shoot_dialog wallpaper "Wallpaper settings" wallpaper-settings.png
  shoot_dialog screensaver "Screensaver settings" screensaver-settings.png
fi
