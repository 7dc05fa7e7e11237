#include "analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "differentiate/differentiate.h"
#include "function_breaks.h"
#include "sign_change.h"

namespace dervala {

namespace {

using analysis::Behaviour;
using analysis::DomainEnd;
using analysis::Judgement;
using analysis::Refinement;
using analysis::Sample;
using Way = PointSearch::Way;

// The plot writes x with 32 decimals; so does the analysis, to find what the plot shows.
constexpr int kDecimals = 32;
// An extremum where |f| is at most this share of its size at the column's ends is f
// touching zero: at a double root f is rounding noise there, some 1e-16 of its terms,
// while the ends of a column a pixel wide are at least some 1e-6 of them away from it.
constexpr double kTouchShare = 1e-9;
// A column over which f changes by more than this many times its slope at the ends
// allows is searched for a jump. A smooth f exceeds it only where f″ is large over the
// column; the search then finds it continuous.
constexpr double kStepAllowance = 4;
// A value is noise when moving x by a few units in the last place changes it by at least
// this share of itself; a true value changes by some 1e-15 of itself.
constexpr double kNoiseChange = 1.0 / 16;
// Noise values of one function stay within this factor of each other.
constexpr double kNoiseSpread = 1e6;
// More columns than any screen has; beyond it a range is sampled no finer.
constexpr int kMostColumns = 1'000'000;

bool Defined(double value) { return !std::isnan(value); }
bool OppositeSigns(double a, double b) {
  return Defined(a) && Defined(b) && a != 0 && b != 0 && (a < 0) != (b < 0);
}

// One analysis of one range.
class RangeScan {
 public:
  RangeScan(const std::vector<std::unique_ptr<PointEvaluator>>& evaluators, double from, double to,
            int columns)
      : m_evaluators(evaluators), m_dWidth((to - from) / columns) {
    const std::size_t count = static_cast<std::size_t>(columns) + 1;
    m_vX.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
      m_vX[k] = from + (to - from) * static_cast<double>(k) / columns;
    }
    std::vector<int> codes(count);
    for (std::size_t order = 0; order < m_vValues.size(); ++order) {
      std::vector<double>& values = m_vValues[order];
      values.resize(count);
      m_evaluators[order]->EvaluateSweep(m_vX, values, codes);
      for (double& value : values) {
        value = std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
      }
    }
  }

  Analysis Run() {
    for (int order = 0; order < 3; ++order) {
      Watch(order);
    }
    FindSteps();
    return Tidy();
  }

 private:
  Sample SampleOf(int order, std::size_t k) const {
    return {m_vX[k], m_vValues[static_cast<std::size_t>(order)][k]};
  }
  const PointEvaluator& Evaluator(int order) const {
    return *m_evaluators[static_cast<std::size_t>(order)];
  }
  // The exact derivative of the function of `order`, or null (f‴ may be missing).
  const PointEvaluator* Slope(int order) const {
    return m_evaluators[static_cast<std::size_t>(order) + 1].get();
  }
  Judgement JudgeAt(int order, double x, std::size_t left, std::size_t right) const {
    return analysis::JudgeAt(Evaluator(order), Slope(order), x, SampleOf(order, left),
                             SampleOf(order, right));
  }
  Judgement JudgeBetween(std::size_t left, std::size_t right) const {
    return analysis::JudgeBetween(Evaluator(0), Slope(0), SampleOf(0, left), SampleOf(0, right));
  }

