#!/usr/bin/env bash
# Starts the window; where there is no display, says so and shows the command-line form instead.
set -u
program="$1"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset); showing the command-line form instead."
  "$program" --help
  exit 0
fi
exec "$program"
