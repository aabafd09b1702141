#!/usr/bin/env bash
# Pictures of every page of the manager for docs/screenshots: a listing, news,
# ratings and installed products of their own in a temporary shared folder,
# shown by the built Tavrin under a virtual X server (or the current display),
# at scale 1 and 2.
#   scripts/tavrin-screenshots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=${2:-docs/screenshots}
tavrin="$build/manager/app/Tavrin"
[ -x "$tavrin" ] || { echo "no $tavrin: build first" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sys="$work/system"
db="$sys/Tavrin/DataBase"
mkdir -p "$db" "$sys/Tavrin/Icons" "$work/themes"
cat > "$db/update.txt" <<'LIST'
// kind id version title
ad 7 108 Emberlyn
ad 12 100 Winter_Lodge
ad 21 102 Harbour_Lights
ss 3 110 Night_Frost
ss 4 100 Aurora_Drift
ss 5 120 Ember_Glow
ss 6 101 Quiet_Pines
LIST
printf '7 4.6\n12 3.2\n3 2.4\n4 5\n5 3.5\n' > "$db/voting.txt"
cat > "$db/news.txt" <<'NEWS'
5
2026.12.01 Emberlyn_1.08_brings_a_warmer_firelight_and_a_quieter_clock. http://www.corvane.com/news/emberlyn-108
2026.11.20 Winter_Lodge_is_ready_to_try:_snow_on_the_windows_and_a_crackling_hearth. http://www.corvane.com/themes/winter-lodge
2026.11.02 The_manager_now_fetches_product_icons_on_its_own. nolink
2026.10.15 Tell_a_friend_from_the_Settings_page. nolink
2026.09.30 Thank_you_for_rating_our_themes! http://www.corvane.com/
NEWS
ovtool="$build/tools/ovtool/ovtool"
export TAVRIN_SYSTEM_DIR="$sys" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime" TAVRIN_WEB_SERVER=127.0.0.1:9 TAVRIN_MAIL_SERVER=127.0.0.1:9
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$ovtool" catalogue add "$db/products.dat" --kind 1 --id 7 --version 108 --name Emberlyn --folder "$work/themes/" >/dev/null
"$ovtool" catalogue add "$db/products.dat" --kind 0 --id 3 --version 110 --name "Night Frost" --folder "$work/themes/" >/dev/null
"$ovtool" catalogue add "$db/products.dat" --kind 0 --id 4 --version 100 --name Aurora --folder "$work/themes/" >/dev/null
printf '\001\007\000\000\000' > "$sys/Tavrin/wallpapers.dat"
: > "$sys/Aurora.scr"
printf '\016me@example.org' > "$sys/Tavrin/userinfo.dat"
mkdir -p "$XDG_CONFIG_HOME/Tavrin"
printf '[Control Panel\\Desktop]\nSCRNSAVE.EXE=%s/Aurora.scr\n' "$sys" > "$XDG_CONFIG_HOME/Tavrin/HKEY_CURRENT_USER.ini"
QT_QPA_PLATFORM=offscreen "$tavrin" --write-fallback-icon "$sys/Tavrin/Icons/ico_0000.bmp"

shoot() {
  local folder=$1
  shift
  if [ -n "${DISPLAY:-}" ]; then
    env "$@" QT_QPA_PLATFORM=xcb "$tavrin" --screenshots "$folder"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" env "$@" QT_QPA_PLATFORM=xcb "$tavrin" --screenshots "$folder"
  fi
}
shoot "$out"
mkdir -p "$work/x2"
shoot "$work/x2" QT_SCALE_FACTOR=2
for f in "$work"/x2/*.png; do cp "$f" "$out/$(basename "$f" .png)@2x.png"; done
ls "$out"/tavrin-*
