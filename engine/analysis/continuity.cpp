#include "continuity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace dervala {

namespace {

// From a pixel column down to where doubles near 1 can halve no more is about 40 halvings;
// 64 leave room for columns far narrower than the numbers they hold.
constexpr int kMostHalvings = 64;
// Where a halving lands on a point without a value (1/x halved around 0), the next try is
// off the middle: no simple fraction, so that it does not land on the same kind of point.
constexpr double kOffMiddle = 0.3819660112501051;
// A break is a pole when |f| still grows by more than a hundredth from a point kPoleLookBack
// times further out: near any pole (ln(x) at 0 too) far more, beside a jump far less.
constexpr double kPoleLookBack = 256;
constexpr double kPoleGrowth = 1.01;
// Where x is read in steps (every x within 5e-33 of 0 reads as 0) the point looked back at
// may read as the same x: the look goes further each time, never beyond where the search began.
constexpr int kMostLookBacks = 16;

// How far rounding may have moved a point's value, where that is known. An infinite bound
// (beside the pole of 1/(x-pi)^2, whose place the rounding of pi leaves open by a unit)
// tells nothing, and allows nothing.
double Rounding(const CurvePoint& point) { return std::isfinite(point.error) ? point.error : 0; }

// How much the values wander over the `count` points `step` apart beyond `point`, less what
// its slope explains: the largest change from the first of them. The point itself is left
// out, as it may be a value of its own at a step (sign(x) is 0 at 0).
double Wander(const CurvePoint& point, double step, int count, const PointFunction& function) {
  double wander = 0;
  std::optional<CurvePoint> first;
  for (int k = 1; k <= count + 1; ++k) {
    const double x = point.x + step * k;
    if (!std::isfinite(x)) {
      break;
    }
    const CurvePoint beside = function(x);
    if (!beside.valid) {
      break;
    }
    if (!first) {
      first = beside;
      continue;
    }
    const double explained =
        std::isfinite(point.slope) ? std::fabs(point.slope * (beside.x - first->x)) : 0;
    wander = std::max(wander, std::fabs(beside.value - first->value) - explained);
  }
  return wander;
}

// Whether the step between two points nothing more can be told between exceeds rounding: their
// errors where known, else how the values wander beside them ((x-1)^2 written out, near 1).
bool StepBeyondRounding(const CurvePoint& left, const CurvePoint& right,
                        const PointFunction& function) {
  const double gap = std::fabs(right.value - left.value);
  if (std::isfinite(left.error) && std::isfinite(right.error)) {
    return gap > left.error + right.error;
  }
  if (!(gap > 0)) {
    return false;
  }
  constexpr int kWanderPoints = 4;
  const double width = right.x - left.x;
  const double wander = std::max(Wander(left, -width, kWanderPoints, function),
                                 Wander(right, width, kWanderPoints, function));
  return gap > 2 * wander;
}

// Whether the step between neighbouring x is more than their slopes make over it: the
// step of abs(x-2) from 2.2e-16 at 1.9999999999999998 to 0 at 2 is its slope's.
bool StepBeyondSlopes(const CurvePoint& left, const CurvePoint& right) {
  const double gap = std::fabs(right.value - left.value);
  const double width = std::fabs(right.x - left.x);
  double allowed = 0;
  for (const CurvePoint* point : {&left, &right}) {
    if (std::isfinite(point->slope)) {
      allowed = std::max(allowed, 2 * std::fabs(point->slope) * width);
    }
  }
  return gap > allowed;
}

// The point at `fraction` of the way from `from` to `to`, if doubles hold one strictly
// between them.
bool PointBetween(const CurvePoint& from, double to, double fraction, const PointFunction& function,
                  CurvePoint& point) {
  const double x = from.x + (to - from.x) * fraction;
  if (!(x != from.x && x != to) || !std::isfinite(x)) {
    return false;
  }
  point = function(x);
  point.x = x;
  return true;
}

// Whether |f| still grows toward `toward` at `point`, the valid point closest to it; `start`
// is where the search began, on point's side.
bool StillGrowing(const CurvePoint& point, double toward, double start,
                  const PointFunction& function) {
  const double room = std::fabs(point.x - start);
  double distance = std::fabs(toward - point.x) * (kPoleLookBack - 1);
  const double direction = toward > point.x ? -1 : 1;
  for (int look = 0; look < kMostLookBacks && (look == 0 || distance <= room);
       ++look, distance *= kPoleLookBack) {
    const CurvePoint back = function(point.x + direction * distance);
    if (!back.valid) {
      return false;
    }
    if (back.value != point.value) {
      return std::fabs(point.value) > kPoleGrowth * std::fabs(back.value);
    }
  }
  return false;
}

// Whether |f| grows from both ends toward the inside, as it does around a pole (and around
// the peak of a smooth bump, whose halves soon fit).
bool GrowsInward(const CurvePoint& from, const CurvePoint& to) {
  const auto growsToward = [](const CurvePoint& point, double x) {
    return std::isfinite(point.slope) && point.slope != 0 && point.value != 0 &&
           ((point.value > 0) == (point.slope > 0)) == (x > point.x);
  };
  return growsToward(from, to.x) && growsToward(to, from.x);
}

// The half of left..right more likely holding the break: the one the line does not fit; where
// neither fits, the one |f| grows around as at a pole, else the one that changes more.
bool IntoLeft(const CurvePoint& left, const CurvePoint& middle, const CurvePoint& right,
              bool leftFits, bool rightFits) {
  if (leftFits != rightFits) {
    return rightFits;
  }
  const bool leftPole = GrowsInward(left, middle);
  if (leftPole != GrowsInward(middle, right)) {
    return leftPole;
  }
  return std::fabs(middle.value - left.value) >= std::fabs(right.value - middle.value);
}

// The search for a break, depth first: the likelier half first, the other only when that has
// none. Past the budget of evaluations (sin(1/x) near 0) the stretch counts as continuous.
class BreakSearch {
 public:
  BreakSearch(double tolerance, const PointFunction& function, int budget)
      : m_dTolerance(tolerance), m_function(function), m_nBudget(budget) {}

