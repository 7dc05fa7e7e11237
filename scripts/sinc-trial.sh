#!/bin/sh
# Builds the engine's tests and the command line with one function more, sinc, given by
# its entry in engine/language/function_table.h alone (DERVALA_TRIAL_SINC), and shows
# that every part of the engine knows it: the table's checks and the interval rules over
# all entries, then the commands on sinc (the sketch reads its symmetry and limits). The shipped program never has it.
set -eu
DIR=${DIR:-build/sinc-trial}
JOBS=${JOBS:-4}
cmake -S . -B "$DIR" -DCMAKE_BUILD_TYPE=Debug -DDERVALA_TRIAL_SINC=ON -DDERVALA_TESTS=ON >/dev/null
cmake --build "$DIR" -j "$JOBS" --target engine_test dervala
# Every entry's facts against its formula, and every function's interval shape.
"$DIR"/tests/engine/engine_test \
  --gtest_filter='FunctionTable.*:IntervalEvaluator.EachFunctionsShapeHoldsItsValues-FunctionTable.ListsTheThirtyFunctionsAfterTheGroup'
dervala="$DIR/bin/dervala"
fail=0
expect() {
  wanted=$1
  shift
  got=$("$dervala" "$@" 2>&1 || true)
  if [ "$got" = "$wanted" ]; then
    echo "ok: dervala $* -> $got"
  else
    echo "FAILED: dervala $*: wanted \"$wanted\", got \"$got\""
    fail=1
  fi
}
expect "1" calc "sinc(0)"
expect "0.8414709848078965" eval "sinc(1)"
expect "cos(x)/x-sin(x)/x^2" diff "sinc(x)"
"$dervala" sketch "sinc(x)" | tee "$DIR/sinc-sketch.txt"
grep -q "even" "$DIR/sinc-sketch.txt" || { echo "FAILED: sketch misses the symmetry"; fail=1; }
"$dervala" points "sinc(x)" --from 1 --to 4 | tee "$DIR/sinc-points.txt"
grep -q "root x = 3.14159" "$DIR/sinc-points.txt" || { echo "FAILED: points misses the root at pi"; fail=1; }
exit $fail
