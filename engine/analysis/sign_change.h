#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

#include "evaluate/evaluate.h"

// The numerical work behind the analysis of a range: a sign change of a function between
// two sampled x narrowed down to full double precision. Whether the function is
// continuous there is function_breaks.h's question.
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

// The value of `function` at x with the bound on its rounding error (rounding_error.h);
// NaN where it has no finite value. Where the bound is not known it is taken as a few
// units in the last place of the value.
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

// Narrows the sign change between `left` and `right` (left.x < right.x, finite values of
// opposite signs that rounding cannot have made). Newton steps on `slope` (the exact
// derivative of `function`; with none, secant steps through the last two values) are
// taken while they stay inside the bracket and shrink it fast enough; otherwise the
// bracket is halved. It ends on a value of exactly 0 (not by underflow), a Newton step
// below the resolution of x, or a bracket of two neighbouring x. The first value within
// its error of 0 shows where the sign is unsure: where that stretch, between the nearest
// x of sure signs either side, is wide, the sign change is placed at the x written
// shortest in it ((x-1)^3 written out is 0 within rounding from 0.99999 to 1.00001, and
// its root is 1), else the narrowing goes on. A point without value inside the bracket is
// stepped around where other points of the bracket have values, and ends the narrowing
// where none has.
Refinement RefineSignChange(const PointEvaluator& function, const PointEvaluator* slope,
                            Sample left, Sample right);

}  // namespace dervala::analysis