  // The sign changes of f (order 0), f′ or f″ from sample to sample: across neighbouring
  // samples, or across one sample that is exactly 0 or has no value.
  void Watch(int order) {
    const std::vector<double>& values = m_vValues[static_cast<std::size_t>(order)];
    const std::size_t last = values.size() - 1;
    for (std::size_t k = 0; k < last; ++k) {
      if (OppositeSigns(values[k], values[k + 1]) && !Noise(order, k, k + 1)) {
        Narrow(order, k, k + 1);
      }
    }
    for (std::size_t k = 1; k < last; ++k) {
      if (OppositeSigns(values[k - 1], values[k + 1]) && (values[k] == 0 || !Defined(values[k])) &&
          Noise(order, k - 1, k + 1)) {
        continue;
      }
      if (values[k] == 0 && OppositeSigns(values[k - 1], values[k + 1])) {
        PointSearch search = SearchOver(order, k - 1, k + 1, Way::kZeroSample);
        Conclude(search, m_vX[k], JudgeAt(order, m_vX[k], k - 1, k + 1), k - 1, k + 1);
      } else if (!Defined(values[k]) && OppositeSigns(values[k - 1], values[k + 1])) {
        Narrow(order, k - 1, k + 1);
      } else if (order == 0 && !Defined(values[k]) && Defined(values[k - 1]) &&
                 Defined(values[k + 1])) {
        Break(SearchOver(0, k - 1, k + 1, Way::kNoValue), JudgeBetween(k - 1, k + 1));
      }
    }
    // A root of f at an end of the range or of f's domain (sqrt(x) at 0), judged towards
    // the one side that has values.
    if (order == 0) {
      for (std::size_t k = 0; k <= last; ++k) {
        const bool before = k > 0 && Defined(values[k - 1]);
        const bool after = k < last && Defined(values[k + 1]);
        if (values[k] != 0 || before == after) {
          continue;
        }
        const std::size_t beside = before ? k - 1 : k + 1;
        if (values[beside] != 0 &&
            JudgeBetween(std::min(k, beside), std::max(k, beside)).behaviour ==
                Behaviour::kContinuous) {
          Add(PointKind::kRoot, m_vX[k], 0, SearchOver(0, beside, beside, Way::kEndZero));
        }
      }
      FindDomainEnds();
    }
  }

  // Where f's domain ends between two samples, followed there: a root where f goes to 0
  // (sqrt(x) at 0, sampled there or not), a pole where it grows without bound. A sample
  // alone without value between two with values is no end (Watch judges it).
  void FindDomainEnds() {
    const std::vector<double>& values = m_vValues[0];
    const std::size_t count = values.size();
    const auto defined = [&](std::size_t k) { return k < count && Defined(values[k]); };
    for (std::size_t k = 0; k < count; ++k) {
      if (!defined(k) || values[k] == 0) {
        continue;
      }
      for (const bool right : {false, true}) {
        if (right ? k + 1 >= count : k == 0) {
          continue;
        }
        const std::size_t next = right ? k + 1 : k - 1;
        const bool beyond = right ? defined(k + 2) : k >= 2 && defined(k - 2);
        if (defined(next) || beyond) {
          continue;
        }
        const DomainEnd end =
            analysis::JudgeEnd(Evaluator(0), Slope(0), SampleOf(0, k), m_vX[next]);
        PointSearch search = SearchOver(0, k, next, Way::kDomainEnd);
        search.watchedBreaks = end.behaviour == Behaviour::kPole;
        if (end.behaviour == Behaviour::kPole) {
          MarkedPoint& point = Add(PointKind::kPole, end.end.x, end.end.value, search);
          (right ? point.left : point.right) = end.last.value;
        } else if (end.root) {
          Add(PointKind::kRoot, end.end.x, Defined(end.end.value) ? end.end.value : end.last.value,
              search);
        }
      }
    }
  }

  // Whether a sign change between two samples is rounding noise: the f″ of abs(x-2) is 0 in
  // exact arithmetic and ±1e-17 in doubles, and its signs say nothing. A value is noise
  // when moving x by a few units in the last place changes it by about its own size. The
  // change is noise when both values are, or when the smaller is and the larger is no
  // larger than noise of a similar size can be (noise may keep still over a few units):
  // a true root next to a sample has a value there many orders below the other's.
  bool Noise(int order, std::size_t left, std::size_t right) const {
    const std::vector<double>& values = m_vValues[static_cast<std::size_t>(order)];
    const auto noise = [&](std::size_t k) {
      const double x = m_vX[k];
      double largestChange = 0;
      // Rounding may repeat with every other unit: one, two and three of them.
      for (const double units : {-3.0, -2.0, -1.0, 1.0, 2.0, 3.0}) {
        double moved = 0;
        if (!analysis::ValueAt(Evaluator(order), x + units * analysis::Resolution(x), moved)) {
          return false;
        }
        largestChange = std::max(largestChange, std::fabs(moved - values[k]));
      }
      return largestChange >= kNoiseChange * std::fabs(values[k]);
    };
    const bool leftSmaller = std::fabs(values[left]) <= std::fabs(values[right]);
    const std::size_t smaller = leftSmaller ? left : right;
    const std::size_t larger = leftSmaller ? right : left;
    if (!noise(smaller)) {
      return false;
    }
    return std::fabs(values[larger]) <= kNoiseSpread * std::fabs(values[smaller]) || noise(larger);
  }

