#pragma once

// An independent finder of the points of a function over a range, for checking the
// analysis (engine/analysis.h) against: dense sampling of f, f′ and f″ and plain bisection
// of every sign change, with none of the analysis's code. It judges a value by whether it
// keeps still when x moves by a few units in the last place (a true value does, rounding
// noise does not), a break by the values on either side of it, and a listed point by
// evaluating the function around it.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"

namespace dervala::point_finder {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// f, f′ and f″ of a text, each formed from the one before as the user would form them.
struct Texts {
  std::array<std::string, 3> orders;
};

inline std::optional<Texts> FormTexts(const std::string& function) {
  Texts texts;
  texts.orders[0] = function;
  for (std::size_t order = 1; order < 3; ++order) {
    const CalculatedDerivative formed = CalculateAndDifferentiate(texts.orders[order - 1]);
    if (formed.failure < 0) {
      return std::nullopt;
    }
    texts.orders[order] = formed.derivative;
  }
  return texts;
}

class Function {
 public:
  explicit Function(const Texts& texts)
      : m_orders{PointEvaluator(texts.orders[0], 32), PointEvaluator(texts.orders[1], 32),
                 PointEvaluator(texts.orders[2], 32)} {}

  // The value of the order at x: NaN where it has none, an infinity where it overflows.
  double At(int order, double x) const {
    double value = 0;
    if (m_orders[static_cast<std::size_t>(order)].EvaluateAt(x, value) < 0) {
      return kNaN;
    }
    return value;
  }
  double Finite(int order, double x) const {
    const double value = At(order, x);
    return std::isfinite(value) ? value : kNaN;
  }

  // A value that keeps still to within a tenth of itself when x moves by up to four units
  // in the last place either way, and by a ten-billionth of |x| (or of 1): no rounding
  // noise, which changes with every x, and its sign is its own.
  bool Steady(int order, double x) const {
    const double value = Finite(order, x);
    if (std::isnan(value) || value == 0) {
      return false;
    }
    const auto still = [&](double moved) {
      const double there = Finite(order, moved);
      return !std::isnan(there) && std::fabs(there - value) <= 0.1 * std::fabs(value);
    };
    double down = x;
    double up = x;
    for (int k = 0; k < 4; ++k) {
      down = std::nextafter(down, -INFINITY);
      up = std::nextafter(up, INFINITY);
      if (!still(down) || !still(up)) {
        return false;
      }
    }
    const double step = 1e-10 * std::max(std::fabs(x), 1.0);
    return still(x - step) && still(x + step);
  }

  // A steady value of a size that the orders below it, over `width`, do not dwarf: f″ of
  // x+1 written as (x^2-1)/(x-1) is rounding noise of some 1e-16, steady or not, where f′/w
  // is 100.
  bool Significant(int order, double x, double width) const {
    if (!Steady(order, x)) {
      return false;
    }
    double reference = 0;
    for (int below = 0; below < order; ++below) {
      const double value = Finite(below, x);
      if (!std::isnan(value)) {
        reference = std::max(reference, std::fabs(value) / std::pow(width, order - below));
      }
    }
    return std::fabs(Finite(order, x)) > 1e-9 * reference;
  }

  // The values of the order at every x, as EvaluateAt gives them.
  std::vector<double> Sweep(int order, const std::vector<double>& xs) const {
    std::vector<double> values(xs.size());
    std::vector<int> codes(xs.size());
    m_orders[static_cast<std::size_t>(order)].EvaluateSweep(xs, values, codes);
    for (double& value : values) {
      value = std::isfinite(value) ? value : kNaN;
    }
    return values;
  }

