#!/usr/bin/env bash
# What the wallpaper costs, side by side with a video player doing a similar
# job: the installed theme ("Emberlyn /s", default settings) under Xvfb with
# Mesa's software renderer, uncovered and covered by a full-screen window,
# beside mpv playing a looping 30 fps H.264 video of the same size into the
# root window. Sizes 1280x720 and 1920x1080; the runs are interleaved (the
# order alternates every round) so a noisy machine touches each alike.
#
#   bench/wallpaper_vs_mpv.sh [ROUNDS] [SETTLE_SECONDS] [MEASURE_SECONDS]
#
# Needs a release build (scripts/build.sh release). Installs mpv through
# apt-get when it is missing (it is no dependency of the programs or their
# tests); the videos are made with FFmpeg's mandelbrot source and libx264.
# For each run it reports, from /proc after the settling time: the whole
# process's CPU share (all its threads; 100 % is one core), the X server's
# share, resident and private memory, and frames drawn per second (the
# theme's own frame count from its log; mpv's is not measured).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
settle=${2:-5}
measure=${3:-10}
build=${BUILD_DIR:-$root/build/release}
cover="$build/bench/cover_window"
[ -x "$cover" ] || { echo "$0: $cover is missing; build first (scripts/build.sh release)" >&2; exit 1; }

if ! command -v mpv >/dev/null; then
  apt-get install -y -o DPkg::Lock::Timeout=600 mpv >/dev/null
fi
command -v ffmpeg >/dev/null || apt-get install -y -o DPkg::Lock::Timeout=600 ffmpeg >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TAVRIN_SYSTEM_DIR="$work/system" XDG_CACHE_HOME="$work/cache" LIBGL_ALWAYS_SOFTWARE=1
"$root/scripts/install-theme.sh" "$work/theme" "$build" >/dev/null
theme="$work/theme"
tick=$(getconf CLK_TCK)

