#!/usr/bin/env bash
# Each kernel's time per 1920x1080 frame on one device thread and on all of
# them, and whether PoCL vectorised it: bench_kernels once on cold kernel
# caches with the vectoriser's remarks, then twice on the warm caches.
# Usage: bench/kernels.sh [MIN_SECONDS [REPETITIONS]]   (not run by CI)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
min_time="${1:-0.5}"
repetitions="${2:-3}"

cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$here/build" -j "$(nproc)" --target bench_kernels > /dev/null
bench="$here/build/bin/bench_kernels"

# shellcheck source=bench/common.sh
source "$here/bench/common.sh"
make_work
export POCL_CACHE_DIR="$work/pocl-cache"
mkdir -p "$QOR_PROGRAM_CACHE_DIR" "$POCL_CACHE_DIR"

"$bench" --kernel-table > "$work/table"
# The remarks go to standard output; one iteration per job builds and launches every kernel.
# Cold programs are built in worker processes whose output goes nowhere, so the remarks come
# from PoCL's compile of each kernel for its launch size, which specialisation turns on.
POCL_WORK_GROUP_SPECIALIZATION=1 POCL_VECTORIZER_REMARKS=1 "$bench" --benchmark_min_time=0 --benchmark_out="$work/cold.json" \
  > "$work/remarks" 2> /dev/null
run() {  # run OUT.json: the jobs, best of the repetitions
  "$bench" --benchmark_min_time="$min_time" --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true --benchmark_out="$1" > /dev/null 2>&1
}
POCL_MAX_PTHREAD_COUNT=1 run "$work/one.json"
# Pinned: PoCL's unpinned threads make whole processes fast or slow at random here.
POCL_AFFINITY=1 run "$work/all.json"

echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
     "$(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg); best of $repetitions"
python3 "$here/bench/kernels_table.py" "$work/table" "$work/one.json" "$work/all.json" "$work/remarks"
