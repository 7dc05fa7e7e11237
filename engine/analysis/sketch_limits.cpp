#include "sketch_limits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "function_breaks.h"
#include "language/language.h"
#include "sign_change.h"
#include "sketch_parts.h"

namespace dervala::analysis {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// x = 10^(k/4) from 10 to 1e300.
constexpr int kFirstStep = 4;
constexpr int kLastStep = 1200;
// The values settle where they are known to within this share of their size.
constexpr double kSettledShare = 1e-6;
// Growth without bound: beyond this size, or past the largest double.
constexpr double kFarBeyond = 1e100;
// Beside a point: the values grow by this factor at least.
constexpr double kGrowth = 1e6;
// Steady growth allows this much noise from one value to the next.
constexpr double kSteady = 0.999;

// A value that is not finite tells nothing: a part of the text may have overflowed on the
// way (sqrt(x^2-1)/x for x beyond 1e154), whatever the whole does.
struct Value {
  double x = 0;
  double value = kNaN;
  double error = 0;
};

Value ValueAt(const PointEvaluator& function, double x) {
  const BoundedSample sample = BoundedAt(function, x);
  return {x, sample.value, sample.error};
}

bool Has(const Value& v) { return !std::isnan(v.value); }

// ±∞ where the values, from the first to the last that has one, keep a sign that rounding
// cannot have made and grow steadily to `far`, or by kGrowth.
SketchLimit Growing(const std::vector<Value>& values, double far, bool byFactor) {
  SketchLimit limit;
  int sign = 0;
  double previous = 0;
  double first = 0;
  const Value* last = nullptr;
  for (const Value& v : values) {
    if (!Has(v)) {
      continue;
    }
    const double size = std::fabs(v.value);
    const int now = !(size > v.error) ? 0 : v.value < 0 ? -1 : 1;
    if (now == 0 || (sign != 0 && now != sign) || size < kSteady * previous) {
      return limit;
    }
    if (sign == 0) {
      first = size;
    }
    sign = now;
    previous = size;
    last = &v;
  }
  if (last == nullptr ||
      !(std::fabs(last->value) >= far || (byFactor && std::fabs(last->value) >= kGrowth * first))) {
    return limit;
  }
  limit.kind = sign > 0 ? SketchLimit::Kind::kPlusInfinity : SketchLimit::Kind::kMinusInfinity;
  limit.numerically = true;
  limit.at = last->x;
  limit.atValue = last->value;
  return limit;
}

// Values that settle by shrinking changes have this many times their last change still to
// go at most, where each change is at most 4/5 of the one before.
constexpr double kChangesToGo = 4;

SketchLimit Settled(double value, double uncertainty, double at) {
  SketchLimit limit;
  limit.kind = SketchLimit::Kind::kFinite;
  limit.value =
      ShortestBetween(value - kChangesToGo * uncertainty, value + kChangesToGo * uncertainty);
  limit.text = RoundTripNumber(limit.value);
  limit.shown = limit.text;
  limit.numerically = true;
  limit.at = at;
  limit.atValue = value;
  limit.uncertainty = uncertainty;
  return limit;
}

}  // namespace

int SureSignAt(const PointEvaluator& function, double x) {
  return SureSign(BoundedAt(function, x));
}

SketchLimit LimitAtInfinity(const PointEvaluator& function, int direction) {
  std::vector<Value> values;
  values.reserve(kLastStep - kFirstStep + 1);
  for (int k = kFirstStep; k <= kLastStep; ++k) {
    values.push_back(ValueAt(function, direction * std::pow(10.0, k / 4.0)));
  }
  // Where the values are surest: least rounding error and change from the value before.
  std::size_t best = 0;
  double bestUncertainty = kUnbounded;
  double firstChange = kNaN;
  double bestChange = kNaN;
  for (std::size_t k = 1; k < values.size(); ++k) {
    const Value& now = values[k];
    const Value& before = values[k - 1];
    if (!Has(now) || !Has(before)) {
      continue;
    }
    const double change = std::fabs(now.value - before.value);
    if (std::isnan(firstChange)) {
      firstChange = change;
    }
    if (now.error + change < bestUncertainty) {
      bestUncertainty = now.error + change;
      best = k;
      bestChange = change;
    }
  }
  if (std::isfinite(bestUncertainty)) {
    const double value = values[best].value;
    const double tolerance = kSettledShare * std::max(1.0, std::fabs(value));
    bool agree =
        bestUncertainty <= tolerance && (firstChange == 0 || bestChange <= 0.5 * firstChange);
    // The values beyond keep to it, as far as their own rounding tells.
    for (std::size_t k = best + 1; agree && k < values.size(); ++k) {
      const Value& v = values[k];
      agree = !Has(v) || std::fabs(v.value - value) <= bestUncertainty + 2 * v.error + tolerance;
    }
    if (agree) {
      return Settled(value, bestUncertainty, values[best].x);
    }
  }
  // Growth without bound is judged on the far half of the values there are (e^x/x has
  // none beyond 709).
  std::vector<Value> defined;
  for (const Value& v : values) {
    if (Has(v)) {
      defined.push_back(v);
    }
  }
  const std::vector<Value> far(defined.begin() + static_cast<std::ptrdiff_t>(defined.size() / 2),
                               defined.end());
  return Growing(far, kFarBeyond, false);
}

SketchLimit LimitBeside(const PointEvaluator& function, double x, int direction, double reach) {
  const Limit settled = OneSidedLimit(function, x, direction, reach);
  if (settled.converges) {
    return Settled(settled.value, settled.uncertainty, x + direction * reach);
  }
  // Toward x by quarters, as far as the evaluators tell x apart.
  constexpr int kMostSteps = 128;
  std::vector<Value> values;
  double distance = reach;
  double previousRead = AsRead(x);
  for (int k = 0; k < kMostSteps; ++k, distance /= 4) {
    const double at = x + direction * distance;
    const double read = AsRead(at);
    if (read == AsRead(x) || read == previousRead) {
      break;
    }
    previousRead = read;
    values.push_back(ValueAt(function, at));
  }
  // The nearer half: a pole's values grow there however they began.
  const std::vector<Value> near(values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                                values.end());
  return Growing(near, kUnbounded, true);
}

}  // namespace dervala::analysis
