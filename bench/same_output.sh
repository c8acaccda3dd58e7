#!/usr/bin/env bash
# Runs one list of pixmill-run jobs with two builds and compares their outputs
# byte for byte: the check that a faster kernel or host path changed nothing.
# Usage: bench/same_output.sh BEFORE_BUILD [AFTER_BUILD]   (build folders; the
# second defaults to build/). Prints one line per job and exits non-zero when
# any output differs or a job fails in one build only.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
before="${1:?usage: bench/same_output.sh BEFORE_BUILD [AFTER_BUILD]}"
after="${2:-$here/build}"
for b in "$before" "$after"; do
  [ -x "$b/bin/pixmill-run" ] || { echo "no $b/bin/pixmill-run" >&2; exit 2; }
done

# shellcheck source=bench/common.sh
source "$here/bench/common.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
clip() {  # clip NAME W H FRAMES [It|Ib]
  "$after/bin/pixmill-testclip" "$2" "$3" "$4" "$work/$1.y4m" > /dev/null
  if [ $# -ge 5 ]; then mark_interlaced "$work/$1.y4m" "$5"; fi
}
blocky() {  # blocky NAME SOURCE: each plane's 8 x 8 blocks pulled towards their means, as compression leaves them
  python3 - "$work/$2.y4m" "$work/$1.y4m" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
header, rest = data.split(b"\n", 1)
fields = {f[:1]: f[1:] for f in header.split()}
w, h = int(fields[b"W"]), int(fields[b"H"])
planes = [(w, h), ((w + 1) // 2, (h + 1) // 2), ((w + 1) // 2, (h + 1) // 2)]
out, pos = [header + b"\n"], 0
while pos < len(rest):
    end = rest.index(b"\n", pos) + 1
    out.append(rest[pos:end])
    pos = end
    for pw, ph in planes:
        p = bytearray(rest[pos:pos + pw * ph])
        pos += pw * ph
        for by in range(0, ph, 8):
            for bx in range(0, pw, 8):
                cells = [y * pw + x for y in range(by, min(by + 8, ph)) for x in range(bx, min(bx + 8, pw))]
                mean = sum(p[i] for i in cells) // len(cells)
                for i in cells:
                    p[i] = mean + (p[i] - mean) // 4
        out.append(bytes(p))
open(sys.argv[2], "wb").write(b"".join(out))
PY
}
clip hd 1920 1080 4
clip odd 1366 768 3
clip small 720 480 3
clip narrow 722 486 3
clip top 1920 1080 4 It
clip bottom 722 486 4 Ib
clip hd10 1920 1080 10
clip odd10 1366 768 10
blocky blocky-narrow narrow
blocky blocky-odd odd

# name | clip | output extension | settings
jobs=(
  "copy|hd|y4m|"
  "copy-odd|odd|y4m|"
  "bilinear-720p|hd|y4m|OutputWidth=1280 OutputHeight=720 ScaleType=0"
  "bicubic-720p|hd|y4m|OutputWidth=1280 OutputHeight=720 ScaleType=1"
  "lanczos-720p|hd|y4m|OutputWidth=1280 OutputHeight=720 ScaleType=Lanczos"
  "bicubic-down-odd|odd|y4m|OutputWidth=853 OutputHeight=480 ScaleType=1"
  "lanczos-up|small|y4m|OutputWidth=1920 OutputHeight=1080 ScaleType=Lanczos"
  "bilinear-up-narrow|narrow|y4m|OutputWidth=1281 OutputHeight=721 ScaleType=0"
  "adjust|hd|y4m|Brightness=10 Contrast=1.2 Hue=20 Saturation=1.4"
  "adjust-gamma|narrow|y4m|Brightness=-5 Gamma=1.8 Saturation=0.6"
  "lanczos-adjust|small|y4m|OutputWidth=1920 OutputHeight=1080 ScaleType=Lanczos Contrast=1.1 Saturation=1.3 Brightness=5"
  "bgra-709|hd|bgra|DynamicRange=5"
  "bgra-default-odd|odd|bgra|"
  "bgra-bicubic|hd|bgra|OutputWidth=1280 OutputHeight=720 ScaleType=1"
  "bgra-lanczos-up|narrow|bgra|OutputWidth=1283 OutputHeight=857 ScaleType=Lanczos Gamma=0.8"
  "bgra-adjust|small|bgra|Hue=-30 Saturation=1.5 Contrast=0.9"
  "demo|hd|y4m|DemoModeEnable=true Brightness=20"
  "bob|top|y4m|DeinterlacingMode=BOB"
  "weave|top|y4m|DeinterlacingMode=Weave"
  "bob-bottom|bottom|y4m|DeinterlacingMode=BOB"
  "weave-bottom-scaled|bottom|bgra|DeinterlacingMode=Weave OutputWidth=640 OutputHeight=360 ScaleType=1"
  "directional|top|y4m|DeinterlacingMode=5"
  "directional-bottom|bottom|y4m|DeinterlacingMode=5"
  "ma2|top|y4m|DeinterlacingMode=3"
  "ma2-bottom|bottom|y4m|DeinterlacingMode=3"
  "caf7|top|y4m|DeinterlacingMode=4"
  "caf7-bottom|bottom|y4m|DeinterlacingMode=4"
  "pulldown-ma2|top|y4m|DeinterlacingMode=3 PulldownDetectionEnable=true"
  "pulldown-directional-bottom|bottom|y4m|DeinterlacingMode=5 PulldownDetectionEnable=true"
  "stabilised|top|y4m|DeinterlacingMode=BOB VelmoVideoEnable=true"
  "false-contours|hd|y4m|FalseContoursRemovalEnable=true"
  "false-contours-odd|odd|y4m|FalseContoursRemovalEnable=true FalseContoursRemovalStrength=100"
  "false-contours-narrow|narrow|y4m|FalseContoursRemovalEnable=true FalseContoursRemovalStrength=15"
  "mosquito|hd|y4m|MosquitoNoiseReductionEnable=true"
  "mosquito-odd|odd|y4m|MosquitoNoiseReductionEnable=true MosquitoNoiseReductionStrength=100"
  "mosquito-narrow|narrow|y4m|MosquitoNoiseReductionEnable=true MosquitoNoiseReductionStrength=30"
  "deblocking|blocky-narrow|y4m|DeblockingEnable=true"
  "deblocking-weak|blocky-narrow|y4m|DeblockingEnable=true DeblockingStrength=1"
  "deblocking-strong-odd|blocky-odd|y4m|DeblockingEnable=true DeblockingStrength=100"
  "frame-rate|hd10|y4m|FrameRateConversion=true"
  "frame-rate-odd|odd10|y4m|FrameRateConversion=true"
  "dynamic-contrast|hd|y4m|DynamicContrastEnable=true"
  "dynamic-contrast-narrow|narrow|y4m|DynamicContrastEnable=true"
  "edge|hd|y4m|EdgeEnhancementEnable=true"
  "edge-odd|odd|y4m|EdgeEnhancementEnable=true EdgeEnhancementStrength=100"
  "denoise|hd|y4m|TemporalDenoiseEnable=true"
  "denoise-narrow|narrow|y4m|TemporalDenoiseEnable=true TemporalDenoiseStrength=100"
  "denoise-fields|top|y4m|TemporalDenoiseEnable=true"
  "vibrance|hd|y4m|ColorVibranceEnable=true"
  "five|blocky-odd|y4m|DeblockingEnable=true TemporalDenoiseEnable=true FalseContoursRemovalEnable=true EdgeEnhancementEnable=true ColorVibranceEnable=true"
)

differ=0
for job in "${jobs[@]}"; do
  IFS='|' read -r name input ext settings <<< "$job"
  args=()
  for s in $settings; do args+=(--set "$s"); done
  status=()
  for side in before after; do
    build="$before"; [ "$side" = after ] && build="$after"
    if "$build/bin/pixmill-run" "${args[@]}" "$work/$input.y4m" "$work/$name.$side.$ext" 2> "$work/$name.$side.log"; then
      status+=(ok)
    else
      status+=(failed)
    fi
  done
  if [ "${status[0]}" != "${status[1]}" ]; then
    echo "$name: before ${status[0]}, after ${status[1]}"; differ=1
  elif [ "${status[0]}" = failed ]; then
    echo "$name: fails in both builds"
  elif cmp -s "$work/$name.before.$ext" "$work/$name.after.$ext"; then
    echo "$name: same ($(wc -c < "$work/$name.after.$ext") bytes)"
  else
    echo "$name: DIFFERENT ($(cmp "$work/$name.before.$ext" "$work/$name.after.$ext" | head -1))"; differ=1
  fi
done
exit "$differ"
