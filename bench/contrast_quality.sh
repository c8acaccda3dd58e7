#!/usr/bin/env bash
# Dynamic contrast on real footage beside an outside reference: clips from
# Debian's opencv-doc package (fetched once into ~/.cache/pixmill-footage, not
# installed), converted to 8-bit 4:2:0 y4m, run through pixmill-run with
# DynamicContrastEnable (its defaults) and through ffmpeg's histeq filter (its
# defaults); contrast_metrics.py gives each clip's contrast, level span,
# saturation and flicker. Whole runs (start-up included), best of REPS.
# Usage: bench/contrast_quality.sh [FRAMES [REPS [CLIP...]]]   (default 100 3 vtest.avi box.mp4; not run by CI)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
frames="${1:-100}"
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
best() { best_seconds "$reps" "$@"; }

echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg);" \
     "$(basename "$footage"/opencv-doc_*.deb); $(ffmpeg -version | head -1 | cut -d' ' -f1-3)"
for clip in "$@"; do
  file="$(find "$footage/opencv-doc" -name "$clip" -print -quit)"
  [ -n "$file" ] || { echo "opencv-doc has no $clip" >&2; exit 1; }
  command ffmpeg -v fatal -nostdin -y -i "$file" -fps_mode passthrough -frames:v "$frames" -pix_fmt yuv420p \
    -f yuv4mpegpipe "$work/src.y4m"
  "$run" --set DynamicContrastEnable=true "$work/src.y4m" "$work/pixmill.y4m"
  ffmpeg -i "$work/src.y4m" -vf histeq -pix_fmt yuv420p -f yuv4mpegpipe "$work/histeq.y4m"
  echo
  echo "$clip: $(head -n 1 "$work/src.y4m" | cut -d' ' -f2-3), $frames frames"
  python3 "$here/bench/contrast_metrics.py" source="$work/src.y4m" "pixmill dynamic contrast=$work/pixmill.y4m" \
    "ffmpeg histeq=$work/histeq.y4m"
  echo "whole runs, best of $reps (seconds): pixmill-run without $(best "$run" "$work/src.y4m" "$work/o.y4m")," \
       "with $(best "$run" --set DynamicContrastEnable=true "$work/src.y4m" "$work/o.y4m");" \
       "ffmpeg without $(best ffmpeg -i "$work/src.y4m" -f yuv4mpegpipe "$work/o.y4m")," \
       "histeq $(best ffmpeg -i "$work/src.y4m" -vf histeq -pix_fmt yuv420p -f yuv4mpegpipe "$work/o.y4m")"
done
