/*
 * Turns column samples into a fit's input: arrays of x and value, a tolerance scaled to the
 * values, and the poles in and around the range.
 */
#include "fit_samples.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace dervala {

SampledCurve SampledOf(const std::vector<CurvePoint>& columns) {
  SampledCurve curve;
  curve.xs.reserve(columns.size());
  curve.values.reserve(columns.size());
  for (const CurvePoint& point : columns) {
    curve.xs.push_back(point.x);
    curve.values.push_back(point.valid ? point.value : std::nan(""));
  }
  return curve;
}

double PoleTolerance(std::span<const double> values, int height) {
  const std::optional<ValueRange> middle = MiddleValues(values);
  const double spread = middle ? middle->high - middle->low : 0;
  // Values without spread use their own magnitude, kept above zero by 1e-300, and no values at all
  // use 1. A spread of 10 over 500 rows gives 10 / 500 / 2 = 0.01.
  const double scale = spread > 0 ? spread : middle ? std::max(std::fabs(middle->low), 1e-300) : 1;
  return scale / std::max(height, 1) / 2;
}

std::vector<double> PolesForFit(const CurveFunction& function,
                                const std::vector<CurvePoint>& columns, double minX, double maxX,
                                double tolerance) {
  const double beyond = (maxX - minX) * kPoleMargin;
  std::vector<CurvePoint> reach;
  reach.reserve(columns.size() + 2);
  // FindPoles compares neighbouring samples only, so the extra ones go first and last to keep x
  // rising.
  reach.push_back(function.At(minX - beyond));
  reach.insert(reach.end(), columns.begin(), columns.end());
  reach.push_back(function.At(maxX + beyond));
  return FindPoles(reach, function, tolerance);
}

}  // namespace dervala
