#pragma once

#include <limits>

#include "continuity.h"
#include "evaluate/evaluate.h"
#include "sign_change.h"

// The analysis's questions of continuity, answered by the one continuity test that the
// plot's drawing asks too (ClassifyStep and ClassifyEnd in continuity.h), on the
// evaluators of a function and of its exact derivative.
namespace dervala::analysis {

// f steps up to a value too large for a double: a pole where the value before the step is
// below the largest double by more than this factor (e^(1/x) leaps from 0 at 0), none
// where it comes as close as doubles allow (e^x grows into it at 709.78).
inline constexpr double kLeapBelowOverflow = 0x1p-20;

// The function as the continuity test reads it: its finite value at x and, with `slope`,
// its derivative's (NaN where that has none), and the bound on the value's rounding, or
// without `bounded` an error of 0. Both evaluators must outlive the result.
PointFunction CurvePoints(const PointEvaluator& function, const PointEvaluator* slope,
                          bool bounded = true);

enum class Behaviour {
  kContinuous,
  kPole,  // the values grow without bound toward it
  kJump,  // a finite step, or a point without value where the sides differ
  kHole,  // no value at one point, where both sides meet (sin(x)/x at 0)
  kGap,   // no value over a stretch
};

struct Judgement {
  Behaviour behaviour = Behaviour::kContinuous;
  // For a pole, a jump or a hole, where it is: of the x between the valid points closest
  // to it, the one written shortest (0, -2, not -2.000000000000001), or at a pole between
  // two neighbouring x the one where |f| is larger. The value there, if it has one; for a
  // hole the limit from both sides, found numerically (OneSidedLimit).
  Sample at;
  // For a break, the valid points closest to it on either side.
  Sample below;
  Sample above;
};

// How the function behaves at x, which a narrowing found: the test between the points a
// millionth of the column from `left` to `right` either side of x (at least two units in
// the last place), where values within a thousandth of the function's change over the
// column count as equal. A root's neighbours differ from it by next to nothing; a pole's
// grow still as they near it.
Judgement JudgeAt(const PointEvaluator& function, const PointEvaluator* slope, double x,
                  Sample left, Sample right);

// Whether the function breaks anywhere between the samples `left` and `right`, both with
// values: the test over the whole stretch, which halves it down to the break.
Judgement JudgeBetween(const PointEvaluator& function, const PointEvaluator* slope, Sample left,
                       Sample right);

// The limit of the function at x from one side (`direction` -1 from the left, 1 from the
// right), found numerically: its values at x + direction * d for d falling from `reach` by
// quarters, each known to within its rounding error and its change since the d before;
// the value where that sum is least, with the sum. Near x the values of sin(x)/x are 1,
// those of (1-cos(x))/x^2 rounding noise: their limits 1 and 0.5 are read where the sum is
// smallest. NaN where the function has no values there; `converges` false where the values
// do not settle (1/(2*sqrt(x)) and ln(x) toward 0), or there are none.
struct Limit {
  double value = std::numeric_limits<double>::quiet_NaN();
  double uncertainty = std::numeric_limits<double>::infinity();
  bool converges = false;
};
Limit OneSidedLimit(const PointEvaluator& function, double x, double direction, double reach);

// Where the function's domain ends, between the sample `valid` and the x `invalid` where it
// has no value: followed there by halving, a pole when the values still grow, a root when
// they go to 0 (sqrt(x) at 0), else neither. A root is only where f has a value: at the
// end itself, or at the last x of the domain where the end lies between two neighbouring
// doubles (sqrt(x^2-2) at the double beside the square root of 2); sqrt(x)*ln(x) goes to
// 0 at 0 but has no value there.
struct DomainEnd {
  Behaviour behaviour = Behaviour::kGap;  // kPole, or kGap
  bool root = false;
  Sample end;   // the place given to the end (written shortest), and f there if it has a
                // value; for a root the x listed and f there
  Sample last;  // the last valid point found
};
DomainEnd JudgeEnd(const PointEvaluator& function, const PointEvaluator* slope, Sample valid,
                   double invalid);

}  // namespace dervala::analysis
