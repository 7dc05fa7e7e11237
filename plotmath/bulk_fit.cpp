#include "bulk_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dervala {

namespace {

ValueRange WithHeadroom(ValueRange range) {
  const double spread = range.high - range.low;
  const double middle = range.low / 2 + range.high / 2;
  if (!(spread > std::fabs(middle) * 1e-12) || !std::isfinite(spread)) {
    const double half = middle != 0 ? std::fabs(middle) / 10 : 1;
    return ValueRange{middle - half, middle + half};
  }
  return ValueRange{range.low - spread * kHeadroom, range.high + spread * kHeadroom};
}

// The value that would stand at `index` were `values` sorted; they are reordered. A repaint
// after a move asks this of every curve's columns, where a whole sort would cost more than
// the drawing.
double OrderStatistic(std::vector<double>& values, std::size_t index) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index),
                   values.end());
  return values[index];
}

// Beyond a pole's margin values may still climb far (e^(1/x) passes e^10 a fifth of the way
// from 0 to 1): from each pole outwards, values beyond Tukey's far fences (three
// interquartile ranges past the quartiles) are left out until one is within or they turn.
void LeaveOutPoleReach(std::vector<double>& kept, std::span<const double> xs,
                       std::span<const double> poles) {
  std::vector<double> finite;
  for (const double value : kept) {
    if (!std::isnan(value)) {
      finite.push_back(value);
    }
  }
  if (poles.empty() || finite.size() < 4) {
    return;
  }
  const double lower = OrderStatistic(finite, (finite.size() - 1) / 4);
  const double upper = OrderStatistic(finite, (finite.size() - 1) * 3 / 4);
  const double reach = kFarFence * (upper - lower);
  if (!(reach > 0)) {
    return;
  }
  const auto far = [&](double value) { return value > upper + reach || value < lower - reach; };
  // Each pole's column once: two found beside each other are one.
  std::vector<std::size_t> columns;
  for (const double pole : poles) {
    std::size_t nearest = 0;
    for (std::size_t k = 1; k < xs.size(); ++k) {
      if (std::fabs(xs[k] - pole) < std::fabs(xs[nearest] - pole)) {
        nearest = k;
      }
    }
    if (std::find(columns.begin(), columns.end(), nearest) == columns.end()) {
      columns.push_back(nearest);
    }
  }
  for (const std::size_t nearest : columns) {
    // A pole's reach falls steadily towards the rest: a turn (sin(1/x), which the search
    // may take for a pole) ends it as a value within the fences does.
    const double middle = lower / 2 + upper / 2;
    for (const int direction : {-1, 1}) {
      double previous = std::numeric_limits<double>::infinity();
      for (std::size_t k = nearest; k < kept.size(); k += direction) {
        if (!std::isnan(kept[k])) {
          const double distance = std::fabs(kept[k] - middle);
          if (!far(kept[k]) || distance > previous) {
            break;
          }
          previous = distance;
        }
        kept[k] = std::nan("");
      }
    }
  }
}

}  // namespace

std::optional<ValueRange> MiddleValues(std::span<const double> values) {
  std::vector<double> finite;
  finite.reserve(values.size());
  for (const double value : values) {
    if (std::isfinite(value)) {
      finite.push_back(value);
    }
  }
  if (finite.empty()) {
    return std::nullopt;
  }
  const std::size_t last = finite.size() - 1;
  return ValueRange{OrderStatistic(finite, last / 20), OrderStatistic(finite, last - last / 20)};
}