jiffies() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
private_kb() { awk '/^Private_(Clean|Dirty):/ { s += $2 } END { print s }' "/proc/$1/smaps_rollup"; }
share() { echo "$1 $2 $3" | awk '{ printf "%.1f", ($2 - $1) * 100 / ($3 * '"$tick"') }'; }
now() { date +%s.%N; }
# The frame count in the newest line of the log that holds the text.
frames_in_log() {
  sed 's/<BR>/\n/g' "$theme/Emberlyn.html" | grep -o "$1[0-9]*" | tail -1 | grep -o '[0-9]*$' || echo 0
}
wait_for_log() {
  for _ in $(seq 1 200); do
    grep -q "$1" "$theme/Emberlyn.html" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

# Starts Xvfb of a size on a free display; sets display and xpid.
start_server() {
  exec {fd}< <(Xvfb -displayfd 1 -screen 0 "$1x24" -nolisten tcp 2>/dev/null & echo "pid $!")
  read -r _ xpid <&"$fd"
  read -r number <&"$fd"
  display=":$number"
}
stop_server() { kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; }

# One measurement of process $1 over $measure seconds: cpu x-cpu rss private.
measure_process() {
  local p0 x0 p1 x1
  p0=$(jiffies "$1"); x0=$(jiffies "$xpid")
  sleep "$measure"
  p1=$(jiffies "$1"); x1=$(jiffies "$xpid")
  echo "$(share "$p0" "$p1" "$measure") $(share "$x0" "$x1" "$measure") $(($(rss_kb "$1") / 1024)) $(($(private_kb "$1") / 1024))"
}

results="$work/results"
: >"$results"

run_theme() {
  local size=$1 pid t0 t1 t2 n0 n1 n2 fps fps_covered uncovered covered
  start_server "$size"
  rm -f "$theme/Emberlyn.html"
  DISPLAY=$display "$theme/Emberlyn" /s 2>/dev/null &
  pid=$!
  sleep "$settle"
  # Frames: counted between two covers, by the theme's own log lines.
  exec {cov}> >(DISPLAY=$display "$cover" >/dev/null)
  wait_for_log "Drawing paused" || true
  exec {cov}>&-
  wait_for_log "Drawing resumed" || true
  n0=$(frames_in_log "Drawing resumed (")
  t0=$(now)
  uncovered=$(measure_process "$pid")
  exec {cov}> >(DISPLAY=$display "$cover" >/dev/null)
  for _ in $(seq 1 200); do
    [ "$(grep -o "Drawing paused" "$theme/Emberlyn.html" | wc -l)" -ge 2 ] && break
    sleep 0.05
  done
  t1=$(now)
  n1=$(frames_in_log "nobody can see the wallpaper (")
  sleep 2
  covered=$(measure_process "$pid")
  # Frames while covered: from the pause to the count the theme logs as it
  # ends, taken while still covered.
  t2=$(now)
  kill -TERM "$pid"; wait "$pid" || true
  exec {cov}>&-
  stop_server
  n2=$(frames_in_log "Frames drawn: ")
  fps=$(echo "$n0 $n1 $t0 $t1" | awk '{ printf "%.1f", ($2 - $1) / ($4 - $3) }')
  fps_covered=$(echo "$n1 $n2 $t1 $t2" | awk '{ printf "%.1f", ($2 - $1) / ($4 - $3) }')
  echo "$size theme-uncovered $uncovered $fps" >>"$results"
  echo "$size theme-covered $covered $fps_covered" >>"$results"
}

run_mpv() {
  local size=$1 video=$2 pid root_id
  start_server "$size"
  root_id=$(DISPLAY=$display xwininfo -root 2>/dev/null | awk '/Window id:/ { print $4 }')
  [ -n "$root_id" ] || root_id=$(DISPLAY=$display xdotool search --maxdepth 0 --name '' 2>/dev/null | head -1)
  DISPLAY=$display mpv --no-config --loop=inf --no-audio --hwdec=no --vo=x11 --wid="$root_id" "$video" \
    >/dev/null 2>&1 &
  pid=$!
  sleep "$settle"
  echo "$size mpv $(measure_process "$pid") -" >>"$results"
  kill -TERM "$pid"; wait "$pid" || true
  stop_server
}

for size in 1280x720 1920x1080; do
  video="$work/mandelbrot-$size.mp4"
  ffmpeg -loglevel error -f lavfi -i "mandelbrot=size=$size:rate=30" -t 20 -c:v libx264 -pix_fmt yuv420p \
    -preset veryfast "$video"
  for round in $(seq 1 "$rounds"); do
    echo "round $round of $rounds at $size" >&2
    if [ $((round % 2)) -eq 1 ]; then run_theme "$size"; run_mpv "$size" "$video"
    else run_mpv "$size" "$video"; run_theme "$size"; fi
  done
done

# The table: the mean of the rounds, and their range for the CPU share.
echo
echo "| size | program | CPU % of a core (range) | X server CPU % | RSS MB | private MB | frames/s |"
echo "|---|---|---|---|---|---|---|"
awk '{
  key = $1 " " $2; n[key]++; cpu[key] += $3; x[key] += $4; rss[key] += $5; priv[key] += $6
  if (!(key in lo) || $3 < lo[key]) lo[key] = $3
  if (!(key in hi) || $3 > hi[key]) hi[key] = $3
  fps[key] = ($7 == "-") ? "-" : fps[key] + $7
  order[key] = NR
}
END {
  for (k in n) {
    split(k, parts, " ")
    f = (fps[k] == "-") ? "not measured" : sprintf("%.1f", fps[k] / n[k])
    printf "%d\t| %s | %s | %.1f (%.1f-%.1f) | %.1f | %.0f | %.0f | %s |\n", order[k], parts[1], parts[2],
           cpu[k] / n[k], lo[k], hi[k], x[k] / n[k], rss[k] / n[k], priv[k] / n[k], f
  }
}' "$results" | sort -n | cut -f2-
