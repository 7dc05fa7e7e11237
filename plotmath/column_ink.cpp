#include "column_ink.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dervala {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The evaluations (of a point or of an interval) that one column may spend before the
// parts it has not told are left to TraceCurve.
constexpr int kColumnWork = 160;
// A part is halved this often at most: a 2^-24 share of a column is a break or a turn
// that no pixel shows apart.
constexpr int kMostHalvings = 24;
// Parts with no value at either end and nothing that bounds them are searched this far,
// for a stretch of values inside (sqrt(1e-6-x^2) in a wide column).
constexpr int kBlindHalvings = 3;
// The outer bounds may stray this much of a pixel beyond the values certainly taken: the
// span is drawn a pixel wider at either end, and so holds every value.
constexpr double kTightness = 0.9;

struct Part {
  CurvePoint a;
  CurvePoint b;
  int halvings = 0;
};

void AddPoint(std::vector<ValueSpan>& spans, double value) {
  if (std::isfinite(value)) {
    spans.push_back(ValueSpan{value, value});
  }
}

// [low, high], within the window's reach, lies within the spans drawn a pixel wider.
bool Covered(std::vector<ValueSpan> spans, double low, double high, const InkScale& scale) {
  low = std::max(low, scale.low - 2 * scale.pixel);
  high = std::min(high, scale.high + 2 * scale.pixel);
  if (!(low <= high)) {
    return true;
  }
  std::sort(spans.begin(), spans.end(),
            [](const ValueSpan& p, const ValueSpan& q) { return p.low < q.low; });
  double reached = low;
  for (const ValueSpan& span : spans) {
    if (span.low - scale.pixel > reached) {
      break;
    }
    reached = std::max(reached, span.high + scale.pixel);
    if (reached >= high) {
      return true;
    }
  }
  return false;
}

// The bounds of the part, narrowed by the derivative's: between two values, a function
// whose slope is at most M in size stays within (f(a) + f(b) +- M * (b - a)) / 2.
void Bounds(const InkFunction& function, const Part& part, const Enclosure& values, double& low,
            double& high) {
  low = values.low;
  high = values.high;
  if (function.slopes == nullptr) {
    return;
  }
  const Enclosure slopes = function.slopes->EvaluateOver(part.a.x, part.b.x);
  if (!slopes.known || !slopes.continuous) {
    return;
  }
  const double most = std::max(std::fabs(slopes.low), std::fabs(slopes.high));
  const double rise = most * (part.b.x - part.a.x);
  const double sum = part.a.value + part.b.value;
  // The rounding of these few operations, and of the values themselves.
  const double slack = (std::fabs(part.a.value) + std::fabs(part.b.value) + rise) * 0x1p-48;
  if (std::isfinite(rise)) {
    high = std::min(high, (sum + rise) / 2 + slack);
    low = std::max(low, (sum - rise) / 2 - slack);
  }
}

}  // namespace

std::vector<ValueSpan> QuickInk(const CurvePoint& a, const CurvePoint& b) {
  std::vector<ValueSpan> spans;
  if (a.valid && b.valid) {
    spans.push_back(ValueSpan{std::min(a.value, b.value), std::max(a.value, b.value)});
  } else if (a.valid) {
    AddPoint(spans, a.value);
  } else if (b.valid) {
    AddPoint(spans, b.value);
  }
  return spans;
}

