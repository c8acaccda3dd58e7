#!/usr/bin/env bash
# Times pixmill-run against ffmpeg (Debian's package) on the same work over
# generated 1920x1080 clips: a 1:1 NV12 copy, scaling to 1280x720 bicubic and
# Lanczos, NV12 to BGRA in BT.709, deinterlacing of an interlaced clip (one
# frame per field) in the modes Bob, Weave, MA2, CAF7 and Directional, each beside ffmpeg's
# yadif=1 and again beside its bwdif=1, temporal denoise beside ffmpeg's
# hqdn3d, edge enhancement beside its unsharp, false-contour removal beside
# its deband and colour vibrance beside its vibrance (all at their default
# settings).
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

# shellcheck source=bench/debian.sh
source "$here/bench/debian.sh"
ensure_ffmpeg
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
# ours CLIP FRAME_BYTES "pixmill-run options" and theirs CLIP FRAME_BYTES "ffmpeg filter and output
# options": "frames seconds" of the long clip, a comma, those of the short one.
ours() {
  # shellcheck disable=SC2086
  echo "$(measure "$2" "$run" $3 "$work/$1$long.y4m" -),$(measure "$2" "$run" $3 "$work/$1$short.y4m" -)"
}
theirs() {
  local clip
  for clip in "$work/$1$long.y4m" "$work/$1$short.y4m"; do
    # shellcheck disable=SC2086
    measure "$2" ffmpeg -v error -nostdin -i "$clip" $3 -
  done | paste -sd,
}
row() {  # row NAME OURS THEIRS
  awk -v n="$1" -v ours="$2" -v theirs="$3" '
    function steady(m,   a, l, s) { split(m, a, ","); split(a[1], l, " "); split(a[2], s, " ");
      return s[2] < l[2] && s[1] < l[1] ? (l[1] - s[1]) / (l[2] - s[2]) : 0 }
    function whole(m,   l) { split(m, l, "[ ,]"); return l[1] / l[2] }
    BEGIN { o = steady(ours); t = steady(theirs)
      printf "%-24s %10.1f fps %10.1f fps %6.2f %10.1f fps %10.1f fps\n", n, o, t, (t > 0 ? o / t : 0), whole(ours), whole(theirs) }'
}
compare() {  # compare NAME p|i FRAME_BYTES "pixmill-run options" "ffmpeg filter and output options"
  row "$1" "$(ours "$2" "$3" "$4")" "$(theirs "$2" "$3" "$5")"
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
# Each DeinterlacingMode measured once, beside yadif=1 and then beside bwdif=1.
yadif=$(theirs i "$y4m" "-vf yadif=1 -pix_fmt yuv420p -f yuv4mpegpipe")
bwdif=$(theirs i "$y4m" "-vf bwdif=1 -pix_fmt yuv420p -f yuv4mpegpipe")
modes=(Bob:BOB Weave:Weave MA2:3 CAF7:4 Directional:5)
deinterlacing=()
for mode in "${modes[@]}"; do
  deinterlacing+=("$(ours i "$y4m" "--set DeinterlacingMode=${mode#*:}")")
  row "deinterlace ${mode%:*}" "${deinterlacing[-1]}" "$yadif"
done
for i in "${!modes[@]}"; do row "deinterlace ${modes[i]%:*}, bwdif" "${deinterlacing[i]}" "$bwdif"; done
compare "temporal denoise" p "$y4m" "--set TemporalDenoiseEnable=true" "-vf hqdn3d -pix_fmt yuv420p -f yuv4mpegpipe"
compare "edge enhancement" p "$y4m" "--set EdgeEnhancementEnable=true" "-vf unsharp -pix_fmt yuv420p -f yuv4mpegpipe"
compare "false contours" p "$y4m" "--set FalseContoursRemovalEnable=true" "-vf deband -pix_fmt yuv420p -f yuv4mpegpipe"
compare "colour vibrance" p "$y4m" "--set ColorVibranceEnable=true" "-vf vibrance -pix_fmt yuv420p -f yuv4mpegpipe"

init_seconds() {  # the Init time that --timing reports
  "$run" --timing --set OutputFormat=BGRA "$work/one-frame.y4m" - 2>&1 > /dev/null | sed -n 's/.*init \([0-9.]*\) s.*/\1/p'
}
export QOR_PROGRAM_CACHE_DIR="$work/cold-cache" POCL_CACHE_DIR="$work/cold-pocl-cache"
echo "Init with a cold kernel cache: $(init_seconds) s"
echo "Init with a warm kernel cache: $(init_seconds) s"
