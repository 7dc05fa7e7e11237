#!/usr/bin/env bash
# Runs the libFuzzer targets for a bounded time: ./scripts/fuzz.sh BUILD_DIR SECONDS
# Three eighths of the time go to the engine on short texts, three sixteenths each to the
# engine on long ones and to the command line's reading and JSON writing, and a quarter to
# the analysis of a range with its tangents (a few bytes of range, columns and point, then
# a text). Each corpus grows under BUILD_DIR (corpus, long-corpus, command-line-corpus,
# analysis-corpus), seeded from fuzz/; crashes, hangs and slow inputs are written to
# BUILD_DIR/artifacts.
#
# The engine, short texts, -max_len=1024: long enough to reach the engine's nesting limit
#   with function calls ("sin(" two hundred deep is about 1,000 bytes) and to build
#   derivatives that blow up, short enough to keep the executions fast. -timeout=10: ten
#   seconds for at most 1 KB, even under the sanitizers, is a hang.
# The engine, long texts, -max_len=100001: up to the length limit and one past it, from
#   seeds that fuzz/long_seeds.cpp writes (sums whose substituted text passes the limit,
#   nesting as deep as the limit allows, derivatives grown by the orders). Each of these
#   takes seconds under the sanitizers (their explanations alone hold millions of
#   characters): -timeout=120, and no leak check, which runs every input a second time.
# The command line, -max_len=4096: standard input in pieces, arguments split at bytes 0,
#   JSON lines.
# The analysis, -max_len=1024: it takes texts of 200 bytes at most, whose derivatives up to
#   the third it forms and analyses; -timeout=10 as for the engine.
# -report_slow_units=1: inputs slower than one second are saved and named (short runs).
set -uo pipefail

build_dir="${1:?usage: fuzz.sh BUILD_DIR SECONDS}"
seconds="${2:-60}"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
artifacts="$build_dir/artifacts"
for program in engine_fuzz long_seeds command_line_fuzz analysis_fuzz; do
  if [ ! -x "$build_dir/fuzz/$program" ]; then
    echo "fuzz.sh: $build_dir/fuzz/$program not found; build it with make fuzz" >&2
    exit 2
  fi
done
mkdir -p "$artifacts"
marker="$build_dir/.fuzz-start"
touch "$marker"
failed=0

# run NAME PROGRAM CORPUS SECONDS OPTIONS...: one run, its log in BUILD_DIR/NAME.log.
run() {
  local name="$1" program="$2" corpus="$3" time="$4"
  shift 4
  local log="$build_dir/$name.log"
  echo "Fuzzing $name for $time s (log: $log)"
  "$build_dir/fuzz/$program" "$corpus" -max_total_time="$time" -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" >"$log" 2>&1
  local status=$?
  local executions
  executions=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  if [ -z "$executions" ]; then
    executions=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
  fi
  echo "  executions: ${executions:-unknown}; corpus: $(find "$corpus" -type f | wc -l) inputs"
  grep -E 'Slowest unit' "$log" | sort -t: -k2 -n | tail -1 | sed 's/^/  /'
  if [ "$status" -ne 0 ]; then
    echo "  $name stopped on a finding (status $status); see $log" >&2
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)|reads otherwise' "$log" | head -5 >&2
    failed=1
  fi
}

corpus="$build_dir/corpus"
mkdir -p "$corpus"
cp -n "$source_dir"/fuzz/seeds/* "$corpus"/
run engine engine_fuzz "$corpus" $((seconds * 3 / 8)) -max_len=1024 -timeout=10 \
  -report_slow_units=1 -dict="$source_dir/fuzz/engine_fuzz.dict"

long_corpus="$build_dir/long-corpus"
mkdir -p "$long_corpus"
"$build_dir/fuzz/long_seeds" "$long_corpus" || failed=1
run engine-long engine_fuzz "$long_corpus" $((seconds * 3 / 16)) -max_len=100001 -timeout=120 \
  -detect_leaks=0 -dict="$source_dir/fuzz/engine_fuzz.dict"

command_line_corpus="$build_dir/command-line-corpus"
mkdir -p "$command_line_corpus"
cp -n "$source_dir"/fuzz/command_line_seeds/* "$command_line_corpus"/
run command-line command_line_fuzz "$command_line_corpus" $((seconds * 3 / 16)) -max_len=4096 \
  -timeout=10 -report_slow_units=1 -dict="$source_dir/fuzz/command_line_fuzz.dict"

analysis_corpus="$build_dir/analysis-corpus"
mkdir -p "$analysis_corpus"
cp -n "$source_dir"/fuzz/analysis_seeds/* "$analysis_corpus"/
run analysis analysis_fuzz "$analysis_corpus" $((seconds / 4)) -max_len=1024 -timeout=10 \
  -report_slow_units=1 -dict="$source_dir/fuzz/engine_fuzz.dict"

# Only what this call found; earlier findings stay in the folder.
found=0
for artifact in "$artifacts"/crash-* "$artifacts"/timeout-* "$artifacts"/oom-* "$artifacts"/leak-*; do
  [ -e "$artifact" ] && [ "$artifact" -nt "$marker" ] || continue
  found=1
  printf 'FOUND %s (%s bytes): ' "$(basename "$artifact")" "$(wc -c <"$artifact")"
  head -c 200 "$artifact" | od -An -c | tr -s ' ' | tr -d '\n'
  echo
done
for artifact in "$artifacts"/slow-unit-*; do
  [ -e "$artifact" ] && [ "$artifact" -nt "$marker" ] || continue
  printf 'slow input %s (%s bytes)\n' "$(basename "$artifact")" "$(wc -c <"$artifact")"
done

if [ "$failed" -ne 0 ] || [ "$found" -ne 0 ]; then
  echo "The fuzzers stopped on a finding; see the logs in $build_dir" >&2
  exit 1
fi
echo "No crash, hang or leak found."
