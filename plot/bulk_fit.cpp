/*
 * Works out y ranges from sampled curve values, keeping no state between calls. FitToBulk sorts
 * the finite values into those away from poles and all of them, takes the extent of the first
 * group or, if that is empty, the middle of the second, and widens the result. PeakOfValues is a
 * separate rule that carries a running peak through the values in order.
 */
#include "bulk_fit.h"

#include <algorithm>
#include <cmath>

namespace dervala {

namespace {

std::optional<ValueRange> Spread(std::span<const double> values) {
  std::optional<ValueRange> range;
  for (const double value : values) {
    if (!std::isfinite(value)) {
      continue;
    }
    // The first finite value sets both ends; starting from zero would pull 0 into a range such as
    // 3 to 5.
    if (!range) {
      range = ValueRange{value, value};
    } else {
      range->low = std::min(range->low, value);
      range->high = std::max(range->high, value);
    }
  }
  return range;
}

ValueRange WithHeadroom(ValueRange range) {
  const double spread = range.high - range.low;
  // Halving before adding keeps the sum from overflowing when both ends are huge.
  const double middle = range.low / 2 + range.high / 2;
  // Written as a negated "greater than" so that a zero spread around zero is caught too. A flat
  // curve at 5 gets 4.5 to 5.5.
  if (!(spread > std::fabs(middle) * 1e-12) || !std::isfinite(spread)) {
    const double half = middle != 0 ? std::fabs(middle) / 10 : 1;
    return ValueRange{middle - half, middle + half};
  }
  return ValueRange{range.low - spread * kHeadroom, range.high + spread * kHeadroom};
}

}  // namespace

std::optional<ValueRange> MiddleValues(std::span<const double> values) {
  std::vector<double> sorted;
  sorted.reserve(values.size());
  for (const double value : values) {
    if (std::isfinite(value)) {
      sorted.push_back(value);
    }
  }
  if (sorted.empty()) {
    return std::nullopt;
  }
  std::sort(sorted.begin(), sorted.end());
  const std::size_t last = sorted.size() - 1;
  // With 101 values, last is 100 and the ends are items 5 and 95. Up to 20 values the division
  // gives 0 and nothing is trimmed.
  return ValueRange{sorted[last / 20], sorted[last - last / 20]};
}

std::optional<ValueRange> FitToBulk(std::span<const SampledCurve> curves, double span) {
  // The absolute value keeps the margin positive for a reversed range; a span of 10 gives 0.1.
  const double margin = std::fabs(span) * kPoleMargin;
  std::vector<double> kept;
  std::vector<double> all;
  for (const SampledCurve& curve : curves) {
    for (std::size_t k = 0; k < curve.values.size() && k < curve.xs.size(); ++k) {
      const double value = curve.values[k];
      if (!std::isfinite(value)) {
        continue;
      }
      all.push_back(value);
      const double x = curve.xs[k];
      const bool besidePole = std::any_of(curve.poles.begin(), curve.poles.end(), [&](double pole) {
        return std::fabs(x - pole) < margin;
      });
      if (!besidePole) {
        kept.push_back(value);
      }
    }
  }
  std::optional<ValueRange> range = Spread(kept);
  if (!range) {
    range = MiddleValues(all);
  }
  if (!range) {
    return std::nullopt;
  }
  return WithHeadroom(*range);
}

double PeakOfValues(std::span<const double> values, double limit, double peak) {
  for (const double value : values) {
    // A value that is not a number counts as valid but never raises the peak.
    if (std::fabs(value) > limit) {
      continue;
    }
    if (std::fabs(value) > peak) {
      // Order matters: 3 then 3.9 gives a peak of 4, but 3.9 then 3 gives 5.2.
      peak = std::fabs(value) * 4 / 3;
    }
  }
  return peak;
}

}  // namespace dervala
