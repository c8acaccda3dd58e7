#!/usr/bin/env bash
# Colour vibrance on real footage: clips from Debian's opencv-doc package
# (fetched once into ~/.cache/pixmill-footage, not installed), converted to
# 8-bit 4:2:0 y4m, run through pixmill-run with ColorVibranceEnable alone at
# ColorVibranceStrength 0, 25, 50, 75 and 100; colour_metrics.py gives per
# strength the mean chroma radius and hue drift over moderately saturated
# source pixels and the count of changed greys. Then whole-run frames per
# second (start-up included, best of REPS) without the filter, with it at its
# default strength, and ffmpeg without a filter and with vibrance (defaults).
# Usage: bench/colour_quality.sh [FRAMES [REPS [CLIP...]]]   (default 40 3 vtest.avi box.mp4; not run by CI)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
frames="${1:-40}"
reps="${2:-3}"
shift $(($# < 2 ? $# : 2))
[ $# -gt 0 ] || set -- vtest.avi box.mp4

# shellcheck source=bench/debian.sh
source "$here/bench/debian.sh"
ensure_ffmpeg
footage="$(ensure_footage)"
run="$(build_pixmill_run "$here")"

# shellcheck source=bench/common.sh
source "$here/bench/common.sh"
make_work
fps() {  # fps COMMAND...: $frames over the fastest of $reps runs
  local s
  s=$(best_seconds "$reps" "$@") || return 1
  awk -v n="$frames" -v t="$s" 'BEGIN { printf "%.1f fps", n / t }'
}

echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg);" \
     "$(basename "$footage"/opencv-doc_*.deb); $(command ffmpeg -version | head -1 | cut -d' ' -f1-3)"
vibrance=(--set ColorVibranceEnable=true)
for clip in "$@"; do
  file="$(find "$footage/opencv-doc" -name "$clip" -print -quit)"
  [ -n "$file" ] || { echo "opencv-doc has no $clip" >&2; exit 1; }
  command ffmpeg -v fatal -nostdin -y -i "$file" -fps_mode passthrough -frames:v "$frames" -pix_fmt yuv420p \
    -f yuv4mpegpipe "$work/src.y4m"
  outputs=()
  for strength in 0 25 50 75 100; do
    "$run" "${vibrance[@]}" --set ColorVibranceStrength=$strength "$work/src.y4m" "$work/s$strength.y4m"
    outputs+=("strength $strength=$work/s$strength.y4m")
  done
  echo
  echo "$clip: $(head -n 1 "$work/src.y4m" | cut -d' ' -f2-3), $frames frames"
  python3 "$here/bench/colour_metrics.py" "$work/src.y4m" "${outputs[@]}"
  # Each figure taken into a variable first, so that a failing run stops the script.
  ours_without=$(fps "$run" "$work/src.y4m" "$work/o.y4m")
  ours_with=$(fps "$run" "${vibrance[@]}" "$work/src.y4m" "$work/o.y4m")
  theirs_without=$(fps ffmpeg -i "$work/src.y4m" -f yuv4mpegpipe "$work/o.y4m")
  theirs_with=$(fps ffmpeg -i "$work/src.y4m" -vf vibrance -pix_fmt yuv420p -f yuv4mpegpipe "$work/o.y4m")
  echo "whole runs, best of $reps: pixmill-run without $ours_without, vibrance $ours_with;" \
       "ffmpeg without $theirs_without, vibrance $theirs_with"
done
