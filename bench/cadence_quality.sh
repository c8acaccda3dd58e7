#!/usr/bin/env bash
# Pull-down on real footage: clips from Debian's opencv-doc package (fetched
# once into ~/.cache/pixmill-footage, not installed) are taken frame by frame
# as 23.976 fps film (exact repeats dropped), telecined 3:2 by ffmpeg's
# telecine filter into interlaced 29.97 fps (top field first, It, and bottom
# field first, Ib), and optionally cut (interlaced frames 180..182 left out, an
# edit that breaks the cadence). pixmill-run with PulldownDetectionEnable gives
# one frame per field: while the cadence is locked some are film frames and
# frame-rate conversion makes the others; ffmpeg's fieldmatch+decimate gives
# one per film frame. Each output frame is looked up among the film frames by
# its md5, and the made ones are scored against a cross-fade of their two film
# frames (bench/cadence_metrics.py prints the figures).
# Usage: bench/cadence_quality.sh [CLIP...]   (default: vtest.avi box.mp4; not run by CI)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
frames=240
[ $# -gt 0 ] || set -- vtest.avi box.mp4

# shellcheck source=bench/debian.sh
source "$here/bench/debian.sh"
ensure_ffmpeg
ensure_numpy
footage="$(ensure_footage)"
run="$(build_pixmill_run "$here")"

# shellcheck source=bench/common.sh
source "$here/bench/common.sh"
make_work

metrics() { /usr/bin/python3 "$here/bench/cadence_metrics.py" "$@"; }
declare -A field=([It]=top [Ib]=bottom) order=([It]=tff [Ib]=bff)

echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(basename "$footage"/opencv-doc_*.deb);" \
     "$(ffmpeg -version | head -1 | cut -d' ' -f1-3)"
for clip in "$@"; do
  file="$(find "$footage/opencv-doc" -name "$clip" -print -quit)"
  [ -n "$file" ] || { echo "opencv-doc has no $clip" >&2; exit 1; }
  ffmpeg -i "$file" -vf "mpdecimate=hi=1:lo=1:frac=0,settb=1001/24000,setpts=N,format=yuv420p" -r 24000/1001 \
    -frames:v "$frames" -f yuv4mpegpipe "$work/film.y4m"
  echo "$clip: $(head -n 1 "$work/film.y4m" | cut -d' ' -f2-3), $(ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$work/film.y4m") film frames"
  for ord in It Ib; do
    ffmpeg -i "$work/film.y4m" -vf "telecine=first_field=${field[$ord]}:pattern=23" -f yuv4mpegpipe "$work/tc.y4m"
    # ffmpeg writes the telecined stream as progressive; it is interlaced in that order.
    perl -pi -e "s/ Ip / $ord / if \$. == 1" "$work/tc.y4m"
    for cut in "-1 -1" "180 182"; do
      read -r from to <<< "$cut"
      input="$work/tc.y4m"
      if [ "$from" -ge 0 ]; then
        ffmpeg -i "$work/tc.y4m" -vf "select='not(between(n,$from,$to))',setpts=N/FRAME_RATE/TB" \
          -f yuv4mpegpipe "$work/cut.y4m"
        perl -pi -e "s/ Ip / $ord / if \$. == 1" "$work/cut.y4m"
        input="$work/cut.y4m"
      fi
      "$run" --set PulldownDetectionEnable=true "$input" "$work/out.y4m"
      ffmpeg -i "$input" -vf "fieldmatch=order=${order[$ord]}:combmatch=none,decimate" -f yuv4mpegpipe "$work/ff.y4m"
      edit=$([ "$from" -ge 0 ] && echo "cut $from-$to" || echo "no cut")
      echo "  $ord, $edit: pixmill $(metrics "$work/film.y4m" "$work/out.y4m" 23 "$from" "$to" fields)"
      echo "  $ord, $edit: fieldmatch+decimate $(metrics "$work/film.y4m" "$work/ff.y4m" 23 "$from" "$to" frames)"
    done
  done
done
