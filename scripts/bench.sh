#!/usr/bin/env bash
# Runs every benchmark program (*_bench) found under the build folder: ./scripts/bench.sh BUILD_DIR
# Extra arguments go to each program (e.g. --benchmark_filter=EvaluateAtX).
set -euo pipefail
build_dir="${1:?usage: bench.sh BUILD_DIR [benchmark options]}"
shift
mapfile -t programs < <(find "$build_dir" -type f -name '*_bench' -perm -u+x | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "bench.sh: no *_bench program under $build_dir" >&2
  exit 2
fi
status=0
for program in "${programs[@]}"; do
  echo "== $(basename "$program")"
  "$program" "$@" || status=1
done
exit $status
