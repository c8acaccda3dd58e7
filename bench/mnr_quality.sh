#!/usr/bin/env bash
# Mosquito-noise reduction against an outside reference: clean pictures of
# text and of sharp shapes on flat ground, compressed to greyscale JPEG at
# qualities 10, 15 and 20 (libjpeg's cjpeg and djpeg), cleaned by pixmill-run
# (MosquitoNoiseReductionEnable at strengths 68 and 100) and by ffmpeg's
# libpostproc deringing (pp=dr) and simple post-processing (spp), each with a
# forced quantiser (a y4m input carries none; 16 and 8 gave each its best
# PSNR on cards.png at quality 15); luma PSNR
# against the clean picture, high-pass energy in flat areas near edges, and
# how much of what lies far from any edge stays exact (mnr_metrics.py).
# The pictures: imageTextN.png (a page of text), cards.png (playing cards on
# white) and notes.png (printed music) from the examples of Debian's
# opencv-doc package, fetched with apt-get download and unpacked with dpkg -x
# (nothing installed).
# Usage: bench/mnr_quality.sh [FRAMES]   (not run by CI; FRAMES repeats of each picture, default 5)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
frames="${1:-5}"

# shellcheck source=bench/debian.sh
source "$here/bench/debian.sh"
ensure_ffmpeg
ensure_cjpeg
footage="$(ensure_footage)"
data="$footage/opencv-doc/usr/share/doc/opencv-doc/examples/data"
run="$(build_pixmill_run "$here")"
# shellcheck source=bench/common.sh
source "$here/bench/common.sh"

work="$here/build/mnr-quality"
mkdir -p "$work"
cd "$work"

# y4m of FRAMES repeats of a greyscale PGM's picture (chroma grey).
to_y4m() {
  python3 - "$1" "$2" "$frames" <<'PY'
import sys
src, dst, frames = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(src, "rb").read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace():
        at += 1
    end = at
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[at:end])
    at = end
width, height = int(fields[1]), int(fields[2])
luma = data[at + 1:at + 1 + width * height]
with open(dst, "wb") as out:
    out.write(b"YUV4MPEG2 W%d H%d F25:1 Ip A1:1 C420jpeg\n" % (width, height))
    for _ in range(frames):
        out.write(b"FRAME\n" + luma + bytes([128]) * (width * height // 2))
PY
}

echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg);" \
     "$frames frames of each picture, the last one measured; $(ffmpeg -version | head -1 | cut -d' ' -f1-3)"
for picture in imageTextN cards notes; do
  ffmpeg -i "$data/$picture.png" -vf "format=gray,pad=ceil(iw/4)*4:ceil(ih/4)*4:color=white" \
    -frames:v 1 "$picture.pgm"
  to_y4m "$picture.pgm" "$picture.clean.y4m"
  for quality in 10 15 20; do
    name="$picture.q$quality"
    # Quality 10 needs tables beyond baseline JPEG's 8 bits, of which cjpeg warns.
    cjpeg -grayscale -quality "$quality" "$picture.pgm" 2> /dev/null | djpeg -pnm > "$name.pgm"
    to_y4m "$name.pgm" "$name.y4m"
    "$run" --set MosquitoNoiseReductionEnable=true "$name.y4m" "$name.pixmill68.y4m" 2> /dev/null
    "$run" --set MosquitoNoiseReductionEnable=true --set MosquitoNoiseReductionStrength=100 \
      "$name.y4m" "$name.pixmill100.y4m" 2> /dev/null
    ffmpeg -i "$name.y4m" -vf "pp=dr/fq|16" -f yuv4mpegpipe "$name.ppdr.y4m"
    ffmpeg -i "$name.y4m" -vf "spp=quality=4:qp=8" -f yuv4mpegpipe "$name.spp.y4m"
    echo "$picture.png, JPEG quality $quality:"
    python3 "$here/bench/mnr_metrics.py" "$picture.clean.y4m" "$name.y4m" \
      "pixmill strength 68=$name.pixmill68.y4m" "pixmill strength 100=$name.pixmill100.y4m" \
      "ffmpeg pp=dr/fq|16=$name.ppdr.y4m" "ffmpeg spp=quality=4:qp=8=$name.spp.y4m"
  done
done
