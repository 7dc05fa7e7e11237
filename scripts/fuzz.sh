#!/usr/bin/env bash
# Runs the engine's libFuzzer target for a bounded time: ./scripts/fuzz.sh BUILD_DIR SECONDS
# The corpus grows under BUILD_DIR/corpus (seeded from fuzz/seeds); crashes, hangs and
# slow inputs are written to BUILD_DIR/artifacts.
#
# -max_len=1024: long enough to reach the engine's nesting limit with function calls
#   ("sin(" two hundred deep is about 1,000 bytes) and to build derivatives that blow up,
#   short enough to keep the executions fast; longer texts only repeat the same shapes.
# -timeout=10: the engine must answer any text within a few seconds (1 MB, 10,000
#   brackets); ten seconds for at most 1 KB, even under the sanitizers, is a hang.
# -report_slow_units=1: inputs slower than one second are saved and named.
set -uo pipefail

build_dir="${1:?usage: fuzz.sh BUILD_DIR SECONDS}"
seconds="${2:-60}"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
fuzzer="$build_dir/fuzz/engine_fuzz"
corpus="$build_dir/corpus"
artifacts="$build_dir/artifacts"
log="$build_dir/fuzz.log"

if [ ! -x "$fuzzer" ]; then
  echo "fuzz.sh: $fuzzer not found; build it with make fuzz" >&2
  exit 2
fi
mkdir -p "$corpus" "$artifacts"
marker="$build_dir/.fuzz-start"
touch "$marker"
cp -n "$source_dir"/fuzz/seeds/* "$corpus"/

echo "Fuzzing the engine for $seconds s (log: $log)"
"$fuzzer" "$corpus" \
  -max_total_time="$seconds" -max_len=1024 -timeout=10 -rss_limit_mb=4096 \
  -report_slow_units=1 -print_final_stats=1 \
  -dict="$source_dir/fuzz/engine_fuzz.dict" \
  -artifact_prefix="$artifacts/" >"$log" 2>&1
status=$?

executions=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
if [ -z "$executions" ]; then
  executions=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
fi
echo "Executions: ${executions:-unknown}"
grep -E '^(#[0-9]+ +DONE|Done [0-9]+ runs)' "$log" | tail -1
echo "Corpus: $(find "$corpus" -type f | wc -l) inputs"

# Only what this run found; earlier findings stay in the folder.
found=0
for artifact in "$artifacts"/crash-* "$artifacts"/timeout-* "$artifacts"/oom-* "$artifacts"/leak-*; do
  [ "$artifact" -nt "$marker" ] || continue
  found=1
  printf 'FOUND %s: ' "$(basename "$artifact")"
  head -c 200 "$artifact" | od -An -c | tr -s ' ' | tr -d '\n'
  echo
done
for artifact in "$artifacts"/slow-unit-*; do
  [ "$artifact" -nt "$marker" ] || continue
  printf 'slow input %s (%s bytes)\n' "$(basename "$artifact")" "$(wc -c <"$artifact")"
done
grep -E 'Slowest unit' "$log" | sort -t: -k2 -n | tail -3

if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
  echo "The fuzzer stopped on a finding (status $status); see $log" >&2
  grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -5 >&2
  exit 1
fi
echo "No crash, hang or leak found."
