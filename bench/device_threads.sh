#!/usr/bin/env bash
# pixmill-run's whole-run cost by the count of PoCL's worker threads: each job
# on a long and a short clip of real 1080p footage, every thread count in turn
# each round, into /dev/null; steady ms per output frame = (long - short) /
# output frames apart, wall and CPU (user + system). Prints each job's and
# count's median over the rounds, and the range. "pinned" adds POCL_AFFINITY=1.
# Clips: as bench/compare_ffmpeg.sh makes them (real footage scaled to
# 1920x1080, LONG and SHORT frames; the interlaced ones by tinterlace=
# interleave_top of twice as many frames).
# Usage: bench/device_threads.sh BUILD LONG.y4m SHORT.y4m LONG_IL.y4m SHORT_IL.y4m ROUNDS COUNT[:pinned]...
set -euo pipefail
[ $# -ge 7 ] || { sed -n 's/^# Usage: //p' "$0" >&2; exit 2; }
run="$1/bin/pixmill-run"
long=$2 short=$3 long_il=$4 short_il=$5 rounds=$6
shift 6
counts=("$@")
# frames CLIP: its frame count, from its size (4:2:0, no frame parameters)
frames() {
  python3 -c '
import os, sys
with open(sys.argv[1], "rb") as f:
    header = f.readline()
size = dict((t[:1], t[1:]) for t in header.split()[1:])
frame = 6 + int(size[b"W"]) * int(size[b"H"]) * 3 // 2
print((os.path.getsize(sys.argv[1]) - len(header)) // frame)' "$1"
}
fl=$(frames "$long") fs=$(frames "$short") il=$(frames "$long_il") is=$(frames "$short_il")
# name | long | short | output frames apart | settings
jobs=(
  "copy|$long|$short|$((fl - fs))|"
  "bicubic 720p|$long|$short|$((fl - fs))|--set OutputWidth=1280 --set OutputHeight=720 --set ScaleType=1"
  "BGRA|$long|$short|$((fl - fs))|--set OutputFormat=BGRA --set DynamicRange=5"
  "CAF7|$long_il|$short_il|$((2 * (il - is)))|--set DeinterlacingMode=4"
  "Directional|$long_il|$short_il|$((2 * (il - is)))|--set DeinterlacingMode=5"
  "false contours|$long|$short|$((fl - fs))|--set FalseContoursRemovalEnable=true"
  "frame-rate conversion|$long|$short|$((2 * (fl - fs)))|--set FrameRateConversion=true"
)
# seconds COUNT CLIP SETTINGS: "wall cpu" of one run
seconds() {
  local count=${1%:pinned} env=(POCL_MAX_PTHREAD_COUNT="${1%:pinned}") t
  [ "$1" != "$count" ] && env+=(POCL_AFFINITY=1)
  # shellcheck disable=SC2086
  t=$({ TIMEFORMAT='%3R %3U %3S'; time env "${env[@]}" "$run" $3 "$2" /dev/null > /dev/null 2>&1; } 2>&1)
  awk '{ print $1, $2 + $3 }' <<< "$t"
}
echo "$(date -u '+%F %H:%M UTC'); $(nproc) CPUs; load $(cut -d' ' -f1-3 /proc/loadavg); $rounds rounds"
samples=$(mktemp)
trap 'rm -f "$samples"' EXIT
"$run" --optimize > /dev/null 2>&1
for ((r = 0; r < rounds; ++r)); do
  for j in "${jobs[@]}"; do
    IFS='|' read -r name l s apart settings <<< "$j"
    for c in "${counts[@]}"; do
      read -r wl cl <<< "$(seconds "$c" "$l" "$settings")"
      read -r ws cs <<< "$(seconds "$c" "$s" "$settings")"
      awk -v n="$name" -v c="$c" -v a="$apart" -v wl="$wl" -v ws="$ws" -v cl="$cl" -v cs="$cs" \
        -v load="$(cut -d' ' -f1 /proc/loadavg)" \
        'BEGIN { printf "%s|%s|%.3f|%.3f|%s\n", n, c, (wl - ws) * 1000 / a, (cl - cs) * 1000 / a, load }' >> "$samples"
    done
  done
done
python3 - "$samples" <<'PY'
import collections, statistics, sys
rows = collections.OrderedDict()
loads = []
for line in open(sys.argv[1]):
    name, count, wall, cpu, load = line.rstrip("\n").split("|")
    rows.setdefault((name, count), []).append((float(wall), float(cpu)))
    loads.append(float(load))
print(f"load {min(loads)}-{max(loads)}; ms per output frame, median [lowest .. highest]")
print(f"{'job':24s}{'threads':>10s}{'wall':>26s}{'cpu':>26s}")
for (name, count), v in rows.items():
    def cell(xs):
        return f"{statistics.median(xs):7.3f} [{min(xs):.3f} .. {max(xs):.3f}]"
    print(f"{name:24s}{count:>10s}{cell([x[0] for x in v]):>26s}{cell([x[1] for x in v]):>26s}")
PY
