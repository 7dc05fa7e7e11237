#pragma once

#include "evaluate/evaluate.h"
#include "sketch.h"

// The sketch's limits found numerically, each from a bounded number of values, each value
// known to within its rounding bound (rounding_error.h). A limit is stated only where the
// values settle; a growth without bound only where the values keep one sign and grow
// steadily past any size a finite limit would leave them at.
namespace dervala::analysis {

// As x → ∞ (direction 1) or -∞ (-1), from the values at x = ±10^(k/4), 10 to 1e300: finite
// where they settle within a millionth of their size (or of 1), ±∞ where they keep one sign
// and grow steadily past 1e100. A value that is not finite counts as none (a part may have
// overflowed). The limit is written shortest within four times its uncertainty.
SketchLimit LimitAtInfinity(const PointEvaluator& function, int direction);

// Beside x from one side (direction -1: from the left): a finite limit where the values
// settle as OneSidedLimit finds, or ±∞ where they keep one sign and grow steadily as x
// nears, by a factor of a million. `reach` is the distance of the first value.
SketchLimit LimitBeside(const PointEvaluator& function, double x, int direction, double reach);

// The sign at x that rounding cannot have made (SureSign), 0 where f has no value.
int SureSignAt(const PointEvaluator& function, double x);

}  // namespace dervala::analysis
