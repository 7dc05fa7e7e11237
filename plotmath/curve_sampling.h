#pragma once

#include <vector>

#include "analysis/analysis.h"
#include "evaluate/evaluate.h"

// The modern drawing's curves: the function and its exact derivative swept at every column
// edge, more points where a straight line would not show the curve, no line across a pole
// or a jump.
namespace dervala {

// A function to plot with its derivative; `slope` is null when no derivative was formed.
// Both must outlive the object.
struct CurveFunction {
  const PointEvaluator* value = nullptr;
  const PointEvaluator* slope = nullptr;

  CurvePoint At(double x) const;
  // The value alone, the slope left unknown: for searches that read no slope.
  CurvePoint ValueAt(double x) const;
};

// The function at x of the columns 0 to width (the last one is the right edge), evaluated
// with EvaluateSweep. `slopes`, where given, are the derivative's own samples at the same
// columns (a curve of its own), taken as they are instead of evaluated again.
std::vector<CurvePoint> SampleColumns(const CurveFunction& function, double minX, double maxX,
                                      int width, const std::vector<CurvePoint>* slopes = nullptr);

// The x of the poles of the function between or at the ends of the valid samples, told
// apart from jumps and steep stretches with `tolerance` as the size of a negligible change.
std::vector<double> FindPoles(const std::vector<CurvePoint>& columns, const CurveFunction& function,
                              double tolerance);

struct PlotPoint {
  double x = 0;
  double y = 0;
};
// Points joined by straight lines.
using CurvePiece = std::vector<PlotPoint>;

// The lines that draw the function from its column samples, within `tolerance` (half a
// pixel in values) and split where it breaks or has no value: a stretch gets up to
// 2^kMostColumnHalvings points, and a domain's end is followed. Stretches wholly above `top`
// or below `bottom` (either order) are kept as they are.
inline constexpr int kMostColumnHalvings = 5;
std::vector<CurvePiece> TraceCurve(const std::vector<CurvePoint>& columns,
                                   const CurveFunction& function, double tolerance, double bottom,
                                   double top);

}  // namespace dervala
