#!/usr/bin/env bash
# Where the wallpaper's private memory goes: the installed theme ("Emberlyn
# /s", default settings) under Xvfb with Mesa's software renderer, its
# private pages from /proc/PID/smaps grouped by mapping after a settling time,
# and the texture bytes it hands to the driver (counted by a preloaded helper).
#
#   bench/memory_breakdown.sh [WIDTHxHEIGHT] [SETTLE_SECONDS]
#
# Needs a release build (scripts/build.sh release).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size=${1:-1280x720}
settle=${2:-12}
build=${BUILD_DIR:-$root/build/release}
counter="$build/bench/libtexture_bytes.so"
[ -f "$counter" ] || { echo "$0: $counter is missing; build first (scripts/build.sh release)" >&2; exit 1; }

work=$(mktemp -d)
xpid=""
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export TAVRIN_SYSTEM_DIR="$work/system" XDG_CACHE_HOME="$work/cache" LIBGL_ALWAYS_SOFTWARE=1
"$root/scripts/install-theme.sh" "$work/theme" "$build" >/dev/null

exec {fd}< <(Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xpid <&"$fd"
read -r number <&"$fd"
DISPLAY=:$number LD_PRELOAD="$counter" "$work/theme/Emberlyn" /s >/dev/null 2>"$work/stderr.txt" &
pid=$!
sleep "$settle"

echo "private memory of the wallpaper at $size after ${settle} s:"
python3 - "$pid" <<'PY'
import re, sys
totals = {}
name = None
for line in open(f"/proc/{sys.argv[1]}/smaps"):
    head = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", line)
    if head:
        path = head.group(1)
        if path in ("", "[anon]"):
            name = "anonymous mappings"
        elif path == "[heap]":
            name = "heap"
        elif "LLVM" in path:
            name = "LLVM"
        elif "/dri/" in path:
            name = "the software driver"
        else:
            name = "the other libraries and files"
        continue
    private = re.match(r"^Private_(?:Clean|Dirty):\s+(\d+)", line)
    if private:
        totals[name] = totals.get(name, 0) + int(private.group(1))
for part, kb in sorted(totals.items(), key=lambda item: -item[1]):
    print(f"  {kb / 1024:8.1f} MB  {part}")
print(f"  {sum(totals.values()) / 1024:8.1f} MB  in all")
PY
kill "$pid"
wait "$pid" || true
grep "texture bytes:" "$work/stderr.txt" || echo "texture bytes: not reported"
