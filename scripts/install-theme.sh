#!/usr/bin/env bash
# Installs the Emberlyn theme as one self-contained folder and adds its record
# (kind 1, animated wallpaper, named "Emberlyn") to the product catalogue.
#
#   scripts/install-theme.sh DESTDIR [BUILD_DIR]
#
# DESTDIR becomes the theme folder: the program and the theme's content, the
# pack file content/pack0.pak that the build makes. The help pages of the
# settings dialogs go to the shared folder's Help, the tray program
# TavrinTray to the shared folder itself. BUILD_DIR (default build/release)
# holds the built Emberlyn, TavrinTray, ovtool and that pack. The catalogue is
# $TAVRIN_SYSTEM_DIR/Tavrin/DataBase/products.dat, TAVRIN_SYSTEM_DIR defaulting
# to the XDG data home. An Emberlyn record already there is kept.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 DESTDIR [BUILD_DIR]" >&2
  exit 2
fi
dest=$1
build=${2:-$root/build/release}
program="$build/player/app/Emberlyn"
ovtool="$build/tools/ovtool/ovtool"
pack="$build/content/pack0.pak"
tray="$build/tray/TavrinTray"
for f in "$program" "$ovtool" "$tray"; do
  [ -x "$f" ] || { echo "$0: $f is missing; build first (scripts/build.sh release)" >&2; exit 1; }
done

mkdir -p "$dest"
theme=$(cd "$dest" && pwd)
[ -f "$pack" ] || { echo "$0: $pack is missing; build first (scripts/build.sh release)" >&2; exit 1; }
install -m 0755 "$program" "$theme/Emberlyn"
install -m 0644 "$pack" "$theme/pack0.pak"

system_dir=${TAVRIN_SYSTEM_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}}
catalogue="$system_dir/Tavrin/DataBase/products.dat"

# The help pages the settings dialogs open, in the shared Help folder.
help="$system_dir/Tavrin/Help"
mkdir -p "$help"
install -m 0644 "$root"/resources/help/*.html "$root"/resources/help/*.css "$help/"
# The tray program, where the manager starts it.
install -m 0755 "$tray" "$system_dir/Tavrin/TavrinTray"
product_id=${EMBERLYN_PRODUCT_ID:-1}

# The player only asks whether a kind-1 record named Emberlyn is there; one
# that is already there (for this folder or another) is kept as it is.
existing=""
if [ -f "$catalogue" ]; then
  existing=$("$ovtool" catalogue list "$catalogue" |
    awk -F'\t' '$1 == 1 && tolower($4) == "emberlyn" { print $5; exit }') || true
fi
if [ -n "$existing" ]; then
  echo "Catalogue $catalogue already holds Emberlyn (folder $existing); kept"
else
  # The record names the folder with its final separator.
  "$ovtool" catalogue add "$catalogue" --kind 1 --id "$product_id" --version 100 --name Emberlyn --folder "$theme/"
  echo "Added Emberlyn ($theme/) to $catalogue"
fi
echo "Installed $theme/Emberlyn"
