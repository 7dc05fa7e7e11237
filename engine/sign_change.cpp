#include "sign_change.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "calculate.h"
#include "expression_text.h"

namespace dervala::analysis {

namespace {

// Halvings enough to narrow the widest range of doubles down to one unit in the last place.
constexpr int kMostSteps = 2200;
// Where a point has no value, the narrowing tries these points of the bracket instead.
constexpr std::array<double, 6> kDetours = {0.25, 0.75, 0.125, 0.875, 0.0625, 0.9375};
// A function is continuous at x when its values just beside x differ from its value at x
// by at most this share of its change over the column: a root's neighbours are a few
// units in the last place away, while a jump or a pole keeps its size however close.
constexpr double kContinuityShare = 1e-3;
// A break is a pole when |f| just beside it is this many times its size at the column's
// ends; a jump keeps about the size of the values around it. Four takes the slow growth
// of a logarithm (log(x^2) near 0) as a pole.
constexpr double kPoleGrowth = 4;

bool Defined(const Sample& sample) { return !std::isnan(sample.value); }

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
  refinement.largest = std::max(std::fabs(left.value), std::fabs(right.value));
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
      if (!Defined(sample)) {
        ++refinement.bisectionSteps;
        refinement.noValue = true;
        refinement.best = Sample{next};
        return refinement;
      }
    }
    ++(newton ? refinement.newtonSteps : refinement.bisectionSteps);
    refinement.largest = std::max(refinement.largest, std::fabs(sample.value));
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

Refinement NarrowStep(const PointEvaluator& function, Sample left, Sample right) {
  Refinement refinement;
  refinement.low = left;
  refinement.high = right;
  refinement.largest = std::max(std::fabs(left.value), std::fabs(right.value));
  double middle = 0;
  for (int k = 0; k < kMostSteps && Middle(refinement.low, refinement.high, middle); ++k) {
    const Sample sample =
        AtOrBeside(function, middle, refinement.low.x, refinement.high.x - refinement.low.x);
    ++refinement.bisectionSteps;
    if (!Defined(sample)) {
      refinement.noValue = true;
      refinement.best = Sample{middle};
      return refinement;
    }
    refinement.largest = std::max(refinement.largest, std::fabs(sample.value));
    if (std::fabs(sample.value - refinement.low.value) >=
        std::fabs(refinement.high.value - sample.value)) {
      refinement.high = sample;
    } else {
      refinement.low = sample;
    }
  }
  refinement.best = At(function, refinement.low.x + (refinement.high.x - refinement.low.x) / 2);
  return refinement;
}

Judgement Judge(const PointEvaluator& function, double x, Sample left, Sample right,
                double largest) {
  Judgement judgement;
  const double beside = 2 * Resolution(x);
  judgement.at = At(function, x);
  judgement.below = At(function, x - beside);
  judgement.above = At(function, x + beside);
  double change = 0;
  const auto widen = [&](const Sample& a, const Sample& b) {
    if (Defined(a) && Defined(b)) {
      change = std::max(change, std::fabs(a.value - b.value));
    }
  };
  widen(left, right);
  widen(left, judgement.below);
  widen(right, judgement.above);
  widen(left, judgement.at);
  widen(right, judgement.at);
  const double tolerance = kContinuityShare * change;
  const bool besideDefined = Defined(judgement.below) && Defined(judgement.above);
  if (Defined(judgement.at) && besideDefined &&
      std::fabs(judgement.below.value - judgement.at.value) <= tolerance &&
      std::fabs(judgement.above.value - judgement.at.value) <= tolerance) {
    judgement.behaviour = Behaviour::kContinuous;
    return judgement;
  }
  // A side without a value just beside x: the nearest value on that side, so that the
  // side where |f| grows without bound (e^(1/x) right of 0) is seen.
  for (const auto& [side, end] :
       {std::pair{&judgement.below, left}, std::pair{&judgement.above, right}}) {
    const double direction = end.x < x ? -1 : 1;
    for (double distance = 2 * beside; !Defined(*side) && distance < std::fabs(end.x - x);
         distance *= 2) {
      *side = At(function, x + direction * distance);
    }
  }
  double ends = 0;
  for (const Sample& end : {left, right}) {
    if (Defined(end)) {
      ends = std::max(ends, std::fabs(end.value));
    }
  }
  double near = largest;
  for (const Sample& sample : {judgement.below, judgement.at, judgement.above}) {
    if (Defined(sample)) {
      near = std::max(near, std::fabs(sample.value));
    }
  }
  if (near > 0 && near >= kPoleGrowth * ends) {
    judgement.behaviour = Behaviour::kPole;
  } else if (!Defined(judgement.at) && besideDefined &&
             std::fabs(judgement.above.value - judgement.below.value) <= tolerance) {
    judgement.behaviour = Behaviour::kHole;
  } else {
    judgement.behaviour = Behaviour::kJump;
  }
  return judgement;
}

bool ContinuousTowards(const PointEvaluator& function, double x, double value, Sample beside) {
  const double direction = beside.x < x ? -1 : 1;
  const Sample next = At(function, x + direction * 2 * Resolution(x));
  return Defined(next) && Defined(beside) &&
         std::fabs(next.value - value) <= kContinuityShare * std::fabs(beside.value - value);
}

}  // namespace dervala::analysis
