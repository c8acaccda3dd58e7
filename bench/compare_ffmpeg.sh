#!/usr/bin/env bash
# Times pixmill-run against ffmpeg (Debian's package) on the same work over
# generated 1920x1080 clips: a 1:1 NV12 copy, scaling to 1280x720 bicubic and
# Lanczos, NV12 to BGRA in BT.709, Bob and Weave deinterlacing of an
# interlaced clip (one frame per field; ffmpeg's yadif=1 beside both), temporal
# denoise beside ffmpeg's hqdn3d and edge enhancement beside its unsharp (both
# at their default settings).
# Each job runs on a long and a short clip; steady-state frames per second
# leave start-up out: (frames_long - frames_short) / (time_long - time_short).
# Whole-run frames per second are the long clip's frames over its whole run.
# Frames are counted at the output (two per interlaced frame). Each run is
# repeated and the best time taken; its first run, untimed, counts the output
# bytes, the timed ones write to /dev/null. Then how long the component's
# Init takes with a cold and with a warm kernel cache.
# Usage: bench/compare_ffmpeg.sh [LONG_FRAMES [SHORT_FRAMES [RUNS]]]   (not run by CI)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
long="${1:-100}"
short="${2:-25}"
runs="${3:-3}"
if [ "$short" -ge "$long" ]; then echo "SHORT_FRAMES must be below LONG_FRAMES" >&2; exit 2; fi

if ! command -v ffmpeg > /dev/null; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq ffmpeg
fi
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$here/build" -j "$(nproc)" --target pixmill-run pixmill-testclip > /dev/null
run="$here/build/bin/pixmill-run"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
interlaced() {  # interlaced IN OUT: the clip with its header marked top field first
  local header
  header="$(head -n 1 "$1")"
  { printf '%s\n' "${header/ Ip/ It}"; tail -c "+$((${#header} + 2))" "$1"; } > "$2"
}
for n in "$long" "$short"; do
  "$here/build/bin/pixmill-testclip" 1920 1080 "$n" "$work/p$n.y4m"
  interlaced "$work/p$n.y4m" "$work/i$n.y4m"
done
"$here/build/bin/pixmill-testclip" 1920 1080 1 "$work/one-frame.y4m"

now() { date +%s.%N; }
# measure BYTES_PER_FRAME COMMAND...: "frames seconds", the best of $runs timed
# runs into /dev/null after one into a byte count; a failure stops the script.
measure() {
  local frame=$1 bytes start end best="" i
  shift
  bytes=$("$@" | wc -c) || { echo "failed: $*" >&2; return 1; }
  for ((i = 0; i < runs; ++i)); do
    start=$(now)
    "$@" > /dev/null || { echo "failed: $*" >&2; return 1; }
    end=$(now)
    best=$(awk -v a="$start" -v b="$end" -v m="$best" 'BEGIN { t = b - a; print (m == "" || t < m) ? t : m }')
  done
  # A y4m header is shorter than a frame, so whole frames are what the division leaves.
  echo "$((bytes / frame)) $best"
}

# Kernels built once beforehand, so that the runs below start warm.
export QOR_PROGRAM_CACHE_DIR="$work/program-cache"
"$run" --set OutputFormat=BGRA "$work/one-frame.y4m" - > /dev/null
"$run" --set OutputWidth=1280 --set OutputHeight=720 --set ScaleType=1 "$work/one-frame.y4m" - > /dev/null

echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
     "$(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg); $(ffmpeg -version | head -1 | cut -d' ' -f1-3)"
echo "1920x1080 clips of $long and $short frames, best of $runs runs; output frames per second"
printf '%-24s %14s %14s %6s %14s %14s\n' job "pixmill steady" "ffmpeg steady" ratio "pixmill whole" "ffmpeg whole"
compare() {  # compare NAME p|i FRAME_BYTES "pixmill-run options" "ffmpeg filter and output options"
  local name=$1 clip=$2 frame=$3 ours_long ours_short theirs_long theirs_short
  # shellcheck disable=SC2086
  ours_long=$(measure "$frame" "$run" $4 "$work/$clip$long.y4m" -)
  # shellcheck disable=SC2086
  ours_short=$(measure "$frame" "$run" $4 "$work/$clip$short.y4m" -)
  # shellcheck disable=SC2086
  theirs_long=$(measure "$frame" ffmpeg -v error -nostdin -i "$work/$clip$long.y4m" $5 -)
  # shellcheck disable=SC2086
  theirs_short=$(measure "$frame" ffmpeg -v error -nostdin -i "$work/$clip$short.y4m" $5 -)
  awk -v n="$name" -v ol="$ours_long" -v os="$ours_short" -v tl="$theirs_long" -v ts="$theirs_short" '
    function steady(l, s,   a, b) { split(l, a, " "); split(s, b, " ");
      return b[2] < a[2] && b[1] < a[1] ? (a[1] - b[1]) / (a[2] - b[2]) : 0 }
    function whole(l,   a) { split(l, a, " "); return a[1] / a[2] }
    BEGIN { o = steady(ol, os); t = steady(tl, ts)
      printf "%-24s %10.1f fps %10.1f fps %6.2f %10.1f fps %10.1f fps\n", n, o, t, (t > 0 ? o / t : 0), whole(ol), whole(tl) }'
}
y4m=$((1920 * 1080 * 3 / 2 + 6))
y4m720=$((1280 * 720 * 3 / 2 + 6))
compare "copy NV12 1:1" p "$y4m" "" "-pix_fmt yuv420p -f yuv4mpegpipe"
compare "scale 1280x720 bicubic" p "$y4m720" \
  "--set OutputWidth=1280 --set OutputHeight=720 --set ScaleType=1" \
  "-vf scale=1280:720:flags=bicubic -pix_fmt yuv420p -f yuv4mpegpipe"
compare "scale 1280x720 lanczos" p "$y4m720" \
  "--set OutputWidth=1280 --set OutputHeight=720 --set ScaleType=Lanczos" \
  "-vf scale=1280:720:flags=lanczos -pix_fmt yuv420p -f yuv4mpegpipe"
compare "NV12 to BGRA BT.709" p $((1920 * 1080 * 4)) \
  "--set OutputFormat=BGRA --set DynamicRange=5" \
  "-vf scale=in_color_matrix=bt709:in_range=tv:out_range=pc -pix_fmt bgra -f rawvideo"
compare "deinterlace Bob" i "$y4m" "--set DeinterlacingMode=BOB" "-vf yadif=1 -pix_fmt yuv420p -f yuv4mpegpipe"
compare "deinterlace Weave" i "$y4m" "--set DeinterlacingMode=Weave" "-vf yadif=1 -pix_fmt yuv420p -f yuv4mpegpipe"
compare "temporal denoise" p "$y4m" "--set TemporalDenoiseEnable=true" "-vf hqdn3d -pix_fmt yuv420p -f yuv4mpegpipe"
compare "edge enhancement" p "$y4m" "--set EdgeEnhancementEnable=true" "-vf unsharp -pix_fmt yuv420p -f yuv4mpegpipe"

init_seconds() {  # the Init time that --timing reports
  "$run" --timing --set OutputFormat=BGRA "$work/one-frame.y4m" - 2>&1 > /dev/null | sed -n 's/.*init \([0-9.]*\) s.*/\1/p'
}
export QOR_PROGRAM_CACHE_DIR="$work/cold-cache" POCL_CACHE_DIR="$work/cold-pocl-cache"
echo "Init with a cold kernel cache: $(init_seconds) s"
echo "Init with a warm kernel cache: $(init_seconds) s"