  PointSearch SearchOver(int order, std::size_t left, std::size_t right, Way way) const {
    PointSearch search;
    search.way = way;
    search.order = order;
    search.left = m_vX[left];
    search.leftValue = m_vValues[static_cast<std::size_t>(order)][left];
    search.right = m_vX[right];
    search.rightValue = m_vValues[static_cast<std::size_t>(order)][right];
    return search;
  }

  // Narrows the sign change of the watched function between samples `left` and `right`.
  void Narrow(int order, std::size_t left, std::size_t right) {
    const Refinement refinement = analysis::RefineSignChange(
        Evaluator(order), Slope(order), SampleOf(order, left), SampleOf(order, right));
    PointSearch search = SearchOver(order, left, right, Way::kSignChange);
    search.newtonSteps = refinement.newtonSteps;
    search.bisectionSteps = refinement.bisectionSteps;
    search.secant = Slope(order) == nullptr;
    const double x = refinement.best.x;
    Conclude(search, x, JudgeAt(order, x, left, right), left, right);
  }

  // What a sign change of the watched function at x makes of f there.
  void Conclude(PointSearch search, double x, const Judgement& watched, std::size_t left,
                std::size_t right) {
    search.watchedBreaks = watched.behaviour != Behaviour::kContinuous;
    if (search.order == 0) {
      if (watched.behaviour == Behaviour::kContinuous) {
        Add(PointKind::kRoot, x, watched.at.value, search);
      } else {
        Break(search, watched);
      }
      return;
    }
    const Sample leftEnd = SampleOf(0, left);
    const Sample rightEnd = SampleOf(0, right);
    const Judgement function = JudgeAt(0, x, left, right);
    if (function.behaviour != Behaviour::kContinuous) {
      Break(search, function);
      return;
    }
    const double value = function.at.value;
    if (search.order == 2) {
      Add(PointKind::kInflection, x, value, search);
      return;
    }
    Add(search.leftValue < 0 ? PointKind::kMinimum : PointKind::kMaximum, x, value, search);
    const double ends = std::max(std::fabs(leftEnd.value), std::fabs(rightEnd.value));
    if (std::fabs(value) <= kTouchShare * ends) {
      search.way = Way::kTouch;
      Add(PointKind::kRoot, x, value, search);
    }
  }

  // A pole or a jump where the judgement placed it; a hole or a gap is neither.
  void Break(const PointSearch& search, const Judgement& function) {
    const bool pole = function.behaviour == Behaviour::kPole;
    if (!pole && function.behaviour != Behaviour::kJump) {
      return;
    }
    MarkedPoint& point =
        Add(pole ? PointKind::kPole : PointKind::kJump, function.at.x, function.at.value, search);
    point.left = function.below.value;
    point.right = function.above.value;
  }

  MarkedPoint& Add(PointKind kind, double x, double value, const PointSearch& search) {
    MarkedPoint& point = m_analysis.points.emplace_back();
    point.kind = kind;
    point.x = analysis::AsRead(x) + 0.0;  // as the evaluators read it, and no -0
    point.value = value + 0.0;
    point.left = point.right = std::numeric_limits<double>::quiet_NaN();
    point.search = search;
    return point;
  }

  // Columns over which f changes by more than its slope allows: a jump that no sign
  // change shows (sign(x)+2).
  void FindSteps() {
    const std::vector<double>& f = m_vValues[0];
    const std::vector<double>& slope = m_vValues[1];
    const auto change = [&](std::size_t k) {
      return k + 1 < f.size() ? std::fabs(f[k + 1] - f[k])
                              : std::numeric_limits<double>::quiet_NaN();
    };
    for (std::size_t k = 0; k + 1 < f.size(); ++k) {
      if (!Defined(f[k]) || !Defined(f[k + 1]) || OppositeSigns(f[k], f[k + 1])) {
        continue;
      }
      double allowed = 0;
      if (Defined(slope[k]) && Defined(slope[k + 1])) {
        allowed =
            kStepAllowance * m_dWidth * std::max(std::fabs(slope[k]), std::fabs(slope[k + 1]));
      } else {
        // Without a slope, the changes over the columns beside.
        const double before = k > 0 ? change(k - 1) : std::numeric_limits<double>::quiet_NaN();
        const double after = change(k + 1);
        if (!Defined(before) && !Defined(after)) {
          continue;
        }
        allowed = 2 * kStepAllowance *
                  std::max(Defined(before) ? before : 0.0, Defined(after) ? after : 0.0);
      }
      // Rounding in f's own value is no step.
      allowed += 64 * std::numeric_limits<double>::epsilon() *
                 std::max(std::fabs(f[k]), std::fabs(f[k + 1]));
      if (!(change(k) > allowed)) {
        continue;
      }
      PointSearch search = SearchOver(0, k, k + 1, Way::kStep);
      search.watchedBreaks = true;
      Break(search, JudgeBetween(k, k + 1));
    }
  }

