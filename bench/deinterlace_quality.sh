#!/usr/bin/env bash
# How close each deinterlacer comes to the progressive footage it is given
# interlaced. Real clips from Debian's opencv-doc package (fetched once into
# ~/.cache/pixmill-footage, not installed) are converted to 8-bit 4:2:0 y4m;
# each pair of consecutive frames becomes one interlaced frame (the first
# frame's even rows and the second's odd rows, It; or the first's odd rows and
# the second's even rows, Ib). pixmill-run (DeinterlacingMode BOB, Weave, 3,
# 4, 5) and ffmpeg (yadif=1, bwdif=1) turn it back into one frame per field, and
# output frame n is compared with source frame n - lag, the lag (0 to 2) with
# the best mean luma PSNR being the tool's alignment. The means are of
# per-frame PSNR over the source frames from $skip on that every lag covers;
# a frame's "all" is the PSNR of its three planes' pixel-weighted mean squared
# error (ffmpeg's psnr_avg).
# Usage: bench/deinterlace_quality.sh [CLIP...]   (default: box.mp4 vtest.avi;
# any video file of the package by name; not run by CI)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
skip=4
[ $# -gt 0 ] || set -- box.mp4 vtest.avi

# shellcheck source=bench/debian.sh
source "$here/bench/debian.sh"
ensure_ffmpeg
footage="$(ensure_footage)"
run="$(build_pixmill_run "$here")"

# shellcheck source=bench/common.sh
source "$here/bench/common.sh"
make_work

declare -A interleave=([It]=interleave_top [Ib]=interleave_bottom) parity=([It]=0 [Ib]=1)
declare -A name=([BOB]=Bob [Weave]=Weave [3]="MA2 (3)" [4]="CAF7 (4)" [5]="Dir (5)" [yadif=1]=yadif=1 [bwdif=1]=bwdif=1)
interlace() {  # interlace IN ORDER OUT
  ffmpeg -i "$1" -vf "tinterlace=${interleave[$2]}" -f yuv4mpegpipe "$3"
}

# The field order, checked on two frames whose rows read 16 + 10 x row + 100 x frame: the rows
# of parity (first frame's field parity) come from the first frame.
ffmpeg -f lavfi -i "color=black:s=8x8:r=2,format=yuv420p,geq=lum='16+10*Y+100*N':cb=128:cr=128" \
  -frames:v 2 -f yuv4mpegpipe "$work/pattern.y4m"
for order in It Ib; do
  interlace "$work/pattern.y4m" "$order" "$work/pattern-$order.y4m"
  [ "$(head -n 1 "$work/pattern-$order.y4m" | grep -o " I[ptb]")" = " $order" ] || { echo "no $order header" >&2; exit 1; }
  ffmpeg -i "$work/pattern-$order.y4m" -f rawvideo - | od -An -tu1 -w8 -N64 |
    awk -v first="${parity[$order]}" '
      $1 != 16 + 10 * (NR - 1) + 100 * ((NR - 1 + first) % 2) { bad = 1 } END { exit bad }' ||
    { echo "tinterlace gave the wrong rows for $order" >&2; exit 1; }
done

deinterlace() {  # deinterlace METHOD IN OUT
  case $1 in
    yadif=1 | bwdif=1) ffmpeg -i "$2" -vf "$1" -f yuv4mpegpipe "$3" ;;
    *) "$run" --set "DeinterlacingMode=$1" "$2" "$3" ;;
  esac
}
psnr() {  # psnr OUT LAG LAST: "Y ALL", mean per-frame PSNR over source frames $skip to LAST
  ffmpeg -i "$1" -i "$work/src.y4m" \
    -lavfi "[0]trim=start_frame=$2,setpts=N/TB[o];[1]setpts=N/TB[s];[o][s]psnr=stats_file=-:shortest=1" -f null - |
    awk -v skip="$skip" -v last="$3" '
      function db(psnr) { return psnr == "inf" ? 100 : psnr }  # identical frames count as 100 dB
      { for (i = 1; i <= NF; ++i) { split($i, kv, ":"); v[kv[1]] = kv[2] } }
      v["n"] - 1 >= skip && v["n"] - 1 <= last { y += db(v["psnr_y"]); all += db(v["psnr_avg"]); ++k }
      END { printf "%.2f %.2f\n", y / k, all / k }'
}

echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(basename "$footage"/opencv-doc_*.deb);" \
     "$(ffmpeg -version | head -1 | cut -d' ' -f1-3)"
for clip in "$@"; do
  file="$(find "$footage/opencv-doc" -name "$clip" -print -quit)"
  if [ -z "$file" ]; then
    packed="$(find "$footage/opencv-doc" -name "$clip.gz" -print -quit)"
    [ -n "$packed" ] || { echo "opencv-doc has no $clip" >&2; exit 1; }
    file="${packed%.gz}"
    gunzip -k "$packed"
  fi
  # Every decoded frame once, none repeated to fit a constant rate; fatal errors only, as
  # box.mp4's first slice draws a decoder complaint but decodes.
  command ffmpeg -v fatal -nostdin -y -i "$file" -fps_mode passthrough -pix_fmt yuv420p -f yuv4mpegpipe "$work/src.y4m"
  frames=$(command ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$work/src.y4m")
  last=$((frames / 2 * 2 - 3))  # an odd last frame makes no interlaced frame
  echo
  echo "$clip: $(head -n 1 "$work/src.y4m" | cut -d' ' -f2-4), $frames frames; source frames $skip to $last"
  printf '%-9s %-5s %3s %7s %7s   %s\n' method order lag "PSNR Y" all "Y at lag 0, 1, 2"
  for order in It Ib; do
    interlace "$work/src.y4m" "$order" "$work/interlaced.y4m"
    bob=""
    for method in BOB Weave 3 4 5 yadif=1 bwdif=1; do
      deinterlace "$method" "$work/interlaced.y4m" "$work/out.y4m"
      sum=$(md5sum < "$work/out.y4m")
      [ "$method" = BOB ] && bob=$sum
      note=""
      case $method in 3 | 4 | 5) [ "$sum" = "$bob" ] && note="  (the same bytes as Bob)" ;; esac
      for lag in 0 1 2; do echo "$lag $(psnr "$work/out.y4m" "$lag" "$last")"; done |
        awk -v m="${name[$method]}" -v o="$order" -v n="$note" '
          { y[$1] = $2; all[$1] = $3; if (NR == 1 || $2 > y[best]) best = $1 }
          END { printf "%-9s %-5s %3d %7.2f %7.2f   %.2f %.2f %.2f%s\n", m, o, best, y[best], all[best], y[0], y[1], y[2], n }'
    done
  done
done
