#!/usr/bin/env bash
# Times pixmill-run against ffmpeg (Debian's package) as a user runs them:
# whole processes reading the same 1920x1080 y4m file and writing to
# /dev/null. The footage is real: Debian's opencv-doc sample box.mp4 (camera
# footage), scaled to 1920x1080 and looped to the clip's length; its
# interlaced form is made by ffmpeg's tinterlace=interleave_top (top field
# first). The output-stage jobs run on pixmill-testclip's generated clip too.
# Each job runs on a long and a short clip, in turn, RUNS times; steady state
# per output frame = (best long - best short) / (their output frames apart),
# so start-up drops out. Output frames (one per field when deinterlacing, two
# per input frame in frame-rate conversion) are counted from the bytes of an
# untimed first run. Per row: both tools' steady ms per frame and fps, the
# ratio of their speeds (above 1: pixmill-run is faster), the spread of the
# long runs ((slowest - fastest) / fastest), the CPU time per frame (user +
# system, best long - best short) and the 1-minute load when the row began.
# Slow jobs run on an eighth of the clips, ffmpeg's minterpolate on a
# fortieth, once. Then a cold --optimize into empty kernel caches, three times.
# Usage: bench/compare_ffmpeg.sh [LONG_FRAMES [SHORT_FRAMES [RUNS]]]   (defaults 400 100 3; not run by CI)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
long="${1:-400}"
short="${2:-100}"
runs="${3:-3}"
if [ "$short" -ge "$long" ] || [ $((short / 40)) -lt 1 ]; then
  echo "SHORT_FRAMES must be below LONG_FRAMES and at least 40" >&2
  exit 2
fi

# shellcheck source=bench/debian.sh
source "$here/bench/debian.sh"
ensure_ffmpeg
footage="$(ensure_footage)/opencv-doc/usr/share/doc/opencv-doc/opencv4/html/box.mp4.gz"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$here/build" -j "$(nproc)" --target pixmill-run pixmill-testclip > /dev/null
run="$here/build/bin/pixmill-run"

# shellcheck source=bench/common.sh
source "$here/bench/common.sh"
make_work
gzip -dc "$footage" > "$work/box.mp4"
# clip KIND FRAMES: the clip's path, made on first use. KIND: real, interlaced (real, FRAMES
# interlaced frames of two source frames each) or generated.
clip() {
  local path="$work/$1$2.y4m"
  if [ ! -e "$path" ]; then
    case "$1" in
      real) ffmpeg -v fatal -stream_loop -1 -i "$work/box.mp4" -fps_mode passthrough -frames:v "$2" \
              -vf scale=1920:1080:flags=bicubic -pix_fmt yuv420p -f yuv4mpegpipe "$path" ;;
      interlaced) ffmpeg -i "$(clip real $((2 * $2)))" -vf tinterlace=interleave_top \
                    -pix_fmt yuv420p -f yuv4mpegpipe "$path" ;;
      generated) "$here/build/bin/pixmill-testclip" 1920 1080 "$2" "$path" > /dev/null ;;
    esac
  fi
  echo "$path"
}

