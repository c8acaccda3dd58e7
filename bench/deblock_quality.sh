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
command -v cjpeg > /dev/null || as_root apt-get install -y -qq libjpeg-turbo-progs > /dev/null
footage="$(ensure_footage)"
clip="$footage/opencv-doc/usr/share/doc/opencv-doc/examples/data/vtest.avi"
run="$(build_pixmill_run "$here")"

work="$here/build/deblock-quality"
mkdir -p "$work"
cd "$work"

ffmpeg -v error -y -i "$clip" -frames:v "$frames" -pix_fmt yuv420p -f yuv4mpegpipe original.y4m
rm -rf jpeg && mkdir jpeg
ffmpeg -v error -i original.y4m -pix_fmt rgb24 jpeg/%04d.ppm
# Quality 10 needs tables beyond baseline JPEG's 8 bits, of which cjpeg warns on every frame.
for f in jpeg/*.ppm; do cjpeg -quality 10 -outfile "${f%.ppm}.jpg" "$f" 2> /dev/null; done
ffmpeg -v error -y -framerate 10 -i jpeg/%04d.jpg -pix_fmt yuv420p -f yuv4mpegpipe compressed.y4m
rm -rf jpeg

best() {  # best OUT CMD...: the best wall time in seconds of the repetitions
  local out=$1; shift
  local t best=""
  for _ in $(seq "$repetitions"); do
    local start end
    start=$(date +%s.%N); "$@" > /dev/null 2>&1; end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
  done
  echo "$best" > "$out"
}

"$run" --set DeblockingEnable=true compressed.y4m pixmill50.y4m
"$run" --set DeblockingEnable=true --set DeblockingStrength=100 compressed.y4m pixmill100.y4m
ffmpeg -v error -y -i compressed.y4m -vf deblock -f yuv4mpegpipe ffmpeg_deblock.y4m

best t_pm_off "$run" compressed.y4m -
best t_pm_on "$run" --set DeblockingEnable=true compressed.y4m -
best t_ff_off ffmpeg -v error -y -i compressed.y4m -f yuv4mpegpipe /dev/null
best t_ff_on ffmpeg -v error -y -i compressed.y4m -vf deblock -f yuv4mpegpipe /dev/null

echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg);" \
     "$frames frames of vtest.avi, 768x576, JPEG quality 10; $(ffmpeg -version | head -1 | cut -d' ' -f1-3)"
python3 "$here/bench/deblock_metrics.py" original.y4m compressed=compressed.y4m \
  "pixmill strength 50=pixmill50.y4m" "pixmill strength 100=pixmill100.y4m" "ffmpeg deblock=ffmpeg_deblock.y4m"
fps() { echo "scale=1; $frames / $(cat "$1")" | bc; }
echo "whole runs, best of $repetitions (frames per second):"
echo "  pixmill-run without deblocking $(fps t_pm_off), with $(fps t_pm_on)"
echo "  ffmpeg without a filter $(fps t_ff_off), with deblock $(fps t_ff_on)"
