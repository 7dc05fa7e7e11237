#include <algorithm>
#include <cmath>

#include "sign_change.h"
#include "sketch_parts.h"

namespace dervala::analysis {

namespace {

// Toward the ends of a bounded interval, as shares of its width.
constexpr double kShares[] = {1e-6, 1e-3, 0.01, 0.1, 0.3, 0.7, 0.9, 0.99, 0.999, 1 - 1e-6};
// Beside the finite end of an unbounded one, in units of its size, then far out.
constexpr double kSteps[] = {1e-6, 1e-3, 0.1, 0.5, 1, 2, 5, 10};
// Far out: x = ±10^k up to 1e300.
constexpr int kFarthestPower = 300;

// The points at which the sign over the interval is looked at, inside it.
std::vector<double> PointsOver(double low, double high) {
  std::vector<double> points;
  const auto add = [&](double x) {
    if (x > low && x < high) {
      points.push_back(x);
    }
  };
  if (std::isfinite(low) && std::isfinite(high)) {
    for (const double share : kShares) {
      add(low + (high - low) * share);
    }
    return points;
  }
  // Each unbounded side, from the finite end (or 0) outward.
  for (const double direction : {-1.0, 1.0}) {
    const double far = direction > 0 ? high : low;
    const double near = direction > 0 ? low : high;
    if (!std::isinf(far)) {
      continue;
    }
    const double from = std::isinf(near) ? 0 : near;
    const double size = std::max(1.0, std::fabs(from));
    for (const double step : kSteps) {
      add(from + direction * size * step);
    }
    for (int k = 1; k <= kFarthestPower; ++k) {
      add(direction * std::pow(10.0, k));
    }
  }
  return points;
}

}  // namespace

SignInterval SignOver(const PointEvaluator& evaluator, const SketchInterval& span) {
  SignInterval interval;
  interval.span = span;
  const double low = span.low.value;
  const double high = span.high.value;
  interval.sample = SampleBetween(low, high);
  interval.numerically = std::isinf(low) || std::isinf(high);
  const BoundedSample middle = BoundedAt(evaluator, interval.sample);
  int sign = SureSign(middle);
  bool mixed = false;
  double shown = Defined({middle.x, middle.value}) && sign != 0 ? interval.sample : std::nan("");
  for (const double x : PointsOver(low, high)) {
    const int here = SureSign(BoundedAt(evaluator, x));
    if (here == 0) {
      continue;
    }
    if (sign == 0) {
      sign = here;
    }
    mixed = mixed || here != sign;
    if (std::isnan(shown) && here == sign) {
      shown = x;
    }
  }
  if (mixed || (sign == 0 && !Defined({middle.x, middle.value}))) {
    interval.sign = kSignNotDecided;
    interval.value = middle.value;
    return interval;
  }
  interval.sign = sign;
  if (!std::isnan(shown)) {
    interval.sample = shown;
  }
  interval.value = BoundedAt(evaluator, interval.sample).value;
  return interval;
}

SignTable BuildSignTable(int order, const std::string& derivative, const PointEvaluator& evaluator,
                         const std::vector<SketchInterval>& pieces, std::vector<double> splits) {
  SignTable table;
  table.order = order;
  table.derivative = derivative;
  std::sort(splits.begin(), splits.end());
  splits.erase(std::unique(splits.begin(), splits.end()), splits.end());
  for (const SketchInterval& piece : pieces) {
    std::vector<SketchBound> ends{piece.low};
    for (const double x : splits) {
      if (x > piece.low.value && x < piece.high.value) {
        ends.push_back(BoundAt(x, false));
      }
    }
    ends.push_back(piece.high);
    for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
      SketchInterval span{ends[k], ends[k + 1]};
      if (!(span.low.value < span.high.value)) {
        continue;
      }
      // An end is in the interval only where the derivative has a value there.
      for (SketchBound* end : {&span.low, &span.high}) {
        end->included = end->included && std::isfinite(end->value) &&
                        Defined({end->value, BoundedAt(evaluator, end->value).value});
      }
      table.intervals.push_back(SignOver(evaluator, span));
    }
  }
  table.decided =
      !table.intervals.empty() &&
      std::none_of(table.intervals.begin(), table.intervals.end(),
                   [](const SignInterval& interval) { return interval.sign == kSignNotDecided; });
  return table;
}

}  // namespace dervala::analysis
