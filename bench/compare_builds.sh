#!/usr/bin/env bash
# Two builds of pixmill-run in turn on the same generated 1920x1080 clips: wall
# and CPU (user + system) ms per output frame in steady state, (best long - best
# short) / output frames apart, best of RUNS, and the speed-up of the second
# build. For a change measured where other work moves both tools' times (the
# builds share the host's state run by run).
# Usage: bench/compare_builds.sh OLD_BUILD NEW_BUILD [RUNS]   (build folders; not run by CI)
set -euo pipefail
old="${1:?usage: bench/compare_builds.sh OLD_BUILD NEW_BUILD [RUNS]}/bin/pixmill-run"
new="${2:?usage: bench/compare_builds.sh OLD_BUILD NEW_BUILD [RUNS]}/bin/pixmill-run"
runs="${3:-3}"
here="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=bench/common.sh
source "$here/bench/common.sh"
make_work
"$new" --optimize > /dev/null 2>&1
"$old" --optimize > /dev/null 2>&1

# clip NAME FRAMES [It]: a generated 25 fps clip, interlaced with It.
clip() {
  local path="$work/$1.y4m"
  "$(dirname "$new")/pixmill-testclip" 1920 1080 "$2" "$path" > /dev/null
  if [ $# -ge 3 ]; then mark_interlaced "$path" "$3"; fi
}
clip p400 400; clip p100 100; clip p60 60; clip p12 12; clip i60 60 It; clip i12 12 It

# job NAME LONG SHORT FRAMES_APART SETTINGS...
job() {
  local name=$1 long=$2 short=$3 apart=$4 exe clip b c e u s
  shift 4
  declare -A wall cpu
  for _ in $(seq "$runs"); do
    for b in old new; do
      for c in long short; do
        exe=$old; [ $b = new ] && exe=$new
        clip=$long; [ $c = short ] && clip=$short
        /usr/bin/time -f "%e %U %S" -o "$work/time" "$exe" "$work/$clip.y4m" /dev/null "$@" > /dev/null 2>&1
        read -r e u s < "$work/time"
        wall[$b$c]=$(awk -v t="$e" -v m="${wall[$b$c]:-}" 'BEGIN { print (m == "" || t < m) ? t : m }')
        cpu[$b$c]=$(awk -v t="$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }')" -v m="${cpu[$b$c]:-}" \
          'BEGIN { print (m == "" || t < m) ? t : m }')
      done
    done
  done
  awk -v n="$name" -v f="$apart" -v load="$(cut -d' ' -f1 /proc/loadavg)" \
    -v ow="${wall[oldlong]}" -v os="${wall[oldshort]}" -v nw="${wall[newlong]}" -v ns="${wall[newshort]}" \
    -v oc="${cpu[oldlong]}" -v osc="${cpu[oldshort]}" -v nc="${cpu[newlong]}" -v nsc="${cpu[newshort]}" \
    'BEGIN { a = (ow - os) * 1000 / f; b = (nw - ns) * 1000 / f; c = (oc - osc) * 1000 / f; d = (nc - nsc) * 1000 / f
             printf "%-30s %8.2f -> %8.2f (x%.2f)   %8.2f -> %8.2f (x%.2f)   %5s\n", n, a, b, a / b, c, d, c / d, load }'
}

echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg); best of $runs"
printf '%-30s %26s   %26s   %5s\n' "job (long/short frames)" "wall ms per output frame" "cpu ms per output frame" load
job "copy 1:1 (400/100)" p400 p100 300
job "Lanczos to 720p (400/100)" p400 p100 300 --set OutputWidth=1280 --set OutputHeight=720 --set ScaleType=Lanczos
job "bicubic to 720p (400/100)" p400 p100 300 --set OutputWidth=1280 --set OutputHeight=720 --set ScaleType=1
job "BGRA BT.709 (400/100)" p400 p100 300 --set OutputFormat=BGRA --set DynamicRange=5
job "MA2 per field (60/12)" i60 i12 96 --set DeinterlacingMode=3
job "CAF7 per field (60/12)" i60 i12 96 --set DeinterlacingMode=4
job "Directional per field (60/12)" i60 i12 96 --set DeinterlacingMode=5
job "false contours (60/12)" p60 p12 48 --set FalseContoursRemovalEnable=true
# 25 to 60 fps: 12 outputs for every 5 inputs.
job "FRC 25->60 per output (60/12)" p60 p12 115.2 --set FrameRateConversion=true
