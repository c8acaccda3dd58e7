#!/usr/bin/env bash
# ./run.sh          installs what is missing, builds, and runs the main job: a
#                   synthetic 1280x720 clip scaled to 1920x1080 with Lanczos and
#                   a colour adjustment, written to build/out/main-job.y4m.
# ./run.sh ARGS...  runs build/bin/pixmill-run ARGS..., rebuilding it first when
#                   the sources changed (quiet when nothing did); what the build
#                   says goes to standard error, so that standard output is the
#                   tool's alone (./run.sh in.y4m - > out.y4m).
# After a build that changed the component, pixmill-run --optimize fills the
# kernel cache once, so that the next job starts warm.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

install_missing() {
  local packages=(build-essential cmake libgtest-dev libgmock-dev libbenchmark-dev
                  pocl-opencl-icd ocl-icd-opencl-dev opencl-headers)
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    local sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

# Lines of an up-to-date build: what is left are the steps that did work, and errors.
quiet_build_filter() {
  grep -v -e '^\[ *[0-9]*%\] Built target ' -e '^Consolidate compiler generated dependencies' \
          -e '^ninja: no work to do' || true
}

build() {
  if [ ! -f "$here/build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$here/build.configure.log" 2>&1 \
      || { cat "$here/build.configure.log"; return 1; }
  fi
  cmake --build "$here/build" -j "$(nproc)" --target pixmill-run pixmill-testclip 2>&1 | quiet_build_filter
  [ "${PIPESTATUS[0]}" -eq 0 ] || return 1
  optimize_once
}

# The kernel cache is filled once per build of the libraries. When that fails
# (its line says why, e.g. a cache folder that cannot be written) the job
# still runs, building its kernels as it starts.
optimize_once() {
  local stamp="$here/build/.kernels-optimized" lib
  for lib in "$here/build/lib/libpixmill.so" "$here/build/lib/libqorhost.so"; do
    if [ ! -f "$stamp" ] || [ "$lib" -nt "$stamp" ]; then
      if "$here/build/bin/pixmill-run" --optimize; then touch "$stamp"; fi
      return 0
    fi
  done
}

if [ $# -gt 0 ]; then
  { [ -x "$here/build/bin/pixmill-run" ] || install_missing; build; } >&2
  exec "$here/build/bin/pixmill-run" "$@"
fi

install_missing
build
out="$here/build/out"
mkdir -p "$out"
clip="$out/clip-1280x720.y4m"
[ -f "$clip" ] || "$here/build/bin/pixmill-testclip" 1280 720 50 "$clip"
"$here/build/bin/pixmill-run" --timing \
  --set OutputWidth=1920 --set OutputHeight=1080 --set ScaleType=Lanczos \
  --set Contrast=1.1 --set Saturation=1.3 --set Brightness=5 \
  "$clip" "$out/main-job.y4m"
echo "input:  $clip"
echo "output: $out/main-job.y4m (1920x1080 y4m; play it with any y4m player)"
