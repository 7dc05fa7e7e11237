#pragma once

#include <functional>
#include <limits>

// Whether a function runs on without a break between two points where it has a value,
// told from its values and the values of its exact derivative. The plot draws no line
// across a break; a sign change of the function is a root only where it is continuous.
namespace dervala {

// A point of a function: its value and its derivative's at x (NaN when unknown). `valid` is
// false without a finite value; `error` bounds the value's rounding (rounding_error.h), NaN
// where unknown.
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

// The function rises or falls steadily between two valid points: both slopes of one sign and
// the line's slope between them (within `tolerance`). By the mean value theorem there is then
// no break and no turn, however steep the stretch (tan(x) beside its pole).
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

// Whether the function is continuous between the valid points a and b (in either order): the
// half where the line does not fit is halved until both fit, or doubles cannot halve it: a
// break, a pole when the values beside still grow. A jump needs a step larger than rounding
// explains (the points' errors, else how the values wander beside it); 0 to 0 is none. A
// stretch needing more than `budget` evaluations (sin(1/x) near 0) counts as continuous.
inline constexpr int kStepSearchBudget = 256;
Step ClassifyStep(const CurvePoint& a, const CurvePoint& b, double tolerance,
                  const PointFunction& function, int budget = kStepSearchBudget);

// Where the function stops having values between `valid` and `invalid`: the valid points
// nearest the end, and whether the values grow without bound there (a pole, as ln(x) at 0) or
// not (kGap). `visit` sees every valid point found, from `valid` toward the end.
Step ClassifyEnd(const CurvePoint& valid, double invalidX, const PointFunction& function,
                 const std::function<void(const CurvePoint&)>& visit = {});

}  // namespace dervala
