#!/usr/bin/env bash
# Starts the window; where there is no display, says so in one line and shows the
# command-line form on the five inputs the window starts with instead.
set -u
program="$1"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset); instead: dervala diff \"sin(10*x)\" \"sign(cos(x))\" \"log(x)\" \"x^sin(x)\" \"sin(x)/x\""
  "$program" diff "sin(10*x)" "sign(cos(x))" "log(x)" "x^sin(x)" "sin(x)/x"
  exit 0
fi
exec "$program"
