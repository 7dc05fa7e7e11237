#include "sign_change.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "context/context.h"
#include "differentiate/differentiate.h"
#include "language/language.h"

namespace dervala::analysis {

namespace {

// Halvings enough to narrow the widest range of doubles down to one unit in the last place.
constexpr int kMostSteps = 2200;
// Where a point has no value, the narrowing tries these points of the bracket instead.
constexpr std::array<double, 6> kDetours = {0.25, 0.75, 0.125, 0.875, 0.0625, 0.9375};

Sample At(const PointEvaluator& function, double x) {
  Sample sample{x};
  double value = 0;
  if (ValueAt(function, x, value)) {
    sample.value = value;
  }
  return sample;
}

// The value at x, or at one of the detours in the bracket where x has none.
Sample AtOrBeside(const PointEvaluator& function, double x, double low, double width) {
  Sample sample = At(function, x);
  for (std::size_t k = 0; k < kDetours.size() && !Defined(sample); ++k) {
    sample = At(function, low + width * kDetours[k]);
  }
  return sample;
}

// Where the sign is unsure over more than this many ulps, the x written shortest among the many
// as good is given; over fewer, the x found is the best guess (x^2-3 keeps its 17 digits).
constexpr double kWideUnits = 0x1p16;
// Where the bound is not known (a text that is evaluated as written), this many units in
// the last place of the value stand for it.
constexpr double kUnknownErrorUnits = 16;

// The middle of the bracket, or none when it has no x between its ends.
bool Middle(const Sample& low, const Sample& high, double& middle) {
  const double width = high.x - low.x;
  middle = low.x + width / 2;
  return width > Resolution(middle) && middle > low.x && middle < high.x;
}

}  // namespace

double ColumnX(double from, double to, std::size_t k, int columns) {
  const double width = to - from;
  if (std::isfinite(width)) {
    return from + width * static_cast<double>(k) / columns;
  }
  const double share = static_cast<double>(k) / columns;
  return from * (1 - share) + to * share;
}

double Resolution(double x) {
  const double size = std::fabs(x);
  if (size < 1e-15) {
    return 1e-32;
  }
  return std::nextafter(size, std::numeric_limits<double>::infinity()) - size;
}

double AsRead(double x) {
  if (std::fabs(x) >= 1e-15) {
    return x;
  }
  return ReadNumber(FormatFixed(x, 32)) + 0.0;
}

BoundedSample BoundedAt(const PointEvaluator& function, double x) {
  BoundedSample sample{x};
  double value = 0;
  RoundingBound bound;
  if (function.EvaluateWithError(x, value, bound) < 0 || !std::isfinite(value)) {
    return sample;
  }
  sample.value = value;
  sample.error =
      std::isnan(bound.error)
          ? kUnknownErrorUnits * std::numeric_limits<double>::epsilon() * std::fabs(value)
          : bound.error;
  sample.underflow = bound.underflow;
  return sample;
}

double ShortestBetween(double first, double second) {
  const double low = std::min(first, second);
  const double high = std::max(first, second);
  if (low <= 0 && high >= 0) {
    return 0;
  }
  const auto written = [](double x) { return RoundTripNumber(x).size(); };
  double best = first;
  if (written(second) < written(best)) {
    best = second;
  }
  // The number of the fewest digits nearest the middle lies between them if any number of
  // so many digits does.
  const double middle = low + (high - low) / 2;
  // No number of fewer digits than the stretch's width allows lies in it but one at a
  // power of ten's edge: the count starts a digit below.
  const double digitsAllowed = std::floor(std::log10(std::fabs(middle) / (high - low)));
  const int fewest =
      std::isfinite(digitsAllowed) ? static_cast<int>(std::clamp(digitsAllowed, 1.0, 17.0)) : 1;
  for (int digits = fewest; digits <= 17; ++digits) {
    char buffer[64];
    const auto [end, error] =
        ToChars(buffer, buffer + sizeof buffer, middle, std::chars_format::scientific, digits - 1);
    if (error != std::errc{}) {
      break;
    }
    double candidate = 0;
    if (FromChars(buffer, end, candidate, std::chars_format::scientific).ec != std::errc{}) {
      break;
    }
    if (candidate >= low && candidate <= high) {
      // Of equals, one between the ends (the one point without value between two
      // neighbours of a pole) before an end.
      const bool inside = candidate > low && candidate < high;
      if (written(candidate) < written(best) || (inside && written(candidate) == written(best))) {
        best = candidate;
      }
      break;
    }
  }
  return best;
}

bool ValueAt(const PointEvaluator& function, double x, double& value) {
  double result = 0;
  if (function.EvaluateAt(x, result) < 0 || !std::isfinite(result)) {
    return false;
  }
  value = result;
  return true;
}

namespace {

// The nearest x of sure signs either side of the unsure stretch around x, looked for outward in
// growing steps from the width error and slope suggest, never beyond the bracket.
void WidenToSureSigns(const PointEvaluator& function, const PointEvaluator* slope,
                      const BoundedSample& at, Refinement& refinement) {
  double derivative = 0;
  double step = Resolution(at.x);
  if (slope != nullptr && ValueAt(*slope, at.x, derivative) && derivative != 0) {
    step = std::max(step, at.error / std::fabs(derivative));
  }
  constexpr int kMostWidenings = 64;
  for (Sample* end : {&refinement.low, &refinement.high}) {
    const double direction = end->x < at.x ? -1 : 1;
    double distance = step;
    for (int k = 0; k < kMostWidenings; ++k, distance *= 4) {
      const double x = at.x + direction * distance;
      if (!(direction < 0 ? x > end->x : x < end->x)) {
        break;
      }
      const BoundedSample probe = BoundedAt(function, x);
      if (SureSign(probe) != 0) {
        if ((probe.value < 0) == (end->value < 0)) {
          *end = Sample{probe.x, probe.value};
        }
        break;
      }
    }
  }
}

}  // namespace

Refinement RefineSignChange(const PointEvaluator& function, const PointEvaluator* slope,
                            Sample left, Sample right) {
  Refinement refinement;
  refinement.low = left;
  refinement.high = right;
  const bool lowNegative = left.value < 0;
  Sample current = std::fabs(left.value) <= std::fabs(right.value) ? left : right;
  Sample previous = current.x == left.x ? right : left;
  // The last two steps' sizes: a Newton step must be at most half the one before the
  // last, or the bracket is halved instead.
  double step = right.x - left.x;
  double stepBefore = step;
  double middle = 0;
  for (int k = 0; k < kMostSteps && Middle(refinement.low, refinement.high, middle); ++k) {
    const double width = refinement.high.x - refinement.low.x;
    double derivative = 0;
    bool sloped = false;
    if (slope != nullptr) {
      sloped = ValueAt(*slope, current.x, derivative);
    } else if (current.x != previous.x) {
      derivative = (current.value - previous.value) / (current.x - previous.x);
      sloped = std::isfinite(derivative);
    }
    double next = middle;
    bool newton = false;
    if (sloped && derivative != 0) {
      const double candidate = current.x - current.value / derivative;
      newton = candidate > refinement.low.x && candidate < refinement.high.x &&
               std::fabs(2 * current.value) <= std::fabs(stepBefore * derivative);
      if (newton) {
        next = candidate;
      }
    }
    stepBefore = step;
    step = newton ? std::fabs(next - current.x) : width / 2;
    Sample sample = At(function, next);
    if (!Defined(sample)) {
      newton = false;
      sample = AtOrBeside(function, next, refinement.low.x, width);
      // A detour that lands on an end of the bracket narrows nothing: the point without
      // value lies between two x with nothing else between them (the pole of 1/(x-1)^2).
      if (!Defined(sample) || !(sample.x > refinement.low.x && sample.x < refinement.high.x)) {
        ++refinement.bisectionSteps;
        refinement.best = Sample{next};
        return refinement;
      }
    }
    ++(newton ? refinement.newtonSteps : refinement.bisectionSteps);
    if (sample.value == 0 && !BoundedAt(function, sample.x).underflow) {
      refinement.best = refinement.low = refinement.high = sample;
      break;
    }
    ((sample.value < 0) == lowNegative ? refinement.low : refinement.high) = sample;
    previous = current;
    current = sample;
    if (newton && step <= Resolution(sample.x)) {
      break;
    }
  }
  if (refinement.best.value != 0) {
    refinement.best = std::fabs(refinement.low.value) <= std::fabs(refinement.high.value)
                          ? refinement.low
                          : refinement.high;
  }
  // Within rounding of 0 the change lies anywhere between the sure signs beside: where that
  // stretch is wide, at the x written shortest in it.
  const BoundedSample best = BoundedAt(function, refinement.best.x);
  if (std::isnan(best.value) || SureSign(best) != 0) {
    return refinement;
  }
  Refinement wide = refinement;
  wide.low = left;
  wide.high = right;
  WidenToSureSigns(function, slope, best, wide);
  if (wide.high.x - wide.low.x > kWideUnits * Resolution(best.x)) {
    const double shortest = AsRead(ShortestBetween(std::nextafter(wide.low.x, wide.high.x),
                                                   std::nextafter(wide.high.x, wide.low.x)));
    if (RoundTripNumber(shortest).size() < RoundTripNumber(best.x).size()) {
      wide.best = At(function, shortest);
      return wide;
    }
  }
  return refinement;
}

}  // namespace dervala::analysis
