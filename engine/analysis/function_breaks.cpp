#include "function_breaks.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "language/language.h"

namespace dervala::analysis {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Values within this share of the function's change over a column count as equal: a root's
// neighbours differ from it by a few units in the last place, while a jump or a pole keeps
// its size however close one comes.
constexpr double kContinuityShare = 1e-3;
// And within this share of the function's own size, so that a stretch over which it does
// not change still has a scale.
constexpr double kSizeShare = 1e-12;
// The end of a domain is a root where the last value there is at most this share of the value
// a column away, and |f| 255 times further out is at least kEndShrink times as large: x^(1/3)
// passes, sqrt(x)+1e-6 keeps its size and does not.
constexpr double kEndRootShare = 1e-3;
constexpr double kEndLookBack = 255;
constexpr double kEndShrink = 2;
// JudgeAt looks this share of the column either side of x (at least two ulps): close enough
// that nothing else comes between, far enough to stay above the 5e-33 steps in which the
// evaluators read x near 0.
constexpr double kBesideShare = 1e-6;
// A limit is found where the values' changes have shrunk below this share of their first.
constexpr double kSettled = 0.5;
// A pole found on values taken as exact stands where the values this many times its
// neighbours' distance further out are sure.
constexpr double kSureFurther = 256;
// Where f has no value that far beside x, JudgeAt looks this many times closer, and again.
constexpr double kBesideCloser = 1024;
// A point without value whose valid neighbours lie within this many units in the last
// place of each other is one point, not a stretch of the domain.
constexpr double kPointGap = 8;

// The function's value at x is a number too large for a double (e^(1/x) just right of 0):
// its values have grown past every bound a double holds.
bool Overflows(const PointEvaluator& function, double x) {
  double value = 0;
  return function.EvaluateAt(x, value) >= 0 && std::isinf(value);
}

// One side of a short stretch without values is a pole where the test says so, or where
// the function overflows just beyond it: e^(1/x) stops at 0.0014, past the largest double,
// with its pole at 0. At the end of a domain overflow alone is no pole (e^x at 709.78).
bool PoleBeside(const Step& end, const PointEvaluator& function) {
  return end.kind == StepKind::kPole || Overflows(function, end.gapX);
}

Sample SampleOf(const CurvePoint& point) {
  return Sample{point.x, point.valid ? point.value : kNaN};
}

double Tolerance(std::initializer_list<Sample> samples) {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  double size = 0;
  for (const Sample& sample : samples) {
    if (Defined(sample)) {
      low = std::min(low, sample.value);
      high = std::max(high, sample.value);
      size = std::max(size, std::fabs(sample.value));
    }
  }
  return low > high ? 0 : kContinuityShare * (high - low) + kSizeShare * size;
}

// Of the x from one neighbour of a break to the other, the one written shortest as the
// evaluators read it: -2 for the pole of 1/(x^2-4) between -2.0000000000000004 and
// -1.9999999999999998; `first` wins a tie.
double Place(double first, double second) { return AsRead(ShortestBetween(first, second)); }

// Whether doubles hold an x strictly between the two.
bool RoomBetween(double a, double b) { return std::nextafter(a, b) != b; }

Judgement Break(Behaviour behaviour, const CurvePoint& below, const CurvePoint& above,
                const PointFunction& points) {
  Judgement judgement;
  judgement.behaviour = behaviour;
  const bool aboveFirst = behaviour == Behaviour::kPole && above.valid &&
                          (!below.valid || std::fabs(above.value) > std::fabs(below.value));
  const double x = aboveFirst ? Place(above.x, below.x) : Place(below.x, above.x);
  judgement.at = SampleOf(points(x));
  judgement.at.x = x;
  judgement.below = SampleOf(below);
  judgement.above = SampleOf(above);
  return judgement;
}

// A point without value at x whose sides meet: a hole with their limit within `reach`; a jump
// where the two limits differ beyond their errors.
Judgement Hole(double x, const CurvePoint& below, const CurvePoint& above, double reach,
               const PointFunction& points, const PointEvaluator& function) {
  const Limit left = OneSidedLimit(function, x, -1, reach);
  const Limit right = OneSidedLimit(function, x, 1, reach);
  if (!left.converges || !right.converges) {
    Judgement judgement;
    judgement.behaviour = Behaviour::kGap;
    judgement.at = Sample{x};
    judgement.below = SampleOf(below);
    judgement.above = SampleOf(above);
    return judgement;
  }
  const double low = std::max(left.value - left.uncertainty, right.value - right.uncertainty);
  const double high = std::min(left.value + left.uncertainty, right.value + right.uncertainty);
  if (!(low <= high)) {
    // The sides are the limits, which differ, whatever the nearest values happen to be.
    Judgement jump = Break(Behaviour::kJump, below, above, points);
    jump.below.value =
        ShortestBetween(left.value - left.uncertainty, left.value + left.uncertainty);
    jump.above.value =
        ShortestBetween(right.value - right.uncertainty, right.value + right.uncertainty);
    return jump;
  }
  Judgement judgement;
  judgement.behaviour = Behaviour::kHole;
  judgement.at = Sample{AsRead(x), ShortestBetween(low, high)};
  judgement.below = SampleOf(below);
  judgement.above = SampleOf(above);
  return judgement;
}

// A stretch without values between a and b, each side followed to its end: a pole on either
// side is a pole; ends meeting at one point are a hole (or a jump where the limits differ); a
// longer stretch belongs to the domain.
Judgement Gap(const CurvePoint& a, const CurvePoint& b, double gapX, double reach,
              const PointFunction& points, const PointEvaluator& function) {
  const Step left = ClassifyEnd(a, gapX, points);
  const Step right = ClassifyEnd(b, gapX, points);
  if (PoleBeside(left, function) || PoleBeside(right, function)) {
    return Break(Behaviour::kPole, left.left, right.left, points);
  }
  const double apart = std::fabs(right.left.x - left.left.x);
  if (apart <= kPointGap * Resolution(std::max(std::fabs(left.left.x), std::fabs(right.left.x)))) {
    double x = Place(left.left.x, right.left.x);
    if (points(x).valid) {
      x = AsRead(gapX);
    }
    return Hole(x, left.left, right.left, reach, points, function);
  }
  Judgement judgement;
  judgement.behaviour = Behaviour::kGap;
  judgement.at = Sample{gapX};
  judgement.below = SampleOf(left.left);
  judgement.above = SampleOf(right.left);
  return judgement;
}

Judgement Judge(const CurvePoint& a, const CurvePoint& b, double tolerance, double reach,
                const PointFunction& points, const PointEvaluator& function) {
  if (!a.valid || !b.valid) {
    Judgement judgement;
    judgement.behaviour = Behaviour::kGap;
    if (a.valid != b.valid) {
      const CurvePoint& valid = a.valid ? a : b;
      const CurvePoint& invalid = a.valid ? b : a;
      const Step end = ClassifyEnd(valid, invalid.x, points);
      // A pole where the values grow toward the end, or leap from it into values too
      // large for a double (e^(1/x) at 0, from 0 to overflow).
      const bool leaps =
          Overflows(function, invalid.x) &&
          std::fabs(end.left.value) < kLeapBelowOverflow * std::numeric_limits<double>::max();
      if (PoleBeside(end, function) || leaps) {
        return Break(Behaviour::kPole, a.valid ? end.left : invalid, a.valid ? invalid : end.left,
                     points);
      }
    }
    return judgement;
  }
  const Step step = ClassifyStep(a, b, tolerance, points);
  switch (step.kind) {
    case StepKind::kContinuous:
      return Judgement{};
    case StepKind::kPole:
      return Break(Behaviour::kPole, step.left, step.right, points);
    case StepKind::kJump:
      return Break(Behaviour::kJump, step.left, step.right, points);
    case StepKind::kGap:
      return Gap(step.left, step.right, step.gapX, reach, points, function);
  }
  return Judgement{};
}

}  // namespace

