#!/usr/bin/env bash
# Prints the first X display number from :80 to :89 that no server holds, for a scratch
# Xvfb: scripts/free-display.sh. A running server keeps its lock file and its socket in
# /tmp, and an abstract socket of the same name, which a server in a chroot or another
# /tmp holds too.
set -euo pipefail
abstract="$(grep -o '@/tmp/.X11-unix/X[0-9]*' /proc/net/unix || true)"
for number in $(seq 80 89); do
  if [ ! -e "/tmp/.X$number-lock" ] && [ ! -e "/tmp/.X11-unix/X$number" ] &&
    ! grep -qx "@/tmp/.X11-unix/X$number" <<<"$abstract"; then
    echo ":$number"
    exit 0
  fi
done
echo "No free display between :80 and :89." >&2
exit 1
