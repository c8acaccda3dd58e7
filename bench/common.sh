# shellcheck shell=bash
# Sourced by the bench scripts: their work folder, a quiet ffmpeg and best-of timing.

# Sets work to a new folder that is removed when the script exits, the kernel cache inside it
# (every run starts cold).
make_work() {
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  export QOR_PROGRAM_CACHE_DIR="$work/program-cache"
}

# ffmpeg that prints only errors, never reads the terminal and overwrites its output.
ffmpeg() { command ffmpeg -v error -nostdin -y "$@"; }

# best_seconds N COMMAND...: the shortest wall time of N runs in seconds (three decimals), the
# command's output discarded; a failing run stops the script.
best_seconds() {
  local n=$1 start end best=""
  shift
  for _ in $(seq "$n"); do
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    end=$(date +%s.%N)
    best=$(awk -v a="$start" -v b="$end" -v m="$best" 'BEGIN { t = b - a; print (m == "" || t < m) ? t : m }')
  done
  printf '%.3f\n' "$best"
}

# mark_interlaced CLIP It|Ib: rewrites a progressive y4m clip's header as interlaced, in place.
mark_interlaced() {
  local header
  header="$(head -n 1 "$1")"
  { printf '%s\n' "${header/ Ip/ $2}"; tail -c "+$((${#header} + 2))" "$1"; } > "$1.tmp"
  mv "$1.tmp" "$1"
}
