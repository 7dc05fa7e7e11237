#pragma once

#include "continuity.h"
#include "evaluate/evaluate.h"
#include "sign_change.h"

// The analysis's questions of continuity, answered by the one continuity test that the
// plot's drawing asks too (ClassifyStep and ClassifyEnd in continuity.h), on the
// evaluators of a function and of its exact derivative.
namespace dervala::analysis {

// The function as the continuity test reads it: its finite value at x and, with `slope`,
// its derivative's (NaN where that has none). Both must outlive the result.
PointFunction CurvePoints(const PointEvaluator& function, const PointEvaluator* slope);

enum class Behaviour {
  kContinuous,
  kPole,  // the values grow without bound toward it
  kJump,  // a finite step, or a point without value where the sides differ
  kGap,   // no value over a stretch, or at one point where both sides meet (sin(x)/x at 0)
};

struct Judgement {
  Behaviour behaviour = Behaviour::kContinuous;
  // For a pole or a jump, where it is: of the x between the valid points closest to it,
  // the one written shortest (0, 1, not 0.9999999999999999), or at a pole between two
  // neighbouring x the one where |f| is larger. The value there, if it has one.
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

// Where the function's domain ends, between the sample `valid` and the x `invalid` where it
// has no value: followed there by halving, a pole when the values still grow, a root when
// they go to 0 (sqrt(x) at 0), else neither.
struct DomainEnd {
  Behaviour behaviour = Behaviour::kGap;  // kPole, or kGap
  bool root = false;
  Sample end;   // the place given to the end (written shortest), and f there if it has a value
  Sample last;  // the last valid point found
};
DomainEnd JudgeEnd(const PointEvaluator& function, const PointEvaluator* slope, Sample valid,
                   double invalid);

}  // namespace dervala::analysis
