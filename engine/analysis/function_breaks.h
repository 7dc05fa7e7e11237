#pragma once

#include <limits>

#include "continuity.h"
#include "evaluate/evaluate.h"
#include "sign_change.h"

// The analysis's questions of continuity, answered by the test the plot's drawing asks too
// (ClassifyStep and ClassifyEnd in continuity.h).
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
  // For a pole, jump or hole: the x written shortest between the valid points beside it (at a
  // pole between neighbouring x, the one with the larger |f|). For a hole, the value is the
  // limit from both sides (OneSidedLimit).
  Sample at;
  // For a break, the valid points closest to it on either side.
  Sample below;
  Sample above;
};

// How the function behaves at x, found by a narrowing: the test between points a millionth of
// the column either side (at least two ulps), with values within a thousandth of the column's
// change counting as equal.
Judgement JudgeAt(const PointEvaluator& function, const PointEvaluator* slope, double x,
                  Sample left, Sample right);

// Whether the function breaks anywhere between the samples `left` and `right`, both with
// values: the test over the whole stretch, which halves it down to the break.
Judgement JudgeBetween(const PointEvaluator& function, const PointEvaluator* slope, Sample left,
                       Sample right);

// The limit at x from one side (`direction` -1 left, 1 right): values at x + direction * d for
// d falling from `reach` by quarters, taking the one whose rounding error plus change is least
// (the rounding noise of (1-cos(x))/x^2 near 0 still gives 0.5). `converges` is false where the
// values do not settle (ln(x) toward 0) or there are none.
struct Limit {
  double value = std::numeric_limits<double>::quiet_NaN();
  double uncertainty = std::numeric_limits<double>::infinity();
  bool converges = false;
};
Limit OneSidedLimit(const PointEvaluator& function, double x, double direction, double reach);

// Where the domain ends between `valid` and `invalid`, followed by halving: a pole when the
// values still grow, a root when they go to 0 and f has a value at the end or at the last
// double before it (sqrt(x^2-2) beside √2); sqrt(x)*ln(x) goes to 0 but is no root.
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
