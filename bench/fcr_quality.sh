#!/usr/bin/env bash
# False-contour removal against an outside reference: a generated 960x540
# clip of float ramps quantised in steps 1 and 2 levels apart, with a 50-level
# step edge below (fcr_metrics.py make), filtered by pixmill-run
# (FalseContoursRemovalEnable at strengths 50, the default, and 100) and by
# ffmpeg's deband and gradfun at their defaults; fcr_metrics.py measures each
# against the float ramps and the source, then the whole-run speed of each.
# Usage: bench/fcr_quality.sh [FRAMES [REPETITIONS]]   (not run by CI)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
frames="${1:-30}"
repetitions="${2:-3}"

# shellcheck source=bench/debian.sh
source "$here/bench/debian.sh"
ensure_ffmpeg
run="$(build_pixmill_run "$here")"
metrics="$here/bench/fcr_metrics.py"

# shellcheck source=bench/common.sh
source "$here/bench/common.sh"
make_work
python3 "$metrics" make "$work/source.y4m" "$frames"

on=(--set FalseContoursRemovalEnable=true)
y4m=(-pix_fmt yuv420p -f yuv4mpegpipe)
"$run" "${on[@]}" "$work/source.y4m" "$work/pixmill50.y4m"
"$run" "${on[@]}" --set FalseContoursRemovalStrength=100 "$work/source.y4m" "$work/pixmill100.y4m"
for filter in deband gradfun; do
  ffmpeg -i "$work/source.y4m" -vf "$filter" "${y4m[@]}" "$work/$filter.y4m"
done

fps() { echo "scale=1; $frames / $(best_seconds "$repetitions" "$@")" | bc; }
ffmpeg_run() { ffmpeg -i "$work/source.y4m" "$@" "${y4m[@]}" /dev/null; }

echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg);" \
     "$frames frames 960x540; $(ffmpeg -version | head -1 | cut -d' ' -f1-3)"
python3 "$metrics" measure "$work/source.y4m" "source=$work/source.y4m" \
  "pixmill strength 50=$work/pixmill50.y4m" "pixmill strength 100=$work/pixmill100.y4m" \
  "ffmpeg deband=$work/deband.y4m" "ffmpeg gradfun=$work/gradfun.y4m"
echo "whole runs, best of $repetitions (frames per second):"
echo "  pixmill-run without the filter $(fps "$run" "$work/source.y4m" -)," \
     "strength 50 $(fps "$run" "${on[@]}" "$work/source.y4m" -)," \
     "strength 100 $(fps "$run" "${on[@]}" --set FalseContoursRemovalStrength=100 "$work/source.y4m" -)"
echo "  ffmpeg without a filter $(fps ffmpeg_run), deband $(fps ffmpeg_run -vf deband)," \
     "gradfun $(fps ffmpeg_run -vf gradfun)"
