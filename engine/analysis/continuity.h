#pragma once

#include <functional>
#include <limits>

// Whether a function runs on without a break between two points where it has a value,
// told from its values and the values of its exact derivative. The plot draws no line
// across a break; a sign change of the function is a root only where it is continuous.
namespace dervala {

// A point of a function: its value at x, and the value of its derivative there (NaN when
// the derivative is not known). `valid` is false where the function has no finite value.
// `error` bounds how far rounding may have moved the value (rounding_error.h), NaN where
// that is not known.
struct CurvePoint {
  double x = 0;
  double value = 0;
  double slope = 0;
  bool valid = false;
  double error = std::numeric_limits<double>::quiet_NaN();
};

// Evaluates the function and its derivative at x.
using PointFunction = std::function<CurvePoint(double x)>;

// How far the cubic through both points, with their slopes, strays from the straight line
// between them: at most a quarter of the width times the larger difference between a
// slope and the line's. Infinite when a slope is unknown.
double ChordDeviation(const CurvePoint& a, const CurvePoint& b);

// The straight line between two valid points stands for the function within `tolerance`,
// and within the points' errors where they are known: by the slopes when they are known,
// else by the values alone.
bool ChordFits(const CurvePoint& a, const CurvePoint& b, double tolerance);

// The function rises or falls steadily between two valid points, as far as their slopes
// tell: both slopes of one sign, and the line's slope between them (give or take a change
// of `tolerance`). By the mean value theorem there is then no break and no turn between
// them where the slope itself changes steadily, however steep the stretch (tan(x) beside
// its pole).
bool SteadyBetween(const CurvePoint& a, const CurvePoint& b, double tolerance);

enum class StepKind {
  kContinuous,
  kJump,  // a finite step that no halving makes smaller
  kPole,  // the values grow without bound toward the break
  kGap,   // the function has no value somewhere between
};

struct Step {
  StepKind kind = StepKind::kContinuous;
  // For a break: the valid points closest to it on either side that were evaluated.
  CurvePoint left;
  CurvePoint right;
  double gapX = 0;  // for kGap: an x without a value between them
};

// Tells whether the function is continuous between the valid points a and b (a.x < b.x or
// a.x > b.x). The interval is halved, following the half where the line does not fit,
// until both halves fit (continuous) or doubles cannot halve it any more: a break, and a
// pole when the values beside it still grow as they near it. Values closer than
// `tolerance` count as equal. A jump needs a step that rounding cannot explain: larger
// than the errors of the points beside it where they are known, else than the values
// wander over the next few points on either side; a step from 0 to 0 is none. The derivative makes
// the test fast where the function is smooth and tells a steep continuous rise (whose halves fit
// sooner or later) from a jump. A jump costs one evaluation per halving, as the halves beside its
// path fit at once; a stretch that needs more than `budget` evaluations (sin(1/x) near 0) counts as
// continuous.
inline constexpr int kStepSearchBudget = 256;
Step ClassifyStep(const CurvePoint& a, const CurvePoint& b, double tolerance,
                  const PointFunction& function, int budget = kStepSearchBudget);

// Where the function stops having values between `valid` and `invalid`: the valid points
// closest to the end that halving finds, and whether the values grow without bound there
// (a pole at the end of the domain, as ln(x) at 0) or not (kGap). Calls `visit` with every
// valid point found, in the order found, from `valid` toward the end.
Step ClassifyEnd(const CurvePoint& valid, double invalidX, const PointFunction& function,
                 const std::function<void(const CurvePoint&)>& visit = {});

}  // namespace dervala