 private:
  std::array<PointEvaluator, 3> m_orders;
};

// A point the finder found: its kind, its place, and how far either side of it the sign
// change could lie (where the values are noise, as at the root of the written-out
// (x-1)^3).
struct Found {
  PointKind kind;
  double x;
  double spread;
  bool touch = false;  // a root where f reaches 0 without changing sign
};

// A sign change: the x either side of it where the values were last steady, and the sign
// on the left.
struct Bracket {
  double low;
  double high;
  bool lowNegative;
};

// Where the order is exactly 0 at x: the x either side where its values are steady again,
// looked for outward in doubling steps within [low, high]. An isolated zero (sin(x) at 0)
// has steady values at the next x; the written-out x-sin(x) is 0 from -1e-8 to 1e-8.
inline Bracket ZeroStretch(const Function& f, int order, double x, double width, Bracket bracket) {
  const double unit = std::max(std::nextafter(std::fabs(x), INFINITY) - std::fabs(x), 1e-32);
  for (const bool left : {true, false}) {
    for (double d = unit; d < bracket.high - bracket.low; d *= 2) {
      const double at = left ? x - d : x + d;
      if (left ? at <= bracket.low : at >= bracket.high) {
        break;
      }
      if (f.Significant(order, at, width)) {
        (left ? bracket.low : bracket.high) = at;
        break;
      }
    }
  }
  return bracket;
}

// The sign changes of the order between the samples, each between the steady samples
// nearest either side of a change of the raw signs, bisected down to neighbouring x or to
// where the values stop being steady.
inline std::vector<Bracket> SignChanges(const Function& f, int order, const std::vector<double>& xs,
                                        double width) {
  const std::vector<double> values = f.Sweep(order, xs);
  std::vector<signed char> steady(xs.size(), -1);
  const auto isSteady = [&](std::size_t k) {
    if (steady[k] < 0) {
      steady[k] = f.Significant(order, xs[k], width) ? 1 : 0;
    }
    return steady[k] == 1;
  };
  std::vector<Bracket> brackets;
  std::size_t resume = 0;
  for (std::size_t k = 1; k < xs.size(); ++k) {
    const double a = values[k - 1];
    const double b = values[k];
    if (k < resume || std::isnan(a) || std::isnan(b) || a == 0 || b == 0 || (a < 0) == (b < 0)) {
      continue;
    }
    std::size_t left = k - 1;
    while (left > 0 && !std::isnan(values[left - 1]) && !isSteady(left)) {
      --left;
    }
    std::size_t right = k;
    while (right + 1 < xs.size() && !std::isnan(values[right + 1]) && !isSteady(right)) {
      ++right;
    }
    resume = right;
    if (!isSteady(left) || !isSteady(right) || (values[left] < 0) == (values[right] < 0)) {
      continue;
    }
    Bracket bracket{xs[left], xs[right], values[left] < 0};
    for (int step = 0; step < 2200; ++step) {
      const double middle = bracket.low + (bracket.high - bracket.low) / 2;
      if (!(middle > bracket.low && middle < bracket.high)) {
        break;
      }
      const double there = f.Finite(order, middle);
      if (std::isnan(there)) {
        bracket.low = bracket.high = middle;
        break;
      }
      if (there == 0) {
        bracket = ZeroStretch(f, order, middle, width, bracket);
        break;
      }
      if (!f.Significant(order, middle, width)) {
        break;  // within the noise: the change lies anywhere from low to high
      }
      ((there < 0) == bracket.lowNegative ? bracket.low : bracket.high) = middle;
    }
    brackets.push_back(bracket);
  }
  return brackets;
}

// What f does between two x either side of a found sign change.
enum class Behaviour { kContinuous, kPole, kJump, kNoValue };

inline double Size(const Function& f, double x) {
  const double value = f.At(0, x);
  return std::isnan(value) ? kNaN : std::fabs(value);
}

// f grows without bound toward x from one side at least: |f| rises from a column's width
// away through each thousandth further in, and ends more than twice as large (ln(x) at
// 0), or passes the largest double (e^(1/x) right of 0).
inline bool GrowsToward(const Function& f, double x, double width) {
  for (const double side : {-1.0, 1.0}) {
    double previous = kNaN;
    double first = kNaN;
    bool growing = true;
    for (double d = width; d >= width * 1e-9; d /= 1000) {
      const double size = Size(f, x + side * d);
      if (std::isinf(size) && !std::isnan(previous)) {
        previous = size;  // past the largest double: beyond any bound
        break;
      }
      if (std::isnan(size) || (!std::isnan(previous) && !(size > previous))) {
        growing = false;
        break;
      }
      if (std::isnan(first)) {
        first = size;
      }
      previous = size;
    }
    if (growing && (previous > 2 * first || std::isinf(previous))) {
      return true;
    }
  }
  return false;
}

inline Behaviour BehaviourAt(const Function& f, double low, double high, double width) {
  const double x = low / 2 + high / 2;
  if (GrowsToward(f, x, width)) {
    return Behaviour::kPole;
  }
  // The change across the bracket against the changes across as much just beside it: a
  // jump's is far larger, a slope's alike.
  const double near = std::max(high - low, 1e-9 * std::max(1.0, std::fabs(x)));
  const double before = f.Finite(0, low - near);
  const double after = f.Finite(0, high + near);
  const double further = f.Finite(0, low - 3 * near);
  const double beyond = f.Finite(0, high + 3 * near);
  if (std::isnan(before) || std::isnan(after) || std::isnan(further) || std::isnan(beyond)) {
    return Behaviour::kNoValue;
  }
  const double scale =
      std::max(std::fabs(f.Finite(0, x - width)), std::fabs(f.Finite(0, x + width)));
  const double across = std::fabs(after - before);
  const double beside = std::max(std::fabs(before - further), std::fabs(beyond - after));
  return across > 100 * beside + 1e-9 * scale ? Behaviour::kJump : Behaviour::kContinuous;
}

// The points of f in [from, to], from `count` samples: roots, extrema and inflection
// points where f is continuous, poles and jumps where it is not; extrema and inflection
// points within `width` of a break are left out, as the analysis leaves them out.
inline std::vector<Found> FindPoints(const Function& f, double from, double to, int count,
                                     double width) {
  std::vector<double> xs(static_cast<std::size_t>(count) + 1);
  for (std::size_t k = 0; k < xs.size(); ++k) {
    xs[k] = from + (to - from) * static_cast<double>(k) / count;
  }
  std::vector<Found> found;
  std::vector<double> breaks;
  for (int order = 0; order < 3; ++order) {
    for (const Bracket& bracket : SignChanges(f, order, xs, width)) {
      const double low = bracket.low;
      const double high = bracket.high;
      const double x = low / 2 + high / 2;
      const Behaviour behaviour = BehaviourAt(f, low, high, width);
      if (behaviour == Behaviour::kPole || behaviour == Behaviour::kJump) {
        found.push_back(
            {behaviour == Behaviour::kPole ? PointKind::kPole : PointKind::kJump, x, high - low});
        breaks.push_back(x);
        continue;
      }
      if (behaviour != Behaviour::kContinuous) {
        continue;
      }
      if (order == 0) {
        found.push_back({PointKind::kRoot, x, high - low});
      } else if (order == 1) {
        found.push_back(
            {bracket.lowNegative ? PointKind::kMinimum : PointKind::kMaximum, x, high - low});
        // Touching zero: f is 0 there to within rounding of its size a column away.
        const double value = f.Finite(0, x);
        const double around =
            std::max(std::fabs(f.Finite(0, x - width)), std::fabs(f.Finite(0, x + width)));
        if (!std::isnan(value) && std::fabs(value) <= 1e-12 * around) {
          found.push_back({PointKind::kRoot, x, high - low, true});
        }
      } else {
        found.push_back({PointKind::kInflection, x, high - low});
      }
    }
  }
  std::erase_if(found, [&](const Found& point) {
    return (point.kind != PointKind::kRoot && point.kind != PointKind::kPole &&
            point.kind != PointKind::kJump) &&
           std::any_of(breaks.begin(), breaks.end(),
                       [&](double x) { return std::fabs(point.x - x) < width; });
  });
  return found;
}

// Where two functions meet: the roots of their difference, written as the text
// "(f)-(g)" and differentiated as a user would differentiate it, each with whether the
// difference touches 0 there without changing sign.
inline std::optional<std::vector<Found>> FindMeetings(const std::string& f, const std::string& g,
                                                      double from, double to, int count,
                                                      double width) {
  const std::optional<Texts> texts = FormTexts("(" + f + ")-(" + g + ")");
  if (!texts) {
    return std::nullopt;
  }
  std::vector<Found> roots = FindPoints(Function(*texts), from, to, count, width);
  std::erase_if(roots, [](const Found& found) { return found.kind != PointKind::kRoot; });
  return roots;
}

// Whether a listed point is what it says, within 1e-9 of its x (relative, or absolute
// near 0): the reason when it is not. `spacing` is its distance to the nearest other
// point listed; f is compared with its value up to a quarter of the way there, or of a
// column, or only within 1e-9 where the list is not `complete` and may leave points out.
inline std::optional<std::string> Refute(const Function& f, const MarkedPoint& point, double width,
                                         double spacing, bool complete) {
  const double x = point.x;
  // Where points lie closer than 1e-9 (x*sin(1/x) near 0), within a quarter of the way to
  // the next; in a list that leaves points out, as near as points may lie unlisted.
  const double near =
      std::min((complete ? 1e-9 : 1e-12) * std::max(1.0, std::fabs(x)), spacing / 4);
  const double h = complete ? std::max(std::min(width / 64, spacing / 4), near) : near;
  const double value = f.Finite(0, x);
  const double around =
      std::max(std::fabs(f.Finite(0, x - width)), std::fabs(f.Finite(0, x + width)));
  const auto changesSign = [&](int order) {
    const double before = f.Finite(order, x - near);
    const double after = f.Finite(order, x + near);
    if (std::isnan(before) || std::isnan(after)) {
      return true;  // a jump of that order, or no value beside: judged by f
    }
    if (!f.Significant(order, x - near, width) || !f.Significant(order, x + near, width)) {
      return true;  // rounding noise: nothing to tell
    }
    return (before < 0) != (after < 0) || before == 0 || after == 0;
  };
  switch (point.kind) {
    case PointKind::kRoot: {
      if (std::isnan(value)) {
        return "f has no value at the root";
      }
      if (std::fabs(value) <= 1e-6 * around || value == 0) {
        return std::nullopt;
      }
      if (f.Significant(0, x - near, width) && f.Significant(0, x + near, width) &&
          changesSign(0)) {
        return std::nullopt;
      }
      return "f does not reach 0 there";
    }
    case PointKind::kMinimum:
    case PointKind::kMaximum: {
      if (std::isnan(value)) {
        return "f has no value at the extremum";
      }
      const double sign = point.kind == PointKind::kMinimum ? 1 : -1;
      const double tolerance = 1e-12 * std::max(std::fabs(value), around);
      for (const double side : {-h, h}) {
        const double beside = f.Finite(0, x + side);
        if (!std::isnan(beside) && sign * (beside - value) < -tolerance) {
          return "f is beyond the extremum beside it";
        }
      }
      if (!changesSign(1)) {
        return "f′ does not change sign within 1e-9";
      }
      return std::nullopt;
    }
    case PointKind::kInflection:
      if (std::isnan(value)) {
        return "f has no value at the inflection point";
      }
      if (!changesSign(2)) {
        return "f″ does not change sign within 1e-9";
      }
      return std::nullopt;
    case PointKind::kPole:
      return GrowsToward(f, x, width) ? std::nullopt
                                      : std::optional<std::string>("|f| does not grow there");
    case PointKind::kJump: {
      const double before = f.Finite(0, x - near);
      const double after = f.Finite(0, x + near);
      if (std::isnan(before) || std::isnan(after)) {
        return "f has no value beside the jump";
      }
      if (!(std::fabs(after - before) > 1e-6 * std::max({around, std::fabs(before), 1e-300}))) {
        return "f does not jump there";
      }
      return std::nullopt;
    }
    case PointKind::kHole: {
      if (!std::isnan(value)) {
        return "f has a value at the hole";
      }
      for (const double side : {-h, h}) {
        const double beside = f.Finite(0, x + side);
        if (std::isnan(beside) ||
            std::fabs(beside - point.value) > 1e-3 * (std::fabs(point.value) + around)) {
          return "f does not go to the hole's value beside it";
        }
      }
      return std::nullopt;
    }
  }
  return "unknown kind";
}

}  // namespace dervala::point_finder
