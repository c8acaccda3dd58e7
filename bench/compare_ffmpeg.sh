#!/usr/bin/env bash
# Times pixmill-run against ffmpeg (Debian's package) on the same work over one
# 1920x1080 clip: scaling to 1280x720 bicubic and Lanczos, and NV12 to BGRA in
# BT.709. Prints frames per second of each and their ratio (pixmill-run's
# over ffmpeg's; each run includes its start-up), then how long the
# component's Init takes with a cold and with a warm kernel cache.
# Usage: bench/compare_ffmpeg.sh [FRAMES]   (not run by CI)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
frames="${1:-100}"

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
clip="$work/clip-1920x1080.y4m"
"$here/build/bin/pixmill-testclip" 1920 1080 "$frames" "$clip"
"$here/build/bin/pixmill-testclip" 1920 1080 1 "$work/one-frame.y4m"

seconds() {  # seconds COMMAND...: wall time of the command, its output discarded; a failure stops the script
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null || { echo "failed: $*" >&2; return 1; }
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

# Kernels built once beforehand, so that the timings below are steady state.
export QOR_PROGRAM_CACHE_DIR="$work/program-cache"
"$run" --set OutputFormat=BGRA "$work/one-frame.y4m" - > /dev/null

echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
     "$(nproc) CPUs; $(ffmpeg -version | head -1 | cut -d' ' -f1-3); $frames frames of 1920x1080"
printf '%-28s %12s %12s %8s\n' job pixmill-run ffmpeg ratio
compare() {  # compare NAME "pixmill-run options" "ffmpeg filter and output options"
  local name=$1 ours theirs
  # shellcheck disable=SC2086
  ours=$(seconds "$run" $2 "$clip" -)
  # shellcheck disable=SC2086
  theirs=$(seconds ffmpeg -v error -nostdin -i "$clip" $3 -)
  awk -v n="$name" -v f="$frames" -v a="$ours" -v b="$theirs" \
    'BEGIN { printf "%-28s %8.1f fps %8.1f fps %8.2f\n", n, f / a, f / b, b / a }'
}
compare "scale 1280x720 bicubic" \
  "--set OutputWidth=1280 --set OutputHeight=720 --set ScaleType=1" \
  "-vf scale=1280:720:flags=bicubic -pix_fmt yuv420p -f yuv4mpegpipe"
compare "scale 1280x720 lanczos" \
  "--set OutputWidth=1280 --set OutputHeight=720 --set ScaleType=Lanczos" \
  "-vf scale=1280:720:flags=lanczos -pix_fmt yuv420p -f yuv4mpegpipe"
compare "NV12 to BGRA BT.709" \
  "--set OutputFormat=BGRA --set DynamicRange=5" \
  "-vf scale=in_color_matrix=bt709:in_range=tv:out_range=pc -pix_fmt bgra -f rawvideo"

init_seconds() {  # the Init time that --timing reports
  "$run" --timing --set OutputFormat=BGRA "$work/one-frame.y4m" - 2>&1 > /dev/null | sed -n 's/.*init \([0-9.]*\) s.*/\1/p'
}
export QOR_PROGRAM_CACHE_DIR="$work/cold-cache" POCL_CACHE_DIR="$work/cold-pocl-cache"
echo "Init with a cold kernel cache: $(init_seconds) s"
echo "Init with a warm kernel cache: $(init_seconds) s"
