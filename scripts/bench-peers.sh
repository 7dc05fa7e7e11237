#!/usr/bin/env bash
# Dervala against ginsh, SymPy and muparser (bench/peers/run_peers.py does the work).
#   scripts/bench-peers.sh BUILD_DIR [DERVALA] [RUNS]
# DERVALA is the command-line program to measure; by default BUILD_DIR/bin/dervala.
set -euo pipefail
build_dir="${1:?usage: bench-peers.sh BUILD_DIR [DERVALA] [RUNS]}"
program="${2:-}"
runs="${3:-11}"
# Debian's python3-sympy belongs to Debian's python3, whatever python3 is first in PATH.
python="${PYTHON:-/usr/bin/python3}"

if [ -z "$program" ]; then
  program="$build_dir/bin/dervala"
fi
if [ ! -x "$program" ]; then
  echo "bench-peers: no command-line program at $program (give DERVALA=PATH)" >&2
  exit 2
fi

points=()
if [ -x "$build_dir/bench/muparser_comparison" ]; then
  points=(--points "$build_dir/bench/muparser_comparison")
else
  echo "No $build_dir/bench/muparser_comparison (muparser missing at configure time):" \
    "the per-point comparison is skipped."
fi
exec "$python" "$(dirname "$0")/../bench/peers/run_peers.py" --dervala "$program" \
  --work "$build_dir/peers" --runs "$runs" "${points[@]}"
