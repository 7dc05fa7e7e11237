#include "column_ink.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace dervala {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The evaluations (of a point or of an interval) that one column may spend before the
// parts it has not told are left to TraceCurve.
constexpr int kColumnWork = 160;
// A part is halved this often at most: a 2^-24 share of a column is a break or a turn
// that no pixel shows apart.
constexpr int kMostHalvings = 24;
// A part with a value at one end only is halved this often at most, and then followed to
// the end of its values with this many more halvings.
constexpr int kMostEndHalvings = 8;
constexpr int kEndSteps = 40;
// An unbroken part with known slope bounds may also be told by its values at up to this many
// stretches, where the lines from each point keep within a pixel. A swept point costs about
// an eighth of an interval's bounds: one sweep beats a few halvings (sin(x)/x near 0).
constexpr int kMostStretches = 512;
constexpr int kPointsPerWork = 8;
// The work a part may take to be proven where its ends' values and slopes already show a
// curve that the line between them follows within half a pixel.
constexpr int kSmoothWork = 16;
// The clock is read after runs of about this many columns: a column takes microseconds.
constexpr std::size_t kColumnsBetweenLooks = 16;
// Parts with no value at either end and nothing that bounds them are searched this far,
// for a stretch of values inside (sqrt(1e-6-x^2) in a wide column).
constexpr int kBlindHalvings = 3;
// The outer bounds may stray this much of a pixel beyond the values certainly taken: the
// span is drawn a pixel wider at either end, and so holds every value.
constexpr double kTightness = 0.9;
// The rounding of the few operations that join the ends' values with the slopes' bounds,
// and of the values themselves, as a share of their size.
constexpr double kJoinRounding = 0x1p-48;

struct Part {
  CurvePoint a;
  CurvePoint b;
  int halvings = 0;
  // Known to run on without a break, within `low` to `high`.
  bool continuous = false;
  double low = -kInfinity;
  double high = kInfinity;
};

// The part of the window that the spans must show right: a little beyond its edges.
struct Reach {
  double low;
  double high;
  double tightness;

  explicit Reach(const InkScale& scale)
      : low(scale.low - 2 * scale.pixel),
        high(scale.high + 2 * scale.pixel),
        tightness(kTightness * scale.pixel) {}

  bool OutOfSight(double from, double to) const { return to < low || from > high; }
  // The values certainly taken, innerLow to innerHigh, are all that the outer bounds hold
  // within a pixel, as far as the window shows them.
  bool Tight(double low, double high, double innerLow, double innerHigh) const {
    const double shownLow = std::max(innerLow, this->low);
    const double shownHigh = std::min(innerHigh, this->high);
    return shownLow <= shownHigh && std::min(high, this->high) - shownHigh <= tightness &&
           shownLow - std::max(low, this->low) <= tightness;
  }
};

// Bounds from the ends' values and the slope's bounds: the function stays below the lines
// leaving either end at the steepest rise toward the other, above those at the steepest fall.
void NarrowBySlopes(const CurvePoint& a, const CurvePoint& b, double least, double most,
                    double& low, double& high) {
  const double width = b.x - a.x;
  const double rise = b.value - a.value;
  double top = std::max(a.value, b.value);
  double bottom = std::min(a.value, b.value);
  if (least < 0 && most > 0) {
    // Where the lines from either end meet, held within the part.
    const double up = std::clamp((rise - least * width) / (most - least), 0.0, width);
    const double down = std::clamp((most * width - rise) / (most - least), 0.0, width);
    top = std::max(top, a.value + most * up);
    bottom = std::min(bottom, a.value + least * down);
  }
  const double slack =
      (std::fabs(a.value) + std::fabs(b.value) + (most - least) * width) * kJoinRounding;
  if (std::isfinite(top) && std::isfinite(bottom) && std::isfinite(slack)) {
    high = std::min(high, top + slack);
    low = std::max(low, bottom - slack);
  }
}

// The slopes' bounds over the part, when they are known and hold everywhere in it.
bool SlopeBounds(const InkFunction& function, double from, double to, double& least, double& most) {
  if (function.slopes == nullptr) {
    return false;
  }
  const Enclosure slopes = function.slopes->EvaluateOver(from, to);
  least = slopes.low;
  most = slopes.high;
  return slopes.known && slopes.continuous && !slopes.none;
}

