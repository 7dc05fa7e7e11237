#!/usr/bin/env bash
# Time from starting the program to its window being shown with the default history:
# the median of several runs, each with a fresh profile (never the user's).
#   scripts/startup-time.sh [--against OTHER] [--profile FILE] [PROGRAM] [RUNS]
#     default build/release/bin/dervala, 11 runs
#   --against OTHER   runs OTHER in turn with PROGRAM, run by run (which goes first changes
#                     every run, so that a machine growing busier weighs on both alike),
#                     and gives the ratio of the medians (PROGRAM / OTHER) and the median
#                     of the runs' own ratios; OTHER prints the same probe line, as
#                     build/bench/bin/empty-dialog does ("OTHER --label" passes it the
#                     argument: a program path and its arguments, split at blanks)
#   --profile FILE    starts each run with FILE as the profile (Kestrome/Dervala.conf)
# Needs a display; without one it runs itself under xvfb-run when that is installed, and
# otherwise measures on Qt's offscreen platform (said so in the output).
set -euo pipefail
arguments=("$@")
other=""
profile=""
while [ $# -gt 0 ]; do
  case "$1" in
    --against) other="$2"; shift 2 ;;
    --profile) profile="$2"; shift 2 ;;
    *) break ;;
  esac
done
program="${1:-build/release/bin/dervala}"
runs="${2:-11}"

for each in "$program" ${other%% *}; do
  if [ ! -x "$each" ]; then
    echo "No program at $each: build it first (make release, make bench-build)." >&2
    exit 2
  fi
done
if [ -n "$profile" ] && [ ! -f "$profile" ]; then
  echo "No profile at $profile." >&2
  exit 2
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "${arguments[@]}"
  fi
  echo "No display and no xvfb-run: measuring on the offscreen platform."
  export QT_QPA_PLATFORM=offscreen
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Microseconds from start to the probe's line, with a fresh home.
measure() {
  local home="$scratch/home$2"
  mkdir -p "$home/runtime" "$home/config/Kestrome"
  chmod 700 "$home/runtime"
  if [ -n "$profile" ]; then
    cp "$profile" "$home/config/Kestrome/Dervala.conf"
  fi
  local start output shown
  start="$(date +%s%6N)"
  # The program prints "shown MICROSECONDS" after its first paint and closes itself.
  output="$(DERVALA_STARTUP_PROBE=1 HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_RUNTIME_DIR="$home/runtime" $1)"
  shown="${output##*shown }"
  echo $(( shown - start ))
}

milliseconds() {
  awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'
}

median() {
  local sorted
  sorted=($(printf '%s\n' "$@" | sort -n))
  echo "${sorted[$(( ${#sorted[@]} / 2 ))]}"
}

times=()
others=()
ratios=()
for run in $(seq "$runs"); do
  if [ -n "$other" ] && [ $((run % 2)) -eq 0 ]; then
    others+=("$(measure "$other" "b$run")")
    times+=("$(measure "$program" "a$run")")
  else
    times+=("$(measure "$program" "a$run")")
    if [ -n "$other" ]; then
      others+=("$(measure "$other" "b$run")")
    fi
  fi
  if [ -n "$other" ]; then
    ratios+=("$(awk -v a="${times[-1]}" -v b="${others[-1]}" 'BEGIN { printf "%.4f", (b > 0 ? a / b : 0) }')")
  fi
done
all() {
  local each list=()
  for each in "$@"; do
    list+=("$(milliseconds "$each")")
  done
  echo "${list[*]}"
}
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start-up to window shown: median $(milliseconds "$(median "${times[@]}")") ms over ${runs} runs" \
  "(min $(milliseconds "${sorted[0]}") ms, max $(milliseconds "${sorted[-1]}") ms)"
echo "all runs (ms): $(all "${times[@]}")"
if [ -n "$other" ]; then
  echo "$other: median $(milliseconds "$(median "${others[@]}")") ms; all runs (ms): $(all "${others[@]}")"
  awk -v a="$(median "${times[@]}")" -v b="$(median "${others[@]}")" \
    'BEGIN { if (b > 0) printf "ratio of the medians: %.2f\n", a / b }'
  awk -v r="$(median "${ratios[@]}")" 'BEGIN { printf "median of the runs\x27 ratios: %.2f\n", r }'
fi