# timed_runs RUNS CLIP COMMAND...: COMMAND with @CLIP@ replaced by CLIP; prints its output bytes
# (an untimed run) and then, per timed run into /dev/null, "wall cpu" in seconds.
timed_runs() {
  local n=$1 clip=$2 bytes i t
  shift 2
  local cmd=("${@//@CLIP@/$clip}")
  bytes=$("${cmd[@]}" 2> /dev/null | wc -c)
  [ "$bytes" -gt 0 ] || { echo "failed: ${cmd[*]}" >&2; return 1; }
  echo "$bytes"
  for ((i = 0; i < n; ++i)); do
    t=$({ TIMEFORMAT='%3R %3U %3S'; time "${cmd[@]}" > /dev/null 2> /dev/null; } 2>&1) ||
      { echo "failed: ${cmd[*]}" >&2; return 1; }
    awk '{ print $1, $2 + $3 }' <<< "$t"
  done
}
# job KIND DIVISOR RUNS FRAME_BYTES COMMAND...: "frames_long frames_short best_wall_long best_wall_short
# worst_wall_long best_cpu_long best_cpu_short" over the clips of LONG and SHORT frames / DIVISOR.
job() {
  local kind=$1 divisor=$2 n=$3 frame=$4 l s
  shift 4
  l=$(timed_runs "$n" "$(clip "$kind" $((long / divisor)))" "$@")
  s=$(timed_runs "$n" "$(clip "$kind" $((short / divisor)))" "$@")
  awk -v frame="$frame" -v l="$l" -v s="$s" '
    function stats(text, out,   lines, k, a) {
      split(text, lines, "\n"); out["frames"] = int(lines[1] / frame)
      for (k = 2; k in lines; ++k) { split(lines[k], a, " ")
        if (k == 2 || a[1] < out["wall"]) out["wall"] = a[1]
        if (k == 2 || a[1] > out["worst"]) out["worst"] = a[1]
        if (k == 2 || a[2] < out["cpu"]) out["cpu"] = a[2] } }
    BEGIN { stats(l, L); stats(s, S)
      print L["frames"], S["frames"], L["wall"], S["wall"], L["worst"], L["cpu"], S["cpu"] }'
}
ours() {  # ours KIND DIVISOR FRAME_BYTES PIXMILL_OPTIONS...
  local kind=$1 divisor=$2 frame=$3
  shift 3
  job "$kind" "$divisor" "$runs" "$frame" "$run" "$@" @CLIP@ -
}
theirs() {  # theirs KIND DIVISOR RUNS FRAME_BYTES FFMPEG_OPTIONS...
  local kind=$1 divisor=$2 n=$3 frame=$4
  shift 4
  job "$kind" "$divisor" "$n" "$frame" ffmpeg -i @CLIP@ "$@" -
}
row() {  # row NAME OURS THEIRS LOAD
  awk -v n="$1" -v ours="$2" -v theirs="$3" -v load="$4" '
    function steady(m, out,   a) { split(m, a, " "); out["ms"] = 0; out["fps"] = 0
      out["spread"] = 100 * (a[5] - a[3]) / a[3]
      if (a[1] > a[2] && a[3] > a[4]) { out["ms"] = 1000 * (a[3] - a[4]) / (a[1] - a[2]); out["fps"] = 1000 / out["ms"] }
      out["cpu"] = a[1] > a[2] ? 1000 * (a[6] - a[7]) / (a[1] - a[2]) : 0 }
    # A short run that took as long as the long one leaves no steady figure: "-".
    function f(v, format) { return v > 0 ? sprintf(format, v) : "-" }
    BEGIN { steady(ours, o); steady(theirs, t)
      printf "%-42s %7s %7s %6s %8s %8s %4.0f%% %4.0f%% %6s %6s %6s\n", n, f(o["ms"], "%.2f"), f(t["ms"], "%.2f"),
        f(o["ms"] > 0 ? t["ms"] / o["ms"] : 0, "%.2f"), f(o["fps"], "%.1f"), f(t["fps"], "%.1f"), o["spread"],
        t["spread"], f(o["cpu"], "%.2f"), f(t["cpu"], "%.2f"), load }'
}
load() { cut -d' ' -f1 /proc/loadavg; }
compare() {  # compare NAME KIND DIVISOR FRAME_BYTES "pixmill-run options" "ffmpeg options"
  local at ours_options theirs_options
  at=$(load)
  read -ra ours_options <<< "$5"
  read -ra theirs_options <<< "$6"
  row "$1" "$(ours "$2" "$3" "$4" "${ours_options[@]}")" "$(theirs "$2" "$3" "$runs" "$4" "${theirs_options[@]}")" "$at"
}

# Kernels built once beforehand, so that the runs below start warm.
"$run" --optimize > /dev/null 2>&1

y4m=$((1920 * 1080 * 3 / 2 + 6))
y4m720=$((1280 * 720 * 3 / 2 + 6))
bgra=$((1920 * 1080 * 4))
out=(-pix_fmt yuv420p -f yuv4mpegpipe)
echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
     "$(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg); $(ffmpeg -version | head -1 | cut -d' ' -f1-3)"
