# shellcheck shell=bash
# Sourced by the bench scripts: Debian packages they use.
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
ensure_ffmpeg() {
  type -P ffmpeg > /dev/null && return
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ffmpeg
}
# libjpeg's cjpeg and djpeg.
ensure_cjpeg() {
  command -v cjpeg > /dev/null || as_root apt-get install -y -qq libjpeg-turbo-progs > /dev/null
}
# numpy for Debian's own python3 (the bench's metrics scripts run with /usr/bin/python3).
ensure_numpy() {
  /usr/bin/python3 -c 'import numpy' 2> /dev/null && return
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq python3-numpy
}
# Unpacks Debian's opencv-doc package (its sample videos) once into
# ~/.cache/pixmill-footage/opencv-doc, not installed; prints the folder that holds it.
ensure_footage() {
  local footage="${XDG_CACHE_HOME:-$HOME/.cache}/pixmill-footage"
  if [ ! -d "$footage/opencv-doc" ]; then
    mkdir -p "$footage"
    (cd "$footage" && { apt-get download opencv-doc || { as_root apt-get update -qq && apt-get download opencv-doc; }; } &&
      dpkg -x opencv-doc_*.deb opencv-doc.part && mv opencv-doc.part opencv-doc) >&2
  fi
  echo "$footage"
}
# Builds pixmill-run in ROOT/build; prints its path.
build_pixmill_run() {
  cmake -S "$1" -B "$1/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  cmake --build "$1/build" -j "$(nproc)" --target pixmill-run > /dev/null
  echo "$1/build/bin/pixmill-run"
}