std::vector<ValueSpan> InkColumn(const InkFunction& function, const CurvePoint& a,
                                 const CurvePoint& b, const InkScale& scale) {
  std::vector<ValueSpan> spans;
  std::vector<Part> pending{Part{a, b, 0}};
  std::vector<Part> untold;
  const double reachLow = scale.low - 2 * scale.pixel;
  const double reachHigh = scale.high + 2 * scale.pixel;
  int work = kColumnWork;
  while (!pending.empty()) {
    const Part part = pending.back();
    pending.pop_back();
    const double from = part.a.x;
    const double to = part.b.x;
    if (from < 0 && to > 0) {
      // Each sign of x has its program: the halves meet at zero.
      pending.push_back(Part{function.points.At(0.0), part.b, part.halvings + 1});
      pending.push_back(Part{part.a, function.points.At(-0.0), part.halvings + 1});
      work -= 2;
      continue;
    }
    Enclosure values;
    if (function.values != nullptr) {
      values = function.values->EvaluateOver(from, to);
      --work;
    }
    if (values.known && values.none) {
      continue;
    }
    double low = values.known ? values.low : -kInfinity;
    double high = values.known ? values.high : kInfinity;
    if (high < reachLow || low > reachHigh) {
      continue;  // out of sight
    }
    if (values.known && values.continuous && part.a.valid && part.b.valid) {
      double innerLow = std::min(part.a.value, part.b.value);
      double innerHigh = std::max(part.a.value, part.b.value);
      if (values.HasInner()) {
        innerLow = std::min(innerLow, values.innerLow);
        innerHigh = std::max(innerHigh, values.innerHigh);
      }
      const double tightness = kTightness * scale.pixel;
      const auto tight = [&] {
        const double shownLow = std::max(innerLow, reachLow);
        const double shownHigh = std::min(innerHigh, reachHigh);
        return shownLow <= shownHigh && std::min(high, reachHigh) - shownHigh <= tightness &&
               shownLow - std::max(low, reachLow) <= tightness;
      };
      if (!tight()) {
        Bounds(function, part, values, low, high);
        work -= function.slopes != nullptr ? 1 : 0;
      }
      if (tight()) {
        spans.push_back(ValueSpan{innerLow, innerHigh});
        continue;
      }
    }
    if (Covered(spans, low, high, scale)) {
      continue;  // whatever the part does, it inks nothing new
    }
    const bool bounded = std::isfinite(low) && std::isfinite(high);
    if (!part.a.valid && !part.b.valid && !bounded && part.halvings >= kBlindHalvings) {
      continue;  // as the trace, nothing between two points without a value
    }
    if (part.halvings >= kMostHalvings || work <= 0) {
      untold.push_back(part);
      continue;
    }
    const CurvePoint middle = function.points.At(from + (to - from) / 2);
    --work;
    pending.push_back(Part{middle, part.b, part.halvings + 1});
    pending.push_back(Part{part.a, middle, part.halvings + 1});
  }
  for (const Part& part : untold) {
    const std::vector<CurvePiece> pieces =
        TraceCurve({part.a, part.b}, function.points, scale.pixel / 2, scale.low, scale.high);
    for (const CurvePiece& piece : pieces) {
      ValueSpan span{kInfinity, -kInfinity};
      for (const PlotPoint& point : piece) {
        span.low = std::min(span.low, point.y);
        span.high = std::max(span.high, point.y);
      }
      if (span.low <= span.high) {
        spans.push_back(span);
      }
    }
  }
  return spans;
}

std::vector<std::vector<ValueSpan>> InkOfPieces(const std::vector<CurvePiece>& pieces,
                                                const std::vector<double>& edges) {
  const std::size_t columns = edges.size() > 1 ? edges.size() - 1 : 0;
  std::vector<std::vector<ValueSpan>> ink(columns);
  if (columns == 0) {
    return ink;
  }
  const bool rising = edges.back() > edges.front();
  // The column whose stretch holds x, or the nearest one.
  const auto columnOf = [&](double x) {
    const auto found = rising ? std::upper_bound(edges.begin(), edges.end(), x)
                              : std::upper_bound(edges.begin(), edges.end(), x, std::greater<>());
    const auto index =
        static_cast<std::size_t>(std::max<std::ptrdiff_t>(found - edges.begin() - 1, 0));
    return std::min(index, columns - 1);
  };
  std::vector<ValueSpan> hull(columns, ValueSpan{kInfinity, -kInfinity});
  std::vector<std::size_t> touched;
  const auto add = [&](std::size_t column, double value) {
    if (std::isnan(value)) {
      return;
    }
    if (hull[column].low > hull[column].high) {
      touched.push_back(column);
    }
    hull[column].low = std::min(hull[column].low, value);
    hull[column].high = std::max(hull[column].high, value);
  };
  for (const CurvePiece& piece : pieces) {
    touched.clear();
    for (std::size_t k = 0; k < piece.size(); ++k) {
      const PlotPoint& p = piece[k];
      add(columnOf(p.x), p.y);
      if (k + 1 == piece.size()) {
        break;
      }
      const PlotPoint& q = piece[k + 1];
      std::size_t first = columnOf(p.x);
      std::size_t last = columnOf(q.x);
      if (first > last) {
        std::swap(first, last);
      }
      // The line's value at each edge it crosses counts for both columns beside it.
      for (std::size_t column = first; column < last; ++column) {
        const double edge = edges[column + 1];
        const double share = (edge - p.x) / (q.x - p.x);
        const double y = p.y + (q.y - p.y) * std::clamp(share, 0.0, 1.0);
        add(column, y);
        add(column + 1, y);
      }
    }
    for (const std::size_t column : touched) {
      ink[column].push_back(hull[column]);
      hull[column] = ValueSpan{kInfinity, -kInfinity};
    }
  }
  return ink;
}

}  // namespace dervala
