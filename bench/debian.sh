# shellcheck shell=bash
# Sourced by the bench scripts: Debian packages they use.
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
ensure_ffmpeg() {
  command -v ffmpeg > /dev/null && return
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ffmpeg
}
