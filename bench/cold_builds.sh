#!/usr/bin/env bash
# Where a cold --optimize spends its time: the compare_ffmpeg.sh command into
# empty caches with cold_builds_log.c preloaded, then each program built from
# source with its worker, when it was handed out and ended (seconds from the
# start), its front end's and its kernels' CPU seconds, the workers' spans, and
# the totals. CPU is each build's thread CPU time; the workers' ld runs and
# start-up are in the run's user + sys only.
# Usage: bench/cold_builds.sh [BUILD [TOP]]   (build folder, default build/; rows shown, default 20; not run by CI)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
top="${2:-20}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/log"
cc -O2 -shared -fPIC -o "$work/log.so" "$here/bench/cold_builds_log.c" -ldl
load="$(cut -d' ' -f1-3 /proc/loadavg)"
start=$(date +%s.%N)
COLD_BUILDS_LOG="$work/log" LD_PRELOAD="$work/log.so" QOR_PROGRAM_CACHE_DIR="$work/cold-cache" \
  POCL_CACHE_DIR="$work/cold-pocl-cache" /usr/bin/time -f '%e %U %S' -o "$work/time" \
  "$build/bin/pixmill-run" --optimize > /dev/null 2>&1
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), load $load at the start; wall, user, sys s: $(cat "$work/time")"
python3 - "$work/log" "$start" "$top" <<'PY'
import os, re, sys
folder, start, top = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
line = re.compile(r"(\w+) ([\d.]+) ([\d.]+) ([\d.]+) (\d+) \[(.*?)\] \[(.*)\]$")
jobs, workers = [], {}
for pid in os.listdir(folder):
    pending = None
    for text in open(os.path.join(folder, pid)):
        kind, a, b, cpu, source, names, options = line.match(text.rstrip("\n")).groups()
        if kind == "build" and int(source) > 1:
            shown = options.replace("-Dcl_tovek_media_ops2", "").replace("-D_OPENCL_H_", "").strip()
            pending = dict(pid=pid, start=float(a) - start, end=float(b) - start, front=float(cpu), kernels=0.0,
                           names=names or "(the preload: no kernel)", options=shown)
            jobs.append(pending)
        elif kind == "kernels" and pending:
            pending["end"], pending["kernels"] = float(b) - start, float(cpu)
            pending = None
for j in jobs:
    w = workers.setdefault(j["pid"], [0, 1e9, 0.0, 0.0])
    w[0] += 1; w[1] = min(w[1], j["start"]); w[2] = max(w[2], j["end"]); w[3] += j["front"] + j["kernels"]
print("%d builds from source; front ends %.2f s, kernels %.2f s of CPU" %
      (len(jobs), sum(j["front"] for j in jobs), sum(j["kernels"] for j in jobs)))
row = "%5.2f + %5.2f  %6.3f - %6.3f  %-60.60s %s"
print("\nlongest (CPU s: front end + kernels; wall s from the start: handed out - ended)")
for j in sorted(jobs, key=lambda j: -(j["front"] + j["kernels"]))[:top]:
    print(row % (j["front"], j["kernels"], j["start"], j["end"], j["names"], j["options"]))
print("\nlast to end")
for j in sorted(jobs, key=lambda j: -j["end"])[:5]:
    print(row % (j["front"], j["kernels"], j["start"], j["end"], j["names"], j["options"]))
print("\nworkers (jobs, first start - last end, CPU s)")
for pid, (n, a, b, c) in sorted(workers.items(), key=lambda kv: kv[1][1]):
    print("%7s %2d  %6.3f - %6.3f  %5.2f" % (pid, n, a, b, c))
PY