void AddPoint(std::vector<ValueSpan>& spans, double value) {
  if (std::isfinite(value)) {
    spans.push_back(ValueSpan{value, value});
  }
}

// [low, high], within the window's reach, lies within the spans drawn a pixel wider.
bool Covered(std::vector<ValueSpan>& spans, double low, double high, const InkScale& scale) {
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

// The sign of the slope at a point with a value, 0 where it is zero or not known.
int SlopeSign(const CurvePoint& point) {
  return !point.valid ? 0 : point.slope > 0 ? 1 : point.slope < 0 ? -1 : 0;
}

// Inks runs of columns, told at once where the run allows, else column by column. The
// lists it works in are kept from column to column.
class ColumnInker {
 public:
  ColumnInker(const InkFunction& function, std::span<const CurvePoint> edges, const InkScale& scale,
              ColumnSpans& ink, std::chrono::steady_clock::time_point until)
      : m_function(function),
        m_edges(edges),
        m_scale(scale),
        m_reach(scale),
        m_ink(ink),
        m_until(until) {}

  // In runs where the slopes at the columns' ends keep one sign, and runs between them.
  void Ink() {
    const std::size_t columns = m_edges.size() > 1 ? m_edges.size() - 1 : 0;
    const auto steady = [&](std::size_t column) {
      const int sign = SlopeSign(m_edges[column]);
      return sign != 0 && sign == SlopeSign(m_edges[column + 1]);
    };
    std::size_t look = m_ink.Columns() + kColumnsBetweenLooks;
    for (std::size_t first = 0; first < columns;) {
      if (m_ink.Columns() >= look) {
        if (std::chrono::steady_clock::now() >= m_until) {
          return;
        }
        look = m_ink.Columns() + kColumnsBetweenLooks;
      }
      std::size_t last = first + 1;
      if (steady(first)) {
        while (last < columns && steady(last) &&
               SlopeSign(m_edges[last]) == SlopeSign(m_edges[first])) {
          ++last;
        }
      } else {
        // Columns that turn may each take long: a few at a time between looks at the clock.
        while (last < columns && last - first < kColumnsBetweenLooks && !steady(last)) {
          ++last;
        }
      }
      Run(first, last);
      first = last;
    }
  }

 private:
  enum class RunTold { kTold, kHalve, kEachColumn };

  // Columns `first` to `last`, the last left out. A run is tried at most twice as long as the
  // last told, or half the last failed: bounds widen with a run (x more than once), and each
  // failure costs a run's bounds.
  // `runsOn`: the values are known to run on without a break over a run that holds this one.
  void Run(std::size_t first, std::size_t last, bool runsOn = false) {
    if (last - first == 1) {
      Column(m_edges[first], m_edges[last]);
      return;
    }
    if (last - first > 2 * m_nLongestTold) {
      for (std::size_t from = first; from < last;) {
        const std::size_t to = std::min(last, from + 2 * m_nLongestTold);
        Run(from, to, runsOn);
        from = to;
      }
      return;
    }
    switch (TellRun(first, last, runsOn)) {
      case RunTold::kTold:
        m_nLongestTold = last - first;
        break;
      case RunTold::kHalve: {
        m_nLongestTold = std::min(m_nLongestTold, std::max<std::size_t>((last - first) / 2, 1));
        const std::size_t middle = first + (last - first) / 2;
        Run(first, middle, runsOn);
        Run(middle, last, runsOn);
        break;
      }
      case RunTold::kEachColumn:
        for (std::size_t k = first; k < last; ++k) {
          Column(m_edges[k], m_edges[k + 1]);
        }
        break;
    }
  }

  // The whole run at once, where its bounds keep within a pixel of each column's ends (they
  // stay within a pixel, out of sight, or the slope keeps one sign); false, nothing inked,
  // where not. Runs whose samples already rule that out are not asked. A steady run whose
  // slopes fail asks its values once, so that its parts need not ask again.
  RunTold TellRun(std::size_t first, std::size_t last, bool& runsOn) {
    const CurvePoint& start = m_edges[first];
    const CurvePoint& end = m_edges[last];
    if (start.x < 0 && end.x >= 0) {
      return RunTold::kHalve;  // each sign of x has its program
    }
    double least = kInfinity;
    double most = -kInfinity;
    bool rising = true;
    bool falling = true;
    bool none = true;
    for (std::size_t k = first; k <= last && none; ++k) {
      none = !m_edges[k].valid;
    }
    if (none) {
      return TellRunWithoutValues(first, last);
    }
    for (std::size_t k = first; k <= last; ++k) {
      const CurvePoint& point = m_edges[k];
      if (!point.valid) {
        return RunTold::kHalve;
      }
      least = std::min(least, point.value);
      most = std::max(most, point.value);
      rising = rising && point.slope > 0;
      falling = falling && point.slope < 0;
    }
    const bool steady = (rising || falling) && m_function.slopes != nullptr;
    const bool level =
        m_reach.OutOfSight(least, most) ||
        std::min(most, m_reach.high) - std::max(least, m_reach.low) <= m_reach.tightness;
    if (!(steady || level) || m_function.values == nullptr) {
      return RunTold::kHalve;
    }
    // A steady run that moves more than a pixel is told by its slopes or not at all: they
    // are asked first, as they fail more often than the values' bounds.
    bool monotone = false;
    if (steady && !level) {
      double slopeLeast = 0;
      double slopeMost = 0;
      monotone = SlopeBounds(m_function, start.x, end.x, slopeLeast, slopeMost) &&
                 (slopeLeast >= 0 || slopeMost <= 0);
      if (!monotone && !runsOn && last - first > 2) {
        const Enclosure values = m_function.values->EvaluateOver(start.x, end.x);
        runsOn = values.known && !values.none && values.continuous;
      }
      if (!monotone) {
        return RunTold::kHalve;
      }
    }
    const Enclosure values = monotone && runsOn ? Enclosure{.continuous = true, .known = true}
                                                : m_function.values->EvaluateOver(start.x, end.x);
    if (!values.known || values.none || !values.continuous) {
      return RunTold::kHalve;
    }
    if (!monotone && !Settles(first, last, values)) {
      double slopeLeast = 0;
      double slopeMost = 0;
      monotone = steady && SlopeBounds(m_function, start.x, end.x, slopeLeast, slopeMost) &&
                 (slopeLeast >= 0 || slopeMost <= 0);
      if (!monotone) {
        return RunTold::kHalve;
      }
    }
    // Where the function is monotone each column holds what its ends' values hold, give or
    // take their rounding; else the run's bounds are tight about them all.
    for (std::size_t k = first; k < last; ++k) {
      const CurvePoint& a = m_edges[k];
      const CurvePoint& b = m_edges[k + 1];
      const ValueSpan ends{std::min(a.value, b.value), std::max(a.value, b.value)};
      if (monotone ? !m_reach.OutOfSight(ends.low, ends.high)
                   : !m_reach.OutOfSight(values.low, values.high)) {
        m_ink.Add(ends);
      }
      m_ink.EndColumn();
    }
    return RunTold::kTold;
  }

  // A run without a value at any column's end: told at once where no point of it has one,
  // else column by column, each of which is searched only a little (halving such a run
  // would ask the same of every half).
  RunTold TellRunWithoutValues(std::size_t first, std::size_t last) {
    if (m_function.values == nullptr) {
      return RunTold::kEachColumn;
    }
    const Enclosure values = m_function.values->EvaluateOver(m_edges[first].x, m_edges[last].x);
    if (!values.known || !values.none) {
      return RunTold::kEachColumn;
    }
    for (std::size_t k = first; k < last; ++k) {
      m_ink.EndColumn();
    }
    return RunTold::kTold;
  }

  // Every column of the run is out of sight within the run's bounds, or its ends' values
  // are tight within them.
  bool Settles(std::size_t first, std::size_t last, const Enclosure& values) const {
    for (std::size_t k = first; k < last; ++k) {
      const CurvePoint& a = m_edges[k];
      const CurvePoint& b = m_edges[k + 1];
      if (!m_reach.OutOfSight(values.low, values.high) &&
          !m_reach.Tight(values.low, values.high, std::min(a.value, b.value),
                         std::max(a.value, b.value))) {
        return false;
      }
    }
    return true;
  }

  // One column from a to b: its parts halved until each is told.
  void Column(const CurvePoint& a, const CurvePoint& b) {
    m_vSpans.clear();
    m_vPending.clear();
    m_vUntold.clear();
    m_vPending.push_back(Part{a, b});
    int work = kColumnWork;
    while (!m_vPending.empty()) {
      Part part = m_vPending.back();
      m_vPending.pop_back();
      const double from = part.a.x;
      const double to = part.b.x;
      if (from < 0 && to >= 0 && !std::signbit(to)) {
        // Each sign of x has its program: the halves meet at zero.
        const CurvePoint right = to == 0 ? part.b : m_function.points.At(0.0);
        m_vPending.push_back(Part{right, part.b, part.halvings + 1});
        m_vPending.push_back(Part{part.a, m_function.points.At(-0.0), part.halvings + 1});
        work -= to == 0 ? 1 : 2;
        continue;
      }
      if (from == to) {
        if (part.a.valid) {
          AddPoint(m_vSpans, part.a.value);
        }
        continue;
      }
      TellPart(part, work);
    }
    for (const Part& part : m_vUntold) {
      if (part.a.valid != part.b.valid) {
        FollowToEnd(part.a.valid ? part.a : part.b, part.a.valid ? part.b.x : part.a.x);
        continue;
      }
      const std::vector<CurvePiece> pieces = TraceCurve(
          {part.a, part.b}, m_function.points, m_scale.pixel / 2, m_scale.low, m_scale.high);
      for (const CurvePiece& piece : pieces) {
        ValueSpan span{kInfinity, -kInfinity};
        for (const PlotPoint& point : piece) {
          span.low = std::min(span.low, point.y);
          span.high = std::max(span.high, point.y);
        }
        if (span.low <= span.high) {
          m_vSpans.push_back(span);
        }
      }
    }
    for (const ValueSpan& span : m_vSpans) {
      m_ink.Add(span);
    }
    m_ink.EndColumn();
  }

  // Tells what it can of the part: inked, out of sight, without values, left to the
  // trace, or halved into two parts to tell.
  void TellPart(const Part& part, int& work) {
    const double from = part.a.x;
    const double to = part.b.x;
    const bool ends = part.a.valid && part.b.valid;
    double low = part.low;
    double high = part.high;
    bool continuous = part.continuous;
    double innerLow = std::min(part.a.value, part.b.value);
    double innerHigh = std::max(part.a.value, part.b.value);
    bool slopesAsked = false;
    bool slopesKnown = false;
    double least = 0;
    double most = 0;
    // Within a part known to run on, the slopes alone may tell it.
    const auto narrow = [&] {
      slopesAsked = true;
      work -= m_function.slopes != nullptr ? 1 : 0;
      slopesKnown = SlopeBounds(m_function, from, to, least, most);
      if (slopesKnown) {
        NarrowBySlopes(part.a, part.b, least, most, low, high);
      }
    };
    if (continuous && ends) {
      narrow();
      if (m_reach.Tight(low, high, innerLow, innerHigh)) {
        m_vSpans.push_back(ValueSpan{innerLow, innerHigh});
        return;
      }
    }
    Enclosure values;
    if (m_function.values != nullptr) {
      values = m_function.values->EvaluateOver(from, to);
      --work;
    }
    if (values.known && values.none) {
      return;
    }
    if (values.known) {
      low = std::max(low, values.low);
      high = std::min(high, values.high);
      continuous = continuous || values.continuous;
      if (values.HasInner()) {
        innerLow = std::min(innerLow, values.innerLow);
        innerHigh = std::max(innerHigh, values.innerHigh);
      }
    }
    if (m_reach.OutOfSight(low, high)) {
      return;
    }
    if (continuous && ends) {
      if (!slopesAsked && !m_reach.Tight(low, high, innerLow, innerHigh)) {
        narrow();
      }
      if (!m_reach.Tight(low, high, innerLow, innerHigh) && slopesKnown) {
        TellByPoints(part, least, most, low, high, innerLow, innerHigh, work);
      }
      if (m_reach.Tight(low, high, innerLow, innerHigh)) {
        m_vSpans.push_back(ValueSpan{innerLow, innerHigh});
        return;
      }
    }
    if (Covered(m_vSpans, low, high, m_scale)) {
      return;  // whatever the part does, it inks nothing new
    }
    if (slopesKnown && HopelessButSmooth(part, least, most, work)) {
      m_vUntold.push_back(part);
      return;
    }
    const bool bounded = std::isfinite(low) && std::isfinite(high);
    if (!part.a.valid && !part.b.valid && !bounded && part.halvings >= kBlindHalvings) {
      return;  // as the trace, nothing between two points without a value
    }
    const int mostHalvings = part.a.valid != part.b.valid ? kMostEndHalvings : kMostHalvings;
    if (part.halvings >= mostHalvings || work <= 0) {
      m_vUntold.push_back(part);
      return;
    }
    const CurvePoint middle = m_function.points.At(from + (to - from) / 2);
    --work;
    // The halves of a part that runs on do so within its bounds.
    const bool known = continuous && ends;
    const Part first{part.a,
                     middle,
                     part.halvings + 1,
                     known,
                     known ? low : -kInfinity,
                     known ? high : kInfinity};
    Part second = first;
    second.a = middle;
    second.b = part.b;
    m_vPending.push_back(second);
    m_vPending.push_back(first);
  }

  // The values from `valid` toward `invalidX`, where they end: halved kEndSteps times, keeping
  // a point with a value and one without. Values still moving by more than a pixel at the
  // last step grow toward a pole, and are inked to the window's edge their way.
  void FollowToEnd(const CurvePoint& valid, double invalidX) {
    CurvePoint near = valid;
    double previous = valid.value;
    ValueSpan span{valid.value, valid.value};
    for (int step = 0; step < kEndSteps; ++step) {
      const CurvePoint middle = m_function.points.ValueAt(near.x + (invalidX - near.x) / 2);
      if (!middle.valid) {
        invalidX = middle.x;
        continue;
      }
      previous = near.value;
      near = middle;
      span.low = std::min(span.low, near.value);
      span.high = std::max(span.high, near.value);
    }
    if (near.value - previous > m_scale.pixel) {
      span.high = std::max(span.high, m_reach.high);
    } else if (previous - near.value > m_scale.pixel) {
      span.low = std::min(span.low, m_reach.low);
    }
    if (std::isfinite(span.low) && std::isfinite(span.high)) {
      m_vSpans.push_back(span);
    }
  }

  // Bounds that cancellation ruins (the derivative of sin(x)/x near 0) may need more work than
  // is left, or than kSmoothWork, at the best halving and sampling; where the ends' values and
  // slopes show the line following within half a pixel, the trace draws it unproven.
  bool HopelessButSmooth(const Part& part, double least, double most, int work) const {
    const double needed = (most - least) * (part.b.x - part.a.x) / (4 * m_reach.tightness);
    // Halved into n parts, with a sweep in each: needed / (n * kPointsPerWork) + 3 * n at
    // the best n.
    const double cheapest = std::sqrt(12 * needed / kPointsPerWork);
    return part.a.valid && part.b.valid && !(cheapest <= std::min(work, kSmoothWork)) &&
           ChordFits(part.a, part.b, m_scale.pixel / 2);
  }

  // Values at as many even points as keep the lines from each (slopes `least` to `most`)
  // within a pixel narrow the bounds and widen the certain values; nothing where that takes
  // too many points or one has no value.
  void TellByPoints(const Part& part, double least, double most, double& low, double& high,
                    double& innerLow, double& innerHigh, int& work) {
    const double width = part.b.x - part.a.x;
    // Each stretch strays at most (most - least) / 4 of its width beyond its ends' values;
    // a fifth of the tightness is left for the rounding.
    const double needed = std::ceil((most - least) * width / (4 * 0.8 * m_reach.tightness));
    const int cost = static_cast<int>(needed) / kPointsPerWork + 1;
    if (!(needed <= kMostStretches) || needed < 2 || work < cost) {
      return;
    }
    const auto stretches = static_cast<std::size_t>(needed);
    m_vXs.resize(stretches + 1);
    m_vValues.resize(stretches + 1);
    m_vCodes.resize(stretches + 1);
    for (std::size_t k = 1; k < stretches; ++k) {
      m_vXs[k] = part.a.x + width * static_cast<double>(k) / static_cast<double>(stretches);
    }
    m_vXs.front() = part.a.x;
    m_vXs.back() = part.b.x;
    m_function.points.value->EvaluateSweep(std::span<const double>(m_vXs).subspan(1, stretches - 1),
                                           std::span<double>(m_vValues).subspan(1, stretches - 1),
                                           std::span<int>(m_vCodes).subspan(1, stretches - 1));
    work -= cost;
    m_vValues.front() = part.a.value;
    m_vValues.back() = part.b.value;
    double top = -kInfinity;
    double bottom = kInfinity;
    for (std::size_t k = 1; k < stretches; ++k) {
      if (m_vCodes[k] < 0 || !std::isfinite(m_vValues[k])) {
        return;
      }
    }
    for (std::size_t k = 0; k < stretches; ++k) {
      const CurvePoint a{m_vXs[k], m_vValues[k], 0, true};
      const CurvePoint b{m_vXs[k + 1], m_vValues[k + 1], 0, true};
      double stretchLow = -kInfinity;
      double stretchHigh = kInfinity;
      NarrowBySlopes(a, b, least, most, stretchLow, stretchHigh);
      top = std::max(top, stretchHigh);
      bottom = std::min(bottom, stretchLow);
      innerLow = std::min(innerLow, m_vValues[k + 1]);
      innerHigh = std::max(innerHigh, m_vValues[k + 1]);
    }
    high = std::min(high, top);
    low = std::max(low, bottom);
  }

  const InkFunction& m_function;
  std::span<const CurvePoint> m_edges;
  const InkScale& m_scale;
  Reach m_reach;
  ColumnSpans& m_ink;
  std::vector<ValueSpan> m_vSpans;
  std::vector<Part> m_vPending;
  std::vector<Part> m_vUntold;
  std::vector<double> m_vXs;
  std::vector<double> m_vValues;
  std::vector<int> m_vCodes;
  std::size_t m_nLongestTold = std::numeric_limits<std::size_t>::max() / 4;
  std::chrono::steady_clock::time_point m_until;
};

}  // namespace

