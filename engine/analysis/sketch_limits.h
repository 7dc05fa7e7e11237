#pragma once

#include "evaluate/evaluate.h"
#include "sketch.h"

// The sketch's limits found numerically, each from a bounded number of values, each value
// known to within its rounding bound (rounding_error.h). A limit is stated only where the
// values settle; a growth without bound only where the values keep one sign and grow
// steadily past any size a finite limit would leave them at.
namespace dervala::analysis {

// As x → ∞ (direction 1) or -∞ (-1): the values at x = ±10^(k/4), from 10 to 1e300. A
// finite limit where the values settle to within a millionth of their size (or of 1) (their
// rounding error and change from one x to the next, least where they are surest, and the
// values beyond agree with it); ±∞ where they keep one sign and grow steadily to beyond
// 1e100. A value that is not finite counts as none: a part of the text may have
// overflowed. The limit is written shortest within four times its uncertainty (0 where
// that holds 0), as far as shrinking changes may still take the values.
SketchLimit LimitAtInfinity(const PointEvaluator& function, int direction);

// Beside x from one side (direction -1: from the left): a finite limit where the values
// settle as OneSidedLimit finds, or ±∞ where they keep one sign and grow steadily as x
// nears, by a factor of a million. `reach` is the distance of
// the first value.
SketchLimit LimitBeside(const PointEvaluator& function, double x, int direction, double reach);

// The sign at x that rounding cannot have made (SureSign), 0 where f has no value.
int SureSignAt(const PointEvaluator& function, double x);

}  // namespace dervala::analysis
