#include "sign_change.h"

#include <algorithm>
#include <array>
#include <cmath>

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

// The middle of the bracket, or none when it has no x between its ends.
bool Middle(const Sample& low, const Sample& high, double& middle) {
  const double width = high.x - low.x;
  middle = low.x + width / 2;
  return width > Resolution(middle) && middle > low.x && middle < high.x;
}

}  // namespace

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

bool ValueAt(const PointEvaluator& function, double x, double& value) {
  double result = 0;
  if (function.EvaluateAt(x, result) < 0 || !std::isfinite(result)) {
    return false;
  }
  value = result;
  return true;
}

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
    if (sample.value == 0) {
      refinement.best = refinement.low = refinement.high = sample;
      return refinement;
    }
    ((sample.value < 0) == lowNegative ? refinement.low : refinement.high) = sample;
    previous = current;
    current = sample;
    if (newton && step <= Resolution(sample.x)) {
      break;
    }
  }
  refinement.best = std::fabs(refinement.low.value) <= std::fabs(refinement.high.value)
                        ? refinement.low
                        : refinement.high;
  return refinement;
}

}  // namespace dervala::analysis