echo "1920x1080, clips of $long and $short frames (slow jobs: an eighth), best of $runs runs;"
echo "ms and fps per output frame in steady state; ratio = ffmpeg ms / pixmill-run ms; spread of the long runs;"
echo "cpu = user + system ms per output frame; load = 1-minute load average when the row began"
printf '%-42s %7s %7s %6s %8s %8s %5s %5s %6s %6s %6s\n' job "pm ms" "ff ms" ratio "pm fps" "ff fps" \
  "pm sp" "ff sp" "pm cpu" "ff cpu" load
for kind in real generated; do
  compare "copy 1:1, $kind" "$kind" 1 "$y4m" "" "${out[*]}"
  compare "scale 1280x720 bicubic, $kind" "$kind" 1 "$y4m720" \
    "--set OutputWidth=1280 --set OutputHeight=720 --set ScaleType=1" "-vf scale=1280:720:flags=bicubic ${out[*]}"
  compare "scale 1280x720 Lanczos, $kind" "$kind" 1 "$y4m720" \
    "--set OutputWidth=1280 --set OutputHeight=720 --set ScaleType=Lanczos" "-vf scale=1280:720:flags=lanczos ${out[*]}"
  compare "NV12 to BGRA BT.709, $kind" "$kind" 1 "$bgra" "--set OutputFormat=BGRA --set DynamicRange=5" \
    "-vf scale=in_color_matrix=bt709:in_range=tv:out_range=pc -pix_fmt bgra -f rawvideo"
done
# Each deinterlacing peer measured once; the interlaced clips have half the frames, so as many fields.
at=$(load)
declare -A peers
for peer in yadif bwdif; do peers[$peer]=$(theirs interlaced 2 "$runs" "$y4m" -vf "$peer=1" "${out[@]}"); done
for mode in Bob:BOB:yadif Weave:Weave:yadif MA2:3:yadif CAF7:4:bwdif Directional:5:bwdif; do
  IFS=: read -r name value peer <<< "$mode"
  divisor=2
  [ "$name" = Directional ] && divisor=8
  peer_times=${peers[$peer]}
  [ "$divisor" = 2 ] || peer_times=$(theirs interlaced "$divisor" "$runs" "$y4m" -vf "$peer=1" "${out[@]}")
  row "deinterlace $name per field, $peer" "$(ours interlaced "$divisor" "$y4m" --set "DeinterlacingMode=$value")" \
    "$peer_times" "$at"
  at=$(load)
done
compare "false-contour removal, deband" real 8 "$y4m" "--set FalseContoursRemovalEnable=true" "-vf deband ${out[*]}"
compare "deblocking, deblock" real 1 "$y4m" "--set DeblockingEnable=true" "-vf deblock ${out[*]}"
compare "edge enhancement, unsharp" real 1 "$y4m" "--set EdgeEnhancementEnable=true" "-vf unsharp ${out[*]}"
compare "temporal denoise, hqdn3d" real 1 "$y4m" "--set TemporalDenoiseEnable=true" "-vf hqdn3d ${out[*]}"
compare "colour vibrance, vibrance" real 1 "$y4m" "--set ColorVibranceEnable=true" "-vf vibrance ${out[*]}"
compare "five enhancements, five filters" real 8 "$y4m" \
  "--set DeblockingEnable=true --set TemporalDenoiseEnable=true --set FalseContoursRemovalEnable=true --set EdgeEnhancementEnable=true --set ColorVibranceEnable=true" \
  "-vf deblock,hqdn3d,deband,unsharp,vibrance ${out[*]}"
at=$(load)
row "frame-rate conversion 30->60, minterpolate" "$(ours real 8 "$y4m" --set FrameRateConversion=true)" \
  "$(theirs real 40 1 "$y4m" -vf minterpolate=fps=60:mi_mode=mci "${out[@]}")" "$at"

for i in 1 2 3; do
  rm -rf "$work/cold-cache" "$work/cold-pocl-cache"
  start=$(date +%s.%N)
  QOR_PROGRAM_CACHE_DIR="$work/cold-cache" POCL_CACHE_DIR="$work/cold-pocl-cache" "$run" --optimize > /dev/null 2>&1
  echo "cold --optimize into empty caches, run $i: $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s, load $(load)"
done
