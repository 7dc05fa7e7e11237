#!/usr/bin/env bash
# Runs the libFuzzer targets for a bounded time each: ./scripts/fuzz.sh BUILD_DIR SECONDS
# engine_fuzz takes the engine's texts, analysis_fuzz a few bytes of range, columns and
# point and then a text (the analysis of a range, the continuity test, the narrowing, the
# tangent, the higher orders). Each corpus grows under BUILD_DIR/corpus/TARGET (seeded
# from fuzz/seeds and fuzz/analysis_seeds); crashes, hangs and slow inputs are written to
# BUILD_DIR/artifacts.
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
artifacts="$build_dir/artifacts"
mkdir -p "$artifacts"

# fuzz TARGET SEEDS [DICTIONARY]: the target for the given seconds; 0 when it found nothing.
fuzz() {
  local target="$1" seeds="$2" dictionary="${3:-}"
  local fuzzer="$build_dir/fuzz/$target"
  local corpus="$build_dir/corpus/$target"
  local log="$build_dir/$target.log"
  if [ ! -x "$fuzzer" ]; then
    echo "fuzz.sh: $fuzzer not found; build it with make fuzz" >&2
    return 2
  fi
  mkdir -p "$corpus"
  local marker="$build_dir/.fuzz-start"
  touch "$marker"
  cp -n "$source_dir/fuzz/$seeds"/* "$corpus"/
  # The corpus the engine's target grew before it had a folder of its own.
  if [ "$target" = engine_fuzz ] && [ -d "$build_dir/corpus" ]; then
    find "$build_dir/corpus" -maxdepth 1 -type f -exec cp -n {} "$corpus"/ \;
  fi

  echo "Fuzzing $target for $seconds s (log: $log)"
  local options=(-max_total_time="$seconds" -max_len=1024 -timeout=10 -rss_limit_mb=4096
    -report_slow_units=1 -print_final_stats=1 -artifact_prefix="$artifacts/")
  if [ -n "$dictionary" ]; then
    options+=(-dict="$source_dir/fuzz/$dictionary")
  fi
  "$fuzzer" "$corpus" "${options[@]}" >"$log" 2>&1
  local status=$?

  local executions
  executions=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  if [ -z "$executions" ]; then
    executions=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
  fi
  echo "Executions: ${executions:-unknown}"
  grep -E '^(#[0-9]+ +DONE|Done [0-9]+ runs)' "$log" | tail -1
  echo "Corpus: $(find "$corpus" -type f | wc -l) inputs"

  # Only what this run found; earlier findings stay in the folder.
  local found=0 artifact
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
    echo "$target stopped on a finding (status $status); see $log" >&2
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -5 >&2
    return 1
  fi
  return 0
}

result=0
fuzz engine_fuzz seeds engine_fuzz.dict || result=1
fuzz analysis_fuzz analysis_seeds engine_fuzz.dict || result=1
if [ "$result" -ne 0 ]; then
  exit 1
fi
echo "No crash, hang or leak found."
