#!/usr/bin/env bash
# Deblocking on real footage against an outside reference: a clip compressed
# to JPEG at quality 10 frame by frame (libjpeg's cjpeg), deblocked by
# pixmill-run (DeblockingEnable, strengths 50 and 100) and by ffmpeg's deblock
# filter; blockiness and luma PSNR against the uncompressed clip, and the
# speed of each job.
# The footage: vtest.avi (768x576, people walking in a hall) from the
# examples of Debian's opencv-doc package (fetched once into
# ~/.cache/pixmill-footage, not installed).
# Usage: bench/deblock_quality.sh [FRAMES [REPETITIONS]]   (not run by CI)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
frames="${1:-60}"
repetitions="${2:-3}"

# shellcheck source=bench/debian.sh
source "$here/bench/debian.sh"
ensure_ffmpeg
ensure_cjpeg
footage="$(ensure_footage)"
clip="$footage/opencv-doc/usr/share/doc/opencv-doc/examples/data/vtest.avi"
run="$(build_pixmill_run "$here")"
# shellcheck source=bench/common.sh
source "$here/bench/common.sh"

work="$here/build/deblock-quality"
mkdir -p "$work"
cd "$work"

ffmpeg -i "$clip" -frames:v "$frames" -pix_fmt yuv420p -f yuv4mpegpipe original.y4m
rm -rf jpeg && mkdir jpeg
ffmpeg -i original.y4m -pix_fmt rgb24 jpeg/%04d.ppm
# Quality 10 needs tables beyond baseline JPEG's 8 bits, of which cjpeg warns on every frame.
for f in jpeg/*.ppm; do cjpeg -quality 10 -outfile "${f%.ppm}.jpg" "$f" 2> /dev/null; done
ffmpeg -framerate 10 -i jpeg/%04d.jpg -pix_fmt yuv420p -f yuv4mpegpipe compressed.y4m
rm -rf jpeg

"$run" --set DeblockingEnable=true compressed.y4m pixmill50.y4m
"$run" --set DeblockingEnable=true --set DeblockingStrength=100 compressed.y4m pixmill100.y4m
ffmpeg -i compressed.y4m -vf deblock -f yuv4mpegpipe ffmpeg_deblock.y4m

t_pm_off=$(best_seconds "$repetitions" "$run" compressed.y4m -)
t_pm_on=$(best_seconds "$repetitions" "$run" --set DeblockingEnable=true compressed.y4m -)
t_ff_off=$(best_seconds "$repetitions" ffmpeg -i compressed.y4m -f yuv4mpegpipe /dev/null)
t_ff_on=$(best_seconds "$repetitions" ffmpeg -i compressed.y4m -vf deblock -f yuv4mpegpipe /dev/null)

echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg);" \
     "$frames frames of vtest.avi, 768x576, JPEG quality 10; $(ffmpeg -version | head -1 | cut -d' ' -f1-3)"
python3 "$here/bench/deblock_metrics.py" original.y4m compressed=compressed.y4m \
  "pixmill strength 50=pixmill50.y4m" "pixmill strength 100=pixmill100.y4m" "ffmpeg deblock=ffmpeg_deblock.y4m"
fps() { echo "scale=1; $frames / $1" | bc; }
echo "whole runs, best of $repetitions (frames per second):"
echo "  pixmill-run without deblocking $(fps "$t_pm_off"), with $(fps "$t_pm_on")"
echo "  ffmpeg without a filter $(fps "$t_ff_off"), with deblock $(fps "$t_ff_on")"
