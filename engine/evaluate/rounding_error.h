#pragma once

#include "point_evaluator.h"

// How exactly a prepared program's value is known: a run that carries beside each value a
// bound on how far rounding moved it, against which the analysis judges signs and jumps.
namespace dervala {

// The program's value at `number` (PointEvaluator's very bits) and its bound in `bound`:
// - a sum, difference, product or quotient adds its own rounding, found exactly, to its
//   operands' errors;
// - a power, remainder or function takes its largest change across its operands' errors, and
//   one ULP of its own;
// - an underflowed result (e^-1000 is 0) gets the smallest double as error, so is no zero,
//   and `bound.underflow` is set.
// Integers and x are exact, other constants one rounding off. The bound is twice the
// first-order sum; infinite where an operand's error reaches a point without value.
int RunWithRoundingError(const PointEvaluator::Program& program, double number, double& value,
                         RoundingBound& bound);

}  // namespace dervala