  // In the order of x, each point once: the searches of f, f′ and f″ can meet at one
  // pole, a few units in the last place apart.
  Analysis Tidy() {
    std::vector<MarkedPoint>& points = m_analysis.points;
    std::stable_sort(points.begin(), points.end(), [](const MarkedPoint& a, const MarkedPoint& b) {
      return a.x < b.x || (a.x == b.x && a.kind < b.kind);
    });
    const auto group = [](PointKind kind) {
      switch (kind) {
        case PointKind::kRoot:
          return 0;
        case PointKind::kMinimum:
        case PointKind::kMaximum:
          return 1;
        case PointKind::kInflection:
          return 2;
        case PointKind::kPole:
        case PointKind::kJump:
        case PointKind::kHole:
          return 3;
      }
      return 3;
    };
    std::vector<MarkedPoint> kept;
    kept.reserve(points.size());
    for (MarkedPoint& point : points) {
      const double near = std::max(8 * analysis::Resolution(point.x), 1e-6 * m_dWidth);
      const bool again = std::any_of(kept.rbegin(), kept.rend(), [&](const MarkedPoint& other) {
        return group(other.kind) == group(point.kind) && point.x - other.x <= near;
      });
      if (!again) {
        kept.push_back(std::move(point));
      }
    }
    // Beside a break the derivative texts lose their digits to cancellation (the f″ of
    // atan(1/x) is 0 at 9e-10): an extremum or inflection within a column of a pole or a
    // jump is dropped.
    std::vector<double> breaks;
    for (const MarkedPoint& point : kept) {
      if (group(point.kind) == 3) {
        breaks.push_back(point.x);
      }
    }
    std::erase_if(kept, [&](const MarkedPoint& point) {
      const int kind = group(point.kind);
      return (kind == 1 || kind == 2) && std::any_of(breaks.begin(), breaks.end(), [&](double x) {
               return std::fabs(point.x - x) < m_dWidth;
             });
    });
    points = std::move(kept);
    return std::move(m_analysis);
  }

  const std::vector<std::unique_ptr<PointEvaluator>>& m_evaluators;
  double m_dWidth;
  std::vector<double> m_vX;
  std::array<std::vector<double>, 3> m_vValues;  // f, f′, f″ at each x
  Analysis m_analysis;
};

}  // namespace

int FormAnalysedTexts(std::string_view function, AnalysedTexts& texts) {
  std::vector<std::string> earlier;
  CalculatedDerivative third =
      CalculateAndDifferentiateTimes(function, 3, true, false, nullptr, &earlier);
  if (earlier.size() < 2) {
    return third.failure;
  }
  texts.function = std::string(function);
  texts.first = std::move(earlier[0]);
  texts.second = std::move(earlier[1]);
  texts.third.reset();
  if (third.failure == 0) {
    texts.third = std::move(third.derivative);
  }
  return 0;
}

FunctionAnalyser::FunctionAnalyser(AnalysedTexts texts) : m_texts(std::move(texts)) {
  for (const std::string* text : {&m_texts.function, &m_texts.first, &m_texts.second}) {
    m_vEvaluators.push_back(std::make_unique<PointEvaluator>(*text, kDecimals));
  }
  m_vEvaluators.push_back(
      m_texts.third ? std::make_unique<PointEvaluator>(*m_texts.third, kDecimals) : nullptr);
}

Analysis FunctionAnalyser::Analyse(double from, double to, int columns) const {
  if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(to - from) || !(from < to) ||
      columns < 1) {
    return {};
  }
  return RangeScan(m_vEvaluators, from, to, std::min(columns, kMostColumns)).Run();
}

Analysis Analyse(const AnalysedTexts& texts, double from, double to, int columns) {
  return FunctionAnalyser(texts).Analyse(from, to, columns);
}

}  // namespace dervala