  // The break found lies beside one point without value, between two neighbouring x.
  bool OnePoint() const { return m_bOnePoint; }

  // A break (as a jump or a gap), or none.
  std::optional<Step> Find(const CurvePoint& left, const CurvePoint& right, int depth) {
    if (ChordFits(left, right, m_dTolerance) || SteadyBetween(left, right, m_dTolerance) ||
        m_nBudget <= 0) {
      return std::nullopt;
    }
    CurvePoint middle;
    if (depth == kMostHalvings || !PointBetween(left, right.x, 0.5, m_function, middle)) {
      if (!StepBeyondRounding(left, right, m_function)) {
        return std::nullopt;
      }
      return Step{StepKind::kJump, left, right};
    }
    --m_nBudget;
    if (!middle.valid) {
      const double gapX = middle.x;
      --m_nBudget;
      // No double between: the break lies beside that one point (1/(x-1)^2 at 1), and ClassifyStep
      // tells a jump, a pole or a one-point gap.
      if (!PointBetween(left, right.x, kOffMiddle, m_function, middle) || middle.x == gapX) {
        m_bOnePoint = true;
        return Step{StepKind::kJump, left, right, gapX};
      }
      if (!middle.valid) {
        return Step{StepKind::kGap, left, right, gapX};
      }
    }
    const bool leftFirst = IntoLeft(left, middle, right, ChordFits(left, middle, m_dTolerance),
                                    ChordFits(middle, right, m_dTolerance));
    std::optional<Step> found =
        leftFirst ? Find(left, middle, depth + 1) : Find(middle, right, depth + 1);
    if (!found) {
      found = leftFirst ? Find(middle, right, depth + 1) : Find(left, middle, depth + 1);
    }
    return found;
  }

 private:
  double m_dTolerance;
  const PointFunction& m_function;
  int m_nBudget;
  bool m_bOnePoint = false;
};

}  // namespace

double ChordDeviation(const CurvePoint& a, const CurvePoint& b) {
  const double width = b.x - a.x;
  if (!std::isfinite(a.slope) || !std::isfinite(b.slope) || width == 0) {
    return std::numeric_limits<double>::infinity();
  }
  const double line = (b.value - a.value) / width;
  const double deviation =
      std::fabs(width) / 4 * std::max(std::fabs(a.slope - line), std::fabs(b.slope - line));
  return std::isnan(deviation) ? std::numeric_limits<double>::infinity() : deviation;
}

bool ChordFits(const CurvePoint& a, const CurvePoint& b, double tolerance) {
  const double rounding = Rounding(a) + Rounding(b);
  if (!std::isfinite(a.slope) || !std::isfinite(b.slope)) {
    return std::fabs(b.value - a.value) <= tolerance + rounding;
  }
  // Values moved by their errors tilt the line by their sum over the width, which moves
  // the deviation by a quarter of it.
  return ChordDeviation(a, b) <= tolerance + rounding / 4;
}

bool SteadyBetween(const CurvePoint& a, const CurvePoint& b, double tolerance) {
  const double width = b.x - a.x;
  if (!std::isfinite(a.slope) || !std::isfinite(b.slope) || width == 0 ||
      (a.slope > 0) != (b.slope > 0) || a.slope == 0 || b.slope == 0) {
    return false;
  }
  const double line = (b.value - a.value) / width;
  const double slack = (tolerance + Rounding(a) + Rounding(b)) / std::fabs(width);
  return line >= std::min(a.slope, b.slope) - slack && line <= std::max(a.slope, b.slope) + slack;
}

Step ClassifyStep(const CurvePoint& a, const CurvePoint& b, double tolerance,
                  const PointFunction& function, int budget) {
  BreakSearch search(tolerance, function, budget);
  std::optional<Step> found = search.Find(a, b, 0);
  if (!found) {
    return Step{StepKind::kContinuous, a, b};
  }
  if (found->kind == StepKind::kJump &&
      (StillGrowing(found->left, found->right.x, a.x, function) ||
       StillGrowing(found->right, found->left.x, b.x, function))) {
    found->kind = StepKind::kPole;
  } else if (search.OnePoint() && !StepBeyondRounding(found->left, found->right, function)) {
    found->kind = StepKind::kGap;
  } else if (found->kind == StepKind::kJump && !search.OnePoint() &&
             !StepBeyondSlopes(found->left, found->right)) {
    return Step{StepKind::kContinuous, a, b};
  }
  return *found;
}

Step ClassifyEnd(const CurvePoint& valid, double invalidX, const PointFunction& function,
                 const std::function<void(const CurvePoint&)>& visit) {
  CurvePoint inside = valid;
  double outside = invalidX;
  for (int halving = 0; halving < kMostHalvings; ++halving) {
    CurvePoint middle;
    if (!PointBetween(inside, outside, 0.5, function, middle)) {
      break;
    }
    if (middle.valid) {
      inside = middle;
      if (visit) {
        visit(inside);
      }
    } else {
      outside = middle.x;
    }
  }
  const bool pole = inside.x != valid.x && StillGrowing(inside, outside, valid.x, function);
  return Step{pole ? StepKind::kPole : StepKind::kGap, inside, inside, outside};
}

}  // namespace dervala