PointFunction CurvePoints(const PointEvaluator& function, const PointEvaluator* slope,
                          bool bounded) {
  return [&function, slope, bounded](double x) {
    CurvePoint point{x, kNaN, kNaN, false};
    if (bounded) {
      const BoundedSample sample = BoundedAt(function, x);
      if (!std::isnan(sample.value)) {
        point.value = sample.value;
        point.error = sample.error;
        point.valid = true;
      }
    } else {
      point.valid = ValueAt(function, x, point.value);
      point.error = 0;
    }
    double value = 0;
    if (slope != nullptr && ValueAt(*slope, x, value)) {
      point.slope = value;
    }
    return point;
  };
}

Limit OneSidedLimit(const PointEvaluator& function, double x, double direction, double reach) {
  // From a column's width down to where x is read as itself: some 110 quarterings.
  constexpr int kMostSteps = 128;
  Limit best;
  double previous = kNaN;
  double previousRead = AsRead(x);
  double firstChange = kNaN;
  double bestChange = kNaN;
  double distance = reach;
  for (int k = 0; k < kMostSteps; ++k, distance /= 4) {
    const double at = x + direction * distance;
    // Below 1e-15 the evaluators read x in steps of 1e-32: where the step is not read, the
    // values have ended.
    const double read = AsRead(at);
    if (read == AsRead(x) || read == previousRead) {
      break;
    }
    previousRead = read;
    const BoundedSample sample = BoundedAt(function, at);
    if (!std::isnan(previous) && !std::isnan(sample.value)) {
      const double change = std::fabs(sample.value - previous);
      if (std::isnan(firstChange)) {
        firstChange = change;
      }
      const double uncertainty = sample.error + change;
      if (uncertainty < best.uncertainty) {
        best = Limit{sample.value, uncertainty};
        bestChange = change;
      }
    }
    previous = sample.value;
  }
  // The values settle toward a limit, their changes shrinking by a quarter or a half each time;
  // toward none they keep their size or grow (ln(x) toward 0).
  best.converges =
      std::isfinite(best.uncertainty) && (firstChange == 0 || bestChange <= kSettled * firstChange);
  return best;
}

