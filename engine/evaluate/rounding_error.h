#pragma once

#include "point_evaluator.h"

// How exactly a prepared program's value is known: the program run once more, carrying
// beside each value a bound on how far rounding may have moved it from the exact value of
// the same steps. The analysis of a range judges a sign, a zero and a jump against it.
namespace dervala {

// The value that the program gives at `number` (the same bits as PointEvaluator's run) and
// the bound in `bound`:
// - a sum, difference, product or quotient adds its own rounding, worked out exactly, to
//   what its operands carry (a difference of two values with errors may lose all digits);
// - a power, a remainder and a function take the largest change of their value across
//   their operands' errors, and a unit in the last place of their own;
// - a result that underflowed (e^-1000 is 0) is known only to be below the smallest
//   double: it gets that much error, and so is no zero.
// `bound.underflow` says that the value is 0, or below the normal doubles, by underflow.
// Integers and x are exact; every other constant is one rounding off. The bound is twice
// the first-order sum, for what the first order leaves out; it is infinite where an
// operand's error reaches a point without value (a square root of a value within its
// error of 0 may be of a negative number).
int RunWithRoundingError(const PointEvaluator::Program& program, double number, double& value,
                         RoundingBound& bound);

}  // namespace dervala
