#pragma once

#include <span>
#include <vector>

#include "bulk_fit.h"
#include "curve_sampling.h"

// What the modern fit reads of the curves' column samples (bulk_fit.h): their values, and
// the poles among and just beyond them.
namespace dervala {

// x and the value (NaN where there is none) at each column.
SampledCurve SampledOf(const std::vector<CurvePoint>& columns);

// The size of a negligible change for the pole search: half a pixel's share of the middle
// values of `values` (every curve's, NaN where there is none) in a fit `height` rows high.
double PoleTolerance(std::span<const double> values, int height);

// The poles of `function` among its `columns` across minX to maxX, and as far beyond each
// edge as the fit leaves out the values beside a pole: one just beyond an edge sets the
// values beside it as one inside does.
std::vector<double> PolesForFit(const CurveFunction& function,
                                const std::vector<CurvePoint>& columns, double minX, double maxX,
                                double tolerance);

}  // namespace dervala