std::optional<ValueRange> BulkOf(const SampledCurve& curve, double span) {
  const double margin = std::fabs(span) * kPoleMargin;
  const std::size_t count = std::min(curve.values.size(), curve.xs.size());
  // NaN where a value is missing or beside a pole, so that it is no one's neighbour.
  std::vector<double> kept(count, std::nan(""));
  const auto leaveOutBeside = [&](std::span<const double> poles) {
    for (std::size_t k = 0; k < count; ++k) {
      const double x = curve.xs[k];
      if (std::any_of(poles.begin(), poles.end(),
                      [&](double pole) { return std::fabs(x - pole) < margin; })) {
        kept[k] = std::nan("");
      }
    }
  };
  for (std::size_t k = 0; k < count; ++k) {
    if (std::isfinite(curve.values[k])) {
      kept[k] = curve.values[k];
    }
  }
  leaveOutBeside(curve.poles);
  std::optional<ValueRange> middle = MiddleValues(kept);
  if (!middle) {
    return MiddleValues(curve.values);
  }
  // How far beyond the middle values a value stands, 0 within them.
  const auto beyond = [&middle](double value, bool above) {
    return std::max(0.0, above ? value - middle->high : middle->low - value);
  };
  // A value far beyond the middle next to one without value, within the middle, or far
  // beyond on the other side stands beside a missed pole (e^(1/x) at 0); one whose neighbour
  // climbs as well (e^x at the window's edge) does not.
  std::vector<double> poles;
  const double spread = middle->high - middle->low;
  const double far = kEndPoleShare * spread;
  for (std::size_t k = 0; k < count; ++k) {
    const double value = kept[k];
    const bool above = value > middle->high;
    if (std::isnan(value) || !(beyond(value, above) > far)) {
      continue;
    }
    for (const std::size_t next : {k - 1, k + 1}) {
      if (next >= count) {
        continue;
      }
      const double neighbour = curve.values[next];
      if (std::isnan(neighbour)) {
        poles.push_back(curve.xs[next]);
      } else if (std::isfinite(neighbour) &&
                 (beyond(neighbour, above) <= spread || beyond(neighbour, !above) > far)) {
        poles.push_back(curve.xs[k] / 2 + curve.xs[next] / 2);
      }
    }
  }
  leaveOutBeside(poles);
  poles.insert(poles.end(), curve.poles.begin(), curve.poles.end());
  LeaveOutPoleReach(kept, std::span(curve.xs).first(count), poles);
  middle = MiddleValues(kept);
  if (!middle) {
    return MiddleValues(curve.values);
  }
  const double keptSpread = middle->high - middle->low;
  std::optional<ValueRange> bulk;
  for (std::size_t k = 0; k < count; ++k) {
    const double value = kept[k];
    if (std::isnan(value)) {
      continue;
    }
    const bool above = value > middle->high;
    const double distance = beyond(value, above);
    if (distance > keptSpread) {
      double nearer = std::numeric_limits<double>::infinity();
      for (const std::size_t next : {k - 1, k + 1}) {
        if (next < count && !std::isnan(kept[next])) {
          nearer = std::min(nearer, beyond(kept[next], above));
        }
      }
      if (!(distance <= kSpikeRatio * nearer)) {
        continue;
      }
    }
    bulk = bulk ? ValueRange{std::min(bulk->low, value), std::max(bulk->high, value)}
                : ValueRange{value, value};
  }
  return bulk ? bulk : middle;
}

std::optional<FittedY> FitCurves(std::span<const SampledCurve> curves, double span) {
  FittedY fitted;
  for (const SampledCurve& curve : curves) {
    fitted.bulks.push_back(BulkOf(curve, span));
  }
  fitted.held.assign(curves.size(), false);
  std::optional<ValueRange> range;
  const auto join = [&range](const ValueRange& bulk) {
    return range ? ValueRange{std::min(range->low, bulk.low), std::max(range->high, bulk.high)}
                 : bulk;
  };
  const auto leads = [&curves](std::size_t k) { return k == 0 || curves[k].leads; };
  for (std::size_t k = 0; k < curves.size(); ++k) {
    if (leads(k) && fitted.bulks[k]) {
      range = join(*fitted.bulks[k]);
      fitted.held[k] = true;
    }
  }
  const bool led = range.has_value();
  const double leading = led ? range->high - range->low : 0;
  for (std::size_t k = 0; k < curves.size(); ++k) {
    if (leads(k) && led) {
      continue;
    }
    if (!fitted.bulks[k]) {
      continue;
    }
    const ValueRange joined = join(*fitted.bulks[k]);
    // A constant first curve has no shape to flatten.
    if (!led || !(leading > 0) || joined.high - joined.low <= kCompanionShare * leading) {
      range = joined;
      fitted.held[k] = true;
    }
  }
  if (!range) {
    return std::nullopt;
  }
  fitted.range = WithHeadroom(*range);
  return fitted;
}

std::optional<ValueRange> FitToBulk(std::span<const SampledCurve> curves, double span) {
  std::optional<ValueRange> range;
  for (const SampledCurve& curve : curves) {
    if (const std::optional<ValueRange> bulk = BulkOf(curve, span)) {
      range = range ? ValueRange{std::min(range->low, bulk->low), std::max(range->high, bulk->high)}
                    : *bulk;
    }
  }
  if (!range) {
    return std::nullopt;
  }
  return WithHeadroom(*range);
}

bool HoldsBulk(const ValueRange& range, const ValueRange& bulk) {
  const double slack = 1e-9 * std::fabs(range.high - range.low);
  return bulk.low >= range.low - slack && bulk.high <= range.high + slack;
}

double PeakOfValues(std::span<const double> values, double limit, double peak) {
  for (const double value : values) {
    // A value that is not a number counts as valid but never raises the peak.
    if (std::fabs(value) > limit) {
      continue;
    }
    if (std::fabs(value) > peak) {
      peak = std::fabs(value) * 4 / 3;
    }
  }
  return peak;
}

}  // namespace dervala