std::span<const ValueSpan> ColumnSpans::Column(std::size_t column) const {
  const std::size_t begin = column == 0 ? 0 : m_vEnds[column - 1];
  return std::span<const ValueSpan>(m_vSpans).subspan(begin, m_vEnds[column] - begin);
}

void ColumnSpans::Clear() {
  m_vSpans.clear();
  m_vEnds.clear();
}

void QuickInk(std::span<const CurvePoint> edges, ColumnSpans& ink) {
  for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
    const CurvePoint& a = edges[k];
    const CurvePoint& b = edges[k + 1];
    if (a.valid && b.valid) {
      ink.Add(ValueSpan{std::min(a.value, b.value), std::max(a.value, b.value)});
    } else if (a.valid && std::isfinite(a.value)) {
      ink.Add(ValueSpan{a.value, a.value});
    } else if (b.valid && std::isfinite(b.value)) {
      ink.Add(ValueSpan{b.value, b.value});
    }
    ink.EndColumn();
  }
}

void InkColumns(const InkFunction& function, std::span<const CurvePoint> edges,
                const InkScale& scale, ColumnSpans& ink,
                std::chrono::steady_clock::time_point until) {
  ClearUpperVectorState();
  ColumnInker(function, edges, scale, ink, until).Ink();
}

std::span<const ValueSpan> InkedColumns::Column(std::size_t column) const {
  if (parts != nullptr && partColumns > 0) {
    const std::size_t part = column / partColumns;
    if (part < parts->size() && column - part * partColumns < (*parts)[part].Columns()) {
      return (*parts)[part].Column(column - part * partColumns);
    }
  }
  return lines->Column(column);
}

ColumnSpans InkOfPieces(const std::vector<CurvePiece>& pieces, const std::vector<double>& edges) {
  const std::size_t columns = edges.size() > 1 ? edges.size() - 1 : 0;
  std::vector<std::vector<ValueSpan>> ink(columns);
  ColumnSpans spans;
  if (columns == 0) {
    return spans;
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
  for (const std::vector<ValueSpan>& column : ink) {
    for (const ValueSpan& span : column) {
      spans.Add(span);
    }
    spans.EndColumn();
  }
  return spans;
}

}  // namespace dervala
