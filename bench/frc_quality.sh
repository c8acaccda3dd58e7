#!/usr/bin/env bash
# How well frame-rate conversion rebuilds the frames it never saw. Real
# footage (Debian's opencv-doc, fetched once into ~/.cache/pixmill-footage, not
# installed) and a pan across one of its photographs lose every other frame;
# the kept frames, labelled 30 fps, go through pixmill-run with
# FrameRateConversion to 60 fps and through ffmpeg's minterpolate (mci), and
# each made frame is compared with the dropped frame it stands for, beside
# frame repetition (the kept frame before it) and blending (the mean of the
# kept frames around it). pixmill-run lags four outputs: its output k shows
# source frame k - 4, made on odd k from 5 on; minterpolate's odd outputs are
# made. Means of per-frame luma PSNR (and of all planes, ffmpeg's psnr_avg)
# over the dropped frames 1, 3, ... that every method covers. Then the time of
# both on a 1920x1080 clip of the pan.
# Usage: bench/frc_quality.sh [FRAMES [CLIP...]]   (default 120 frames of
# Megamind.avi, box.mp4 and the pan; not run by CI)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
frames="${1:-120}"
shift || true
[ $# -gt 0 ] || set -- Megamind.avi box.mp4 pan

# shellcheck source=bench/debian.sh
source "$here/bench/debian.sh"
ensure_ffmpeg
footage="$(ensure_footage)"
run="$(build_pixmill_run "$here")"

# shellcheck source=bench/common.sh
source "$here/bench/common.sh"
make_work
photo="$(find "$footage/opencv-doc" -name aloeL.jpg -print -quit)"

source_clip() {  # source_clip CLIP OUT: FRAMES frames of 8-bit 4:2:0, even sizes
  if [ "$1" = pan ]; then
    # 4 pixels right and 1 down per frame across the photograph.
    ffmpeg -loop 1 -i "$photo" -vf "crop=720:480:'4*n':'200+n',format=yuv420p" -frames:v "$frames" \
      -f yuv4mpegpipe "$2"
    return
  fi
  local file packed
  file="$(find "$footage/opencv-doc" -name "$1" -print -quit)"
  if [ -z "$file" ]; then
    packed="$(find "$footage/opencv-doc" -name "$1.gz" -print -quit)"
    [ -n "$packed" ] || { echo "opencv-doc has no $1" >&2; exit 1; }
    file="${packed%.gz}"
    gunzip -kf "$packed"
  fi
  command ffmpeg -v fatal -nostdin -y -i "$file" -fps_mode passthrough -vf "crop=trunc(iw/2)*2:trunc(ih/2)*2" \
    -pix_fmt yuv420p -frames:v "$frames" -f yuv4mpegpipe "$2"
}
# Frames of IN from FIRST on, every STEP-th, as a 30 fps stream OUT.
pick() { ffmpeg -i "$1" -vf "select='gte(n,$2)*not(mod(n-$2,$3))',setpts=N/30/TB" -r 30 -f yuv4mpegpipe "$4"; }
psnr() {  # psnr A B: "Y ALL", mean per-frame PSNR over the frames both have
  ffmpeg -i "$1" -i "$2" -lavfi "[0]setpts=N/TB[a];[1]setpts=N/TB[b];[a][b]psnr=stats_file=-:shortest=1" -f null - |
    awk '{ for (i = 1; i <= NF; ++i) { split($i, kv, ":"); v[kv[1]] = kv[2] } }
         { y += v["psnr_y"] == "inf" ? 100 : v["psnr_y"]; all += v["psnr_avg"] == "inf" ? 100 : v["psnr_avg"]; ++k }
         END { printf "%6.2f %6.2f %4d\n", y / k, all / k, k }'
}

echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(basename "$footage"/opencv-doc_*.deb);" \
     "$(ffmpeg -version | head -1 | cut -d' ' -f1-3)"
for clip in "$@"; do
  source_clip "$clip" "$work/src.y4m"
  pick "$work/src.y4m" 0 2 "$work/kept.y4m"
  pick "$work/src.y4m" 1 2 "$work/dropped.y4m"
  "$run" --set FrameRateConversion=true "$work/kept.y4m" "$work/pixmill.y4m"
  ffmpeg -i "$work/kept.y4m" -vf minterpolate=fps=60:mi_mode=mci -f yuv4mpegpipe "$work/minterpolate.y4m"
  pick "$work/pixmill.y4m" 5 2 "$work/pixmill-made.y4m"
  pick "$work/minterpolate.y4m" 1 2 "$work/minterpolate-made.y4m"
  ffmpeg -i "$work/kept.y4m" -vf "tblend=all_mode=average,setpts=N/30/TB" -r 30 -f yuv4mpegpipe "$work/blend.y4m"
  echo
  echo "$clip: $(head -n 1 "$work/src.y4m" | cut -d' ' -f2-3), $frames frames, every other one dropped"
  printf '%-13s %6s %6s %6s\n' made-by "PSNR Y" all frames
  for method in pixmill minterpolate blend kept; do
    case $method in
      pixmill | minterpolate) made="$work/$method-made.y4m" ;;
      *) made="$work/$method.y4m" ;;
    esac
    printf '%-13s %s\n' "$([ $method = kept ] && echo repetition || echo $method)" "$(psnr "$made" "$work/dropped.y4m")"
  done
done

echo
echo "1920x1080 pan, $frames frames at 30 fps to 60 fps, wall time (best of 3):"
ffmpeg -loop 1 -i "$photo" -vf "scale=2880:2496,crop=1920:1080:'8*n':'400+2*n',format=yuv420p" -frames:v "$frames" \
  -r 30 -f yuv4mpegpipe "$work/hd.y4m"
"$run" --set FrameRateConversion=true "$work/hd.y4m" /dev/null  # warms the kernel cache
t_pixmill=$(best_seconds 3 "$run" --set FrameRateConversion=true "$work/hd.y4m" /dev/null)
t_ffmpeg=$(best_seconds 3 ffmpeg -i "$work/hd.y4m" -vf minterpolate=fps=60:mi_mode=mci -f null -)
awk -v n="$frames" -v p="$t_pixmill" -v f="$t_ffmpeg" \
  'BEGIN { printf "pixmill-run   %6.2f s  %6.1f input fps\nminterpolate  %6.2f s  %6.1f input fps\n", p, n / p, f, n / f }'
