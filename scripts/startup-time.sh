#!/usr/bin/env bash
# Time from starting the program to its window being shown with the default history:
# the median of several runs, each with a fresh profile (never the user's).
#   scripts/startup-time.sh [PROGRAM] [RUNS]     default build/release/bin/dervala, 11 runs
# Needs a display; without one it runs itself under xvfb-run when that is installed, and
# otherwise measures on Qt's offscreen platform (said so in the output).
set -euo pipefail
program="${1:-build/release/bin/dervala}"
runs="${2:-11}"

if [ ! -x "$program" ]; then
  echo "No program at $program: build it first (make release)." >&2
  exit 2
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$program" "$runs"
  fi
  echo "No display and no xvfb-run: measuring on the offscreen platform."
  export QT_QPA_PLATFORM=offscreen
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
times=()
for run in $(seq "$runs"); do
  home="$scratch/home$run"
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  start="$(date +%s%6N)"
  # The program prints "shown MICROSECONDS" after its first paint and closes itself.
  output="$(DERVALA_STARTUP_PROBE=1 HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_RUNTIME_DIR="$home/runtime" "$program")"
  shown="${output##*shown }"
  times+=($(( (shown - start) / 1000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median="${sorted[$(( ${#sorted[@]} / 2 ))]}"
echo "start-up to window shown: median ${median} ms over ${runs} runs (min ${sorted[0]} ms, max ${sorted[-1]} ms)"
echo "all runs (ms): ${times[*]}"
