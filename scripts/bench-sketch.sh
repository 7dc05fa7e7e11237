#!/usr/bin/env bash
# Times `dervala sketch` of each default input of the window and of the textbook table of
# tests/engine/sketch_test.cpp as a whole process, pair by pair against `dervala diff` of
# the same input (farm-bench --vs), and prints the medians and their ratio.
#   scripts/bench-sketch.sh [DERVALA] [RUNS]
set -euo pipefail
program="${1:-build/release/bin/dervala}"
runs="${2:-11}"
inputs=(
  "sin(10*x)" "sign(cos(x))" "log(x)" "x^sin(x)" "sin(x)/x"
  "x^2" "x^3-3*x" "x^4-2*x^2" "2*x+1" "x^3" "3" "1/x" "1/(x^2+1)" "(x^2-1)/(x^2+1)"
  "x/(x^2-1)" "(x^2+1)/x" "(x-1)^2/(x+1)" "x*e^(-x)" "x^2*e^(-x)" "e^(1/x)" "e^(-(x^2))"
  "ln(x)/x" "x*ln(x)" "ln(x^2+1)" "sqrt(x^2-1)" "sqrt(1-x^2)" "sin(x)+cos(x)" "sin(2*x)"
  "tan(x)" "x+sin(x)" "abs(x-1)+abs(x+1)" "atan(x)" "x^x" "1/(1+e^(-x))"
)
printf '%-22s %12s %12s %8s\n' input "sketch ms" "diff ms" ratio
for input in "${inputs[@]}"; do
  report="$(farm-bench -n "$runs" --vs "$program diff $input" -- "$program" sketch "$input" 2>&1)"
  sketch="$(awk '/^A wall s/ {printf "%.1f", $4 * 1000}' <<<"$report")"
  diff="$(awk '/^B wall s/ {printf "%.1f", $4 * 1000}' <<<"$report")"
  ratio="$(awk '/^A\/B wall/ {print $3}' <<<"$report")"
  printf '%-22s %12s %12s %8s\n' "$input" "$sketch" "$diff" "$ratio"
done
