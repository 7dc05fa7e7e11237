#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

#include "evaluate/evaluate.h"

// A sign change between two sampled x narrowed to full double precision; whether the function
// is continuous there is function_breaks.h's question.
namespace dervala::analysis {

// More columns than any screen has; beyond it a range is sampled no finer.
inline constexpr int kMostColumns = 1'000'000;

// The x of column edge k of `columns` from `from` to `to`, as the plot places them; where
// the width overflows (from -1e308 to 1e308), from the ends' shares instead.
double ColumnX(double from, double to, std::size_t k, int columns);

// One x and the function's value there; NaN where the function has none.
struct Sample {
  double x = 0;
  double value = std::numeric_limits<double>::quiet_NaN();
};

inline bool Defined(const Sample& sample) { return !std::isnan(sample.value); }

// The smallest step in x that the evaluators tell apart: one unit in the last place, or
// 1e-32 below 1e-15, where x is written with 32 decimals.
double Resolution(double x);

// The x that the evaluators read for x: x itself, or below 1e-15 the number its 32
// decimals give (-3e-34 reads as 0).
double AsRead(double x);

// True with the value of `function` at x when it has a finite one there.
bool ValueAt(const PointEvaluator& function, double x, double& value);

// The value of `function` at x with its rounding bound (rounding_error.h), NaN without a
// finite value; an unknown bound is taken as a few ulps of the value.
struct BoundedSample {
  double x = 0;
  double value = std::numeric_limits<double>::quiet_NaN();
  double error = 0;
  bool underflow = false;  // 0 or below the normal doubles by underflow: no zero
};
BoundedSample BoundedAt(const PointEvaluator& function, double x);

// The sign that rounding cannot have made: 1 or -1, or 0 where the value lies within its
// error of 0 (or is 0).
inline int SureSign(const BoundedSample& sample) {
  if (!(std::fabs(sample.value) > sample.error)) {
    return 0;
  }
  return sample.value < 0 ? -1 : 1;
}

// Of the x from `first` to `second` (either order, both included), the one written
// shortest: 0 where they enclose it, 2 rather than 1.9999999999999996; of equals, one
// between them, else `first`.
double ShortestBetween(double first, double second);

// What the narrowing of one sign change ended with.
struct Refinement {
  Sample best;          // where the sign change is placed
  Sample low;           // the last bracket: the sign changes between these two
  Sample high;          //   (both equal `best` when a value was exactly 0)
  int newtonSteps = 0;  // Newton steps, or secant steps when no slope was given
  int bisectionSteps = 0;
};

// Narrows the sign change between `left` and `right` (left.x < right.x, sure opposite signs).
// Newton steps on `slope` (secant steps without it) are taken while they stay inside and shrink
// the bracket fast enough, else it is halved; it ends on an exact 0, a step below x's
// resolution, or neighbouring x. Where the sign is unsure over a wide stretch, the change is
// placed at the x written shortest in it ((x-1)^3 written out has its root at 1). Points
// without value are stepped around while others in the bracket have values.
Refinement RefineSignChange(const PointEvaluator& function, const PointEvaluator* slope,
                            Sample left, Sample right);

}  // namespace dervala::analysis
