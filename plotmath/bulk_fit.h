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
  // A function of its own rather than the derivative of one (the first curve always is).
  bool leads = false;
};

// The share of the width beside a pole whose values are left out of the fit.
inline constexpr double kPoleMargin = 0.01;
// The room left above and below the values, as a share of their spread.
inline constexpr double kHeadroom = 0.05;

// The bulk of one curve's values, without room around them: every finite value but
// - those within kPoleMargin of `span` from a pole, which would set the scale (tan(x)
//   reaches thousands between two columns there, millions in the next zoom);
// - unresolved spikes: beyond the middle values by more than their spread, and kSpikeRatio
//   times as far as its nearer neighbour (e^(1/x) right of 0; sin(x)/x's peak is kept);
// - those within kPoleMargin of a sample without value whose neighbour is beyond the middle
//   values by kEndPoleShare times their spread (a missed pole, e^(1/x) at 0);
// - from each pole outwards, those beyond kFarFence interquartile ranges from the quartiles
//   while they fall steadily towards the rest.
// Where that leaves nothing, the middle values; none without a finite value.
std::optional<ValueRange> BulkOf(const SampledCurve& curve, double span);

// How y is fitted to several curves: to the bulk of the first one and of every other that
// leads, and to each other one's (a derivative) as well where that keeps those that lead
// within kCompanionShare of the height. A curve left out is clipped at the window's edge.
struct FittedY {
  ValueRange range;  // with kHeadroom of the spread above and below
  // Per curve, in their order: its bulk, and whether the fit holds it.
  std::vector<std::optional<ValueRange>> bulks;
  std::vector<bool> held;
};
inline constexpr double kSpikeRatio = 2;
inline constexpr double kEndPoleShare = 10;
inline constexpr double kFarFence = 3;
// The first curve keeps at least 1 / kCompanionShare of the height.
inline constexpr double kCompanionShare = 2.5;
// Where the first curve has no finite value, the later ones lead together. Then kHeadroom of
// the spread above and below; a single value v gets v ± |v|/10, or ± 1 at 0. None when no
// curve has a finite value.
std::optional<FittedY> FitCurves(std::span<const SampledCurve> curves, double span);

// The fit of every curve at once, each held: the bulk of all their values with its room.
std::optional<ValueRange> FitToBulk(std::span<const SampledCurve> curves, double span);

// Whether `bulk` lies within `range`, but for a rounding.
bool HoldsBulk(const ValueRange& range, const ValueRange& bulk);

// From the lowest twentieth of the finite values to the highest (the middle nine tenths),
// or none.
std::optional<ValueRange> MiddleValues(std::span<const double> values);

// The specified fit's y rule over values in scan order (NaN where there is none): the
// peak, raised to 4/3 of each value within `limit` that passes it.
double PeakOfValues(std::span<const double> values, double limit, double peak = 0);

}  // namespace dervala
