#!/usr/bin/env bash
# Dervala's tidy derivatives against SymPy's simplify(diff(f)) (bench/peers/tidy_peers.py).
#   scripts/bench-tidy.sh BUILD_DIR [DERVALA] [RUNS]
# DERVALA is the command-line program to measure; by default BUILD_DIR/bin/dervala.
set -euo pipefail
build_dir="${1:?usage: bench-tidy.sh BUILD_DIR [DERVALA] [RUNS]}"
program="${2:-}"
runs="${3:-11}"
# Debian's python3-sympy belongs to Debian's python3, whatever python3 is first in PATH.
python="${PYTHON:-/usr/bin/python3}"

if [ -z "$program" ]; then
  program="$build_dir/bin/dervala"
fi
if [ ! -x "$program" ]; then
  echo "bench-tidy: no command-line program at $program (give DERVALA=PATH)" >&2
  exit 2
fi
exec "$python" "$(dirname "$0")/../bench/peers/tidy_peers.py" --dervala "$program" \
  --work "$build_dir/tidy-peers" --runs "$runs"
