#!/usr/bin/env bash
# Installs the theme manager Tavrin into the shared folder Tavrin of the system
# directory, beside the data and the sibling tools, with its help page, the
# fall-back product icon and a desktop entry with its icon, so that it shows in
# the desktop's menu.
#
#   scripts/install-manager.sh [BUILD_DIR]
#
# The system directory is $TAVRIN_SYSTEM_DIR, defaulting to the XDG data home;
# the desktop entry and icons go to the XDG data home ($XDG_DATA_HOME, default
# ~/.local/share).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
program="$build/manager/app/Tavrin"
[ -x "$program" ] || { echo "$0: $program is missing; build first (scripts/build.sh release)" >&2; exit 1; }

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
system_dir=${TAVRIN_SYSTEM_DIR:-$data_home}
shared="$system_dir/Tavrin"
mkdir -p "$shared/DataBase" "$shared/Help" "$shared/Icons"
install -m 0755 "$program" "$shared/Tavrin"
install -m 0644 "$root"/resources/help/help.html "$root"/resources/help/help.css "$shared/Help/"
# The product icon shown for a product whose own icon is not there.
[ -f "$shared/Icons/ico_0000.bmp" ] || QT_QPA_PLATFORM=offscreen "$shared/Tavrin" --write-fallback-icon "$shared/Icons/ico_0000.bmp"

# The icon in the XDG icon theme, drawn by the program at each size.
for size in 16 24 32 48 64 128 256; do
  folder="$data_home/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$folder"
  QT_QPA_PLATFORM=offscreen "$shared/Tavrin" --write-icon "$folder/tavrin.png" "$size"
done

# The desktop entry: Exec quotes the path as the desktop entry rules ask.
exec_path=$(printf '%s' "$shared/Tavrin" | sed -e 's/\\/\\\\\\\\/g' -e 's/"/\\\\"/g' -e 's/`/\\\\`/g' -e 's/\$/\\\\$/g' -e 's/%/%%/g')
mkdir -p "$data_home/applications"
entry="$data_home/applications/tavrin.desktop"
cat > "$entry.part" <<ENTRY
[Desktop Entry]
Type=Application
Name=Tavrin
GenericName=Theme Manager
Comment=Choose, rate and update your animated wallpapers and screensavers
Exec="$exec_path"
Icon=tavrin
Terminal=false
Categories=Settings;DesktopSettings;Qt;
StartupWMClass=Tavrin
ENTRY
mv "$entry.part" "$entry"
command -v update-desktop-database >/dev/null && update-desktop-database -q "$data_home/applications" || true
echo "Installed $shared/Tavrin and $entry"