namespace {

// The test on values taken as exact is cheap and finds every break the test with errors finds,
// plus breaks of rounding noise ((x-1)^2 written out, near 1): only what it finds is tested
// again with errors. A pole found stands where values a little further out are sure of their
// size: rounding may move a pole (1/(x-pi)^2), never make one.
template <class Judging>
Judgement ConfirmingBreaks(const PointEvaluator& function, const PointEvaluator* slope,
                           Judging judge) {
  Judgement judgement = judge(CurvePoints(function, slope, false));
  if (judgement.behaviour == Behaviour::kContinuous) {
    return judgement;
  }
  if (judgement.behaviour == Behaviour::kPole) {
    const double apart =
        std::max(std::fabs(judgement.above.x - judgement.below.x), Resolution(judgement.at.x));
    const double low = std::min(judgement.below.x, judgement.above.x);
    const double high = std::max(judgement.below.x, judgement.above.x);
    for (const double x : {low - kSureFurther * apart, high + kSureFurther * apart}) {
      if (SureSign(BoundedAt(function, x)) != 0) {
        return judgement;
      }
    }
  }
  return judge(CurvePoints(function, slope, true));
}

Judgement JudgeAtWith(const PointFunction& points, const PointEvaluator& function, double x,
                      Sample left, Sample right) {
  const double least = 2 * Resolution(x);
  double beside = std::max(least, kBesideShare * std::fabs(right.x - left.x));
  const CurvePoint at = points(x);
  CurvePoint below = points(x - beside);
  CurvePoint above = points(x + beside);
  // Where f has values at x but not so far beside it (x^2 at 0 in a column of 1e305, past
  // whose millionth x^2 overflows), nearer.
  while (at.valid && (!below.valid || !above.valid) && beside > least) {
    beside = std::max(least, beside / kBesideCloser);
    below = points(x - beside);
    above = points(x + beside);
  }
  // The smaller of the function's size beside x (a sample beside a pole makes the column's change
  // huge) and the column's change (a step may be all of it, as in 1000+sign(x)/2).
  double size = 0;
  for (const CurvePoint& point : {below, above}) {
    size = std::max(size, point.valid ? std::fabs(point.value) : 0.0);
  }
  const double change = Tolerance({left, right}) / kContinuityShare;
  const double tolerance = kContinuityShare * std::min(size, change) + kSizeShare * size;
  const double column = std::fabs(right.x - left.x);
  Judgement judgement = Judge(below, above, tolerance, column, points, function);
  if (judgement.behaviour == Behaviour::kContinuous) {
    // Continuous around x but without value at x itself: a hole there.
    if (!at.valid) {
      return Hole(x, below, above, column, points, function);
    }
    judgement.at = SampleOf(at);
  }
  return judgement;
}

}  // namespace

Judgement JudgeAt(const PointEvaluator& function, const PointEvaluator* slope, double x,
                  Sample left, Sample right) {
  return ConfirmingBreaks(function, slope, [&](const PointFunction& points) {
    return JudgeAtWith(points, function, x, left, right);
  });
}

Judgement JudgeBetween(const PointEvaluator& function, const PointEvaluator* slope, Sample left,
                       Sample right) {
  return ConfirmingBreaks(function, slope, [&](const PointFunction& points) {
    const CurvePoint a = points(left.x);
    const CurvePoint b = points(right.x);
    return Judge(a, b, Tolerance({SampleOf(a), SampleOf(b)}), std::fabs(right.x - left.x), points,
                 function);
  });
}

DomainEnd JudgeEnd(const PointEvaluator& function, const PointEvaluator* slope, Sample valid,
                   double invalid) {
  const PointFunction points = CurvePoints(function, slope);
  const CurvePoint start = points(valid.x);
  DomainEnd end;
  if (!start.valid) {
    return end;
  }
  const Step step = ClassifyEnd(start, invalid, points);
  end.last = SampleOf(step.left);
  end.end.x = Place(step.left.x, step.gapX);
  end.end.value = SampleOf(points(end.end.x)).value;
  if (step.kind == StepKind::kPole) {
    end.behaviour = Behaviour::kPole;
  } else if (std::fabs(step.left.value) <= kEndRootShare * std::fabs(start.value)) {
    const CurvePoint back = points(step.left.x + (step.left.x - step.gapX) * kEndLookBack);
    end.root = back.valid && std::fabs(back.value) >= kEndShrink * std::fabs(step.left.value);
    if (end.root && !Defined(end.end)) {
      // The end lies between neighbouring doubles, at the last one of the domain; where doubles
      // between read as the end itself, f has no value there and the end is no root.
      end.root = !RoomBetween(step.left.x, step.gapX);
      end.end = end.last;
    }
  }
  return end;
}

}  // namespace dervala::analysis
