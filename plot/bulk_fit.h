#pragma once

#include <optional>
#include <span>
#include <vector>

// How the modern drawing fits y, and how the zooms beside the specified ones fit it in the
// specified drawing. Pure functions over sampled values.
namespace dervala {

struct ValueRange {
  double low = 0;
  double high = 0;
};

// One curve sampled across the window: x and value at each column (NaN where it has no
// value), and the x of the poles found between the columns.
struct SampledCurve {
  std::vector<double> xs;
  std::vector<double> values;
  std::vector<double> poles;
};

// The share of the width beside a pole whose values are left out of the fit.
inline constexpr double kPoleMargin = 0.01;
// The room left above and below the values, as a share of their spread.
inline constexpr double kHeadroom = 0.05;

// The bulk of the values: every finite value of every curve except those within
// kPoleMargin of the width `span` from one of that curve's poles, which would otherwise set
// the scale (tan(x) at its poles reaches thousands between two columns and millions in the
// next zoom). Where that leaves nothing, the middle nine tenths of the values. Then
// kHeadroom of the spread above and below; a single value v gets v ± |v|/10, or ± 1 at 0.
// None when no curve has a finite value.
std::optional<ValueRange> FitToBulk(std::span<const SampledCurve> curves, double span);

// From the lowest twentieth of the finite values to the highest (the middle nine tenths),
// or none.
std::optional<ValueRange> MiddleValues(std::span<const double> values);

// The specified fit's y rule over values in scan order (NaN where there is none): the
// peak, raised to 4/3 of each value within `limit` that passes it.
double PeakOfValues(std::span<const double> values, double limit, double peak = 0);

}  // namespace dervala
