#include "analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

#include "differentiate/differentiate.h"
#include "function_breaks.h"
#include "sign_change.h"

namespace dervala {

namespace {

using analysis::Behaviour;
using analysis::BoundedSample;
using analysis::DomainEnd;
using analysis::Judgement;
using analysis::Refinement;
using analysis::Sample;
using Way = PointSearch::Way;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The plot writes x with 32 decimals; so does the analysis, to find what the plot shows.
constexpr int kDecimals = 32;
// f, f′, f″ and f‴.
constexpr std::size_t kOrders = 4;
// A column over which f changes by more than this many times its end slopes allow is searched
// for a jump; a smooth f exceeds it only where f″ is large, and the search finds it continuous.
constexpr double kStepAllowance = 4;
// The check that the columns tell every sign change of f″ apart halves a column at most
// this many times, and adds at most this many points per column to the whole range.
constexpr int kMostRefinements = 12;
constexpr int kRefinementPointsPerColumn = 4;
constexpr double kFewUnits = 64;
// A narrowed sign change is one where the watched function is within this share of its
// size at the bracket's ends.
constexpr double kNearZeroShare = 1e-3;
// f is smooth over a stretch where its slopes integrate to its change within this share.
constexpr double kSmoothShare = 1e-2;
// f″ runs steadily where the line between its ends rises as f‴ at the ends does, within this
// share of its change (or of its size where it hardly changes).
constexpr double kSteadyShare = 1e-3;
constexpr double kFlatShare = 1e-9;
// From the largest ranges of doubles down to neighbouring x: 2100 halvings and more.
constexpr int kMostHalvings = 2200;

bool Defined(double value) { return !std::isnan(value); }
bool OppositeSigns(double a, double b) {
  return Defined(a) && Defined(b) && a != 0 && b != 0 && (a < 0) != (b < 0);
}

// One x of the range and f, f′, f″, f‴ there (NaN where one has no finite value), with the
// signs that rounding cannot have made, worked out when first asked for.
struct Knot {
  static constexpr signed char kNotYet = 2;
  double x = 0;
  std::array<double, kOrders> values = {kNaN, kNaN, kNaN, kNaN};
  bool overflow = false;  // f's value is too large for a double
  bool third = false;     // f‴ has been evaluated
  std::array<signed char, kOrders> sure = {kNotYet, kNotYet, kNotYet, kNotYet};
};

class RangeScan {
 public:
  RangeScan(const std::vector<std::unique_ptr<PointEvaluator>>& evaluators, double from, double to,
            int columns)
      : m_evaluators(evaluators),
        m_dWidth(std::isfinite(to - from) ? (to - from) / columns : to / columns - from / columns),
        m_vExtra(static_cast<std::size_t>(columns)) {
    const std::size_t count = static_cast<std::size_t>(columns) + 1;
    std::vector<double> xs(count);
    for (std::size_t k = 0; k < count; ++k) {
      xs[k] = analysis::ColumnX(from, to, k, columns);
    }
    m_vSamples.resize(count);
    std::vector<double> values(count);
    std::vector<int> codes(count);
    // f‴ is evaluated only where the refinement asks for it (Third).
    for (std::size_t order = 0; order < 3; ++order) {
      m_evaluators[order]->EvaluateSweep(xs, values, codes);
      for (std::size_t k = 0; k < count; ++k) {
        Knot& knot = m_vSamples[k];
        knot.x = xs[k];
        const double value = values[k];
        knot.values[order] = std::isfinite(value) ? value : kNaN;
        if (order == 0) {
          knot.overflow = std::isinf(value);
        }
      }
    }
    m_nRefinementBudget = kRefinementPointsPerColumn * columns;
  }

  Analysis Run() {
    Refine();
    Watch(2);
    AddKnotsAt({PointKind::kInflection});
    Watch(1);
    AddKnotsAt({PointKind::kMinimum, PointKind::kMaximum});
    Watch(0);
    FindSteps();
    FindOverflowPoles();
    return Tidy();
  }

 private:
  const PointEvaluator& Evaluator(int order) const {
    return *m_evaluators[static_cast<std::size_t>(order)];
  }
  // The exact derivative of the function of `order`, or null (f‴ may be missing).
  const PointEvaluator* Slope(int order) const {
    return m_evaluators[static_cast<std::size_t>(order) + 1].get();
  }
  static double Value(const Knot& knot, int order) {
    return knot.values[static_cast<std::size_t>(order)];
  }
  static Sample SampleOf(const Knot& knot, int order) { return {knot.x, Value(knot, order)}; }

  // The sign of the function of `order` at the knot where rounding cannot have made it,
  // else 0.
  int Sure(int order, Knot& knot) const {
    signed char& sure = knot.sure[static_cast<std::size_t>(order)];
    if (sure == Knot::kNotYet) {
      sure = static_cast<signed char>(
          Defined(Value(knot, order))
              ? analysis::SureSign(analysis::BoundedAt(Evaluator(order), knot.x))
              : 0);
    }
    return sure;
  }

  // f‴ at the knot, evaluated on first use.
  void Third(Knot& knot) const {
    if (!knot.third) {
      knot.third = true;
      double value = 0;
      if (Slope(2) != nullptr && Slope(2)->EvaluateAt(knot.x, value) >= 0 && std::isfinite(value)) {
        knot.values[3] = value;
      }
    }
  }

  Knot MakeKnot(double x) const {
    Knot knot;
    knot.x = x;
    knot.third = true;
    for (std::size_t order = 0; order < kOrders; ++order) {
      double value = 0;
      if (m_evaluators[order] != nullptr && m_evaluators[order]->EvaluateAt(x, value) >= 0) {
        knot.values[order] = std::isfinite(value) ? value : kNaN;
        knot.overflow = knot.overflow || (order == 0 && std::isinf(value));
      }
    }
    return knot;
  }

  // The column that x lies in, strictly between its edges; none at an edge or outside.
  std::optional<std::size_t> ColumnOf(double x) const {
    const auto after = std::upper_bound(m_vSamples.begin(), m_vSamples.end(), x,
                                        [](double at, const Knot& knot) { return at < knot.x; });
    if (after == m_vSamples.begin() || after == m_vSamples.end() || (after - 1)->x == x) {
      return std::nullopt;
    }
    return static_cast<std::size_t>(after - m_vSamples.begin()) - 1;
  }

  void AddKnot(double x) {
    if (const std::optional<std::size_t> column = ColumnOf(x)) {
      std::vector<Knot>& extra = m_vExtra[*column];
      const auto at = std::lower_bound(extra.begin(), extra.end(), x,
                                       [](const Knot& knot, double y) { return knot.x < y; });
      if (at == extra.end() || at->x != x) {
        extra.insert(at, MakeKnot(x));
      }
    }
  }

  // The points already found of the kinds: knots for the sign changes of the function
  // below, which runs one way between them (between two extrema f has one root at most).
  void AddKnotsAt(std::initializer_list<PointKind> kinds) {
    std::vector<double> xs;
    for (const MarkedPoint& point : m_analysis.points) {
      if (std::find(kinds.begin(), kinds.end(), point.kind) != kinds.end()) {
        xs.push_back(point.x);
      }
    }
    for (const double x : xs) {
      AddKnot(x);
    }
  }

  // How f″ runs between two knots, as far as its values and slopes (f‴) tell.
  enum class Course {
    kSteady,    // it cannot change sign more than once there
    kUnsteady,  // its values and sure slopes disagree: it may turn unseen
    kUntold,    // its slopes are rounding noise (f‴ of sin(x)/x near 0), or one end has no
                // value: nothing says either way
  };

  // Whether the function of `order` runs one way from a to b as its values and the next order's
  // slopes at the ends tell, within a thousandth of its change and `extra`. True where either
  // end has no value. A slope moving by less than the slack counts as one sign (f‴ of sin(x)
  // at the double nearest π/2, where f″ turns).
  bool RunsOneWay(const Knot& a, const Knot& b, int order, double extra) const {
    const double va = Value(a, order);
    const double vb = Value(b, order);
    const double sa = Value(a, order + 1);
    const double sb = Value(b, order + 1);
    if (!Defined(va) || !Defined(vb) || !Defined(sa) || !Defined(sb)) {
      return true;
    }
    const double width = b.x - a.x;
    const double slack =
        kSteadyShare *
            std::max(std::fabs(vb - va), kFlatShare * std::max(std::fabs(va), std::fabs(vb))) +
        extra;
    const double line = (vb - va) / width;
    const double left = std::fabs(sa * width) <= slack ? 0 : sa;
    const double right = std::fabs(sb * width) <= slack ? 0 : sb;
    return left * right >= 0 && line >= std::min(sa, sb) - slack / width &&
           line <= std::max(sa, sb) + slack / width;
  }

  // f″ runs steadily from a to b where it and f′ run one way (f′ only when f″ keeps its sign: a
  // line between slopes can be luck, as in x*sin(1/x) near 0), where f″ is rounding noise at both
  // ends, where it stays further from 0 than its slopes can move it, or over a few ulps.
  Course SecondCourse(Knot& a, Knot& b) const {
    // Where f has no values, the sign changes of f″ mark nothing.
    if ((!Defined(Value(a, 0)) && !Defined(Value(b, 0))) ||
        (!Defined(Value(a, 2)) && !Defined(Value(b, 2))) ||
        std::fabs(b.x - a.x) <=
            kFewUnits * analysis::Resolution(std::max(std::fabs(a.x), std::fabs(b.x))) ||
        Smooth(a, b)) {
      return Course::kSteady;
    }
    Third(a);
    Third(b);
    const double ga = Value(a, 2);
    const double gb = Value(b, 2);
    const double sa = Value(a, 3);
    const double sb = Value(b, 3);
    const bool aDefined = Defined(ga) && Defined(sa);
    const bool bDefined = Defined(gb) && Defined(sb);
    if (!aDefined || !bDefined) {
      // Nothing to tell without values at both ends; toward an end that has none the
      // stretch is halved (sin(1/x) sampled at 0 turns without end beside it).
      return !aDefined && !bDefined ? Course::kSteady : Course::kUntold;
    }
    // Where f″ changes sign, f′ turns once, and runs one way only on either side.
    const bool inflects = OppositeSigns(ga, gb);
    if (RunsOneWay(a, b, 2, 0) && (inflects || RunsOneWay(a, b, 1, 0))) {
      return Course::kSteady;
    }
    const BoundedSample boundA = analysis::BoundedAt(Evaluator(2), a.x);
    const BoundedSample boundB = analysis::BoundedAt(Evaluator(2), b.x);
    const int sign = analysis::SureSign(boundA);
    if (sign == 0 && analysis::SureSign(boundB) == 0) {
      return Course::kSteady;
    }
    const BoundedSample slopeA = analysis::BoundedAt(Evaluator(3), a.x);
    const BoundedSample slopeB = analysis::BoundedAt(Evaluator(3), b.x);
    // f‴ without any bound (the f‴ of 1/x^100 overflows inside and comes out 0) tells
    // nothing of how f″ runs.
    if (!std::isfinite(slopeA.error) || !std::isfinite(slopeB.error)) {
      return Course::kSteady;
    }
    const double reach =
        std::fabs(b.x - a.x) * std::max(std::fabs(sa) + slopeA.error, std::fabs(sb) + slopeB.error);
    if (sign != 0 && sign == analysis::SureSign(boundB) &&
        std::min(std::fabs(ga) - boundA.error, std::fabs(gb) - boundB.error) > reach) {
      return Course::kSteady;
    }
    if (analysis::SureSign(slopeA) == 0 || analysis::SureSign(slopeB) == 0) {
      return Course::kUntold;
    }
    const double firstError =
        analysis::BoundedAt(Evaluator(1), a.x).error + analysis::BoundedAt(Evaluator(1), b.x).error;
    return RunsOneWay(a, b, 2, boundA.error + boundB.error) &&
                   (inflects || RunsOneWay(a, b, 1, firstError))
               ? Course::kSteady
               : Course::kUnsteady;
  }

  // Whether f′ and f″ at the ends, integrated by the corrected trapezoid rule, give f's change to
  // within a hundredth; then every derivative runs smoothly there. Many turns (sin(x) over a wide
  // column) pass only by chance, breaks never (SecondCourse judges those).
  bool Smooth(const Knot& a, const Knot& b) const {
    const double width = b.x - a.x;
    const double change = Value(b, 0) - Value(a, 0);
    const double integral =
        width * (Value(a, 1) + Value(b, 1)) / 2 + width * width * (Value(a, 2) - Value(b, 2)) / 12;
    const double size = std::fabs(change) +
                        std::fabs(width) * std::max(std::fabs(Value(a, 1)), std::fabs(Value(b, 1)));
    return std::fabs(integral - change) <= kSmoothShare * size;
  }

  // Whether the stretch tells every sign change of f″ apart: f″ runs steadily, or each part does
  // after halving (or a cut where f‴ changes sign), or what stays unsteady is a break of f″. Cut
  // points are kept as knots. False where the points run out or a part is beyond telling.
  bool Resolve(std::size_t column, Knot a, Knot b, int depth) {
    const Course course = SecondCourse(a, b);
    if (course == Course::kSteady) {
      return true;
    }
    Third(a);
    Third(b);
    if (m_nRefinementBudget <= 0) {
      return false;
    }
    if (depth == kMostRefinements) {
      return course == Course::kUntold || BreaksBetween(a, b);
    }
    double cut = a.x + (b.x - a.x) / 2;
    if (OppositeSigns(Value(a, 3), Value(b, 3)) && Sure(3, a) != 0 && Sure(3, b) != 0) {
      const Refinement turn =
          analysis::RefineSignChange(Evaluator(3), nullptr, SampleOf(a, 3), SampleOf(b, 3));
      if (turn.best.x > a.x && turn.best.x < b.x) {
        cut = turn.best.x;
      }
    }
    if (!(cut > a.x && cut < b.x)) {
      return course == Course::kUntold || BreaksBetween(a, b);
    }
    --m_nRefinementBudget;
    Knot middle = MakeKnot(cut);
    m_vExtra[column].push_back(middle);
    const bool left = Resolve(column, a, middle, depth + 1);
    const bool right = Resolve(column, middle, b, depth + 1);
    return left && right;
  }

  // A break of f″ or f′ between a and b explains why no line fits, where the continuity test
  // finds one with f″ steady beside it; else f″ turns beyond telling (sin(1/x) near 0).
  bool BreaksBetween(Knot& a, Knot& b) {
    for (const int order : {2, 1}) {
      const PointFunction points = analysis::CurvePoints(Evaluator(order), Slope(order), false);
      const CurvePoint left = points(a.x);
      const CurvePoint right = points(b.x);
      if (!left.valid || !right.valid) {
        return true;
      }
      const double tolerance = kSteadyShare * std::fabs(right.value - left.value);
      const Step step = ClassifyStep(left, right, tolerance, points);
      if (step.kind != StepKind::kContinuous) {
        Knot below = MakeKnot(step.left.x);
        Knot above = MakeKnot(step.right.x);
        return SecondCourse(a, below) != Course::kUnsteady &&
               SecondCourse(above, b) != Course::kUnsteady;
      }
    }
    return false;
  }

  // Checks that the columns tell the sign changes of f″ apart, refining those that do not;
  // without f‴ nothing is checked. An answer that could not be refined within the budget
  // says it is incomplete.
  void Refine() {
    if (Slope(2) == nullptr) {
      return;
    }
    for (std::size_t column = 0; column + 1 < m_vSamples.size(); ++column) {
      if (!Resolve(column, m_vSamples[column], m_vSamples[column + 1], 0)) {
        m_analysis.complete = false;
      }
      std::vector<Knot>& extra = m_vExtra[column];
      std::sort(extra.begin(), extra.end(), [](const Knot& a, const Knot& b) { return a.x < b.x; });
    }
  }

  Judgement JudgeAt(int order, double x, const Knot& left, const Knot& right) const {
    return analysis::JudgeAt(Evaluator(order), Slope(order), x, SampleOf(left, order),
                             SampleOf(right, order));
  }
  Judgement JudgeBetween(const Knot& left, const Knot& right) const {
    return analysis::JudgeBetween(Evaluator(0), Slope(0), SampleOf(left, 0), SampleOf(right, 0));
  }

  // The sign changes of f (order 0), f′ or f″ between neighbouring samples, or across a sample
  // that is 0 or has no value, by the sure signs; then between the knots inside the columns.
  void Watch(int order) {
    std::vector<Knot>& samples = m_vSamples;
    const std::size_t last = samples.size() - 1;
    std::size_t resume = 0;
    for (std::size_t k = 0; k < last; ++k) {
      if (k < resume || !OppositeSigns(Value(samples[k], order), Value(samples[k + 1], order))) {
        continue;
      }
      if (Sure(order, samples[k]) != 0 && Sure(order, samples[k + 1]) != 0) {
        Narrow(order, samples[k], samples[k + 1]);
      } else {
        resume = WatchUnsure(order, k, k + 1);
      }
    }
    for (std::size_t k = 1; k < last; ++k) {
      Knot& before = samples[k - 1];
      Knot& at = samples[k];
      Knot& after = samples[k + 1];
      const double value = Value(at, order);
      const bool across = OppositeSigns(Value(before, order), Value(after, order));
      if (across && value == 0) {
        if (Sure(order, before) != 0 && Sure(order, after) != 0) {
          PointSearch search = SearchOver(order, before, after, Way::kZeroSample);
          Conclude(search, at.x, JudgeAt(order, at.x, before, after), before, after);
        } else {
          WatchUnsure(order, k - 1, k + 1);
        }
      } else if (across && !Defined(value)) {
        if (Sure(order, before) != 0 && Sure(order, after) != 0) {
          Narrow(order, before, after);
        }
      } else if (order == 0 && !Defined(value) && !at.overflow && Defined(Value(before, 0)) &&
                 Defined(Value(after, 0))) {
        // A break between the samples beside, else a hole at the sample itself, which the
        // search between them need not land on.
        Judgement judgement = JudgeBetween(before, after);
        if (judgement.behaviour == Behaviour::kContinuous) {
          judgement = JudgeAt(0, at.x, before, after);
        }
        Judged(SearchOver(0, before, after, Way::kNoValue), judgement);
      }
    }
    for (std::size_t column = 0; column < m_vExtra.size(); ++column) {
      if (!m_vExtra[column].empty()) {
        WatchKnots(order, column);
      }
    }
    if (order == 0) {
      FindEndZeros();
      FindDomainEnds();
    }
  }

  // A sign change whose samples are not both sure: the nearest sure samples either side tell it;
  // of the same sign, it is rounding noise. Returns the sample from which the watch goes on.
  std::size_t WatchUnsure(int order, std::size_t left, std::size_t right) {
    std::vector<Knot>& samples = m_vSamples;
    const auto unsure = [&](std::size_t k) {
      return Defined(Value(samples[k], order)) && Sure(order, samples[k]) == 0;
    };
    while (left > 0 && unsure(left)) {
      --left;
    }
    while (right + 1 < samples.size() && unsure(right)) {
      ++right;
    }
    if (Sure(order, samples[left]) == 0 || Sure(order, samples[right]) == 0 ||
        !OppositeSigns(Value(samples[left], order), Value(samples[right], order))) {
      return right;
    }
    auto& narrowed = m_vNarrowed[static_cast<std::size_t>(order)];
    if (std::find(narrowed.begin(), narrowed.end(), std::pair(left, right)) == narrowed.end()) {
      narrowed.emplace_back(left, right);
      Narrow(order, samples[left], samples[right]);
    }
    return right;
  }

  // Sign changes that the knots inside a column show and its edges do not (two roots
  // beside a minimum within one column), each narrowed unless a point of the same search
  // already lies there.
  void WatchKnots(int order, std::size_t column) {
    std::vector<Knot*> row = {&m_vSamples[column]};
    for (Knot& knot : m_vExtra[column]) {
      row.push_back(&knot);
    }
    row.push_back(&m_vSamples[column + 1]);
    Knot* sure = nullptr;
    for (Knot* knot : row) {
      if (!Defined(Value(*knot, order))) {
        sure = nullptr;
        continue;
      }
      if (Sure(order, *knot) == 0) {
        continue;
      }
      if (sure != nullptr && OppositeSigns(Value(*sure, order), Value(*knot, order)) &&
          !FoundBetween(order, sure->x, knot->x)) {
        Narrow(order, *sure, *knot);
      }
      sure = knot;
    }
  }

  bool FoundBetween(int order, double low, double high) const {
    return std::any_of(m_analysis.points.begin(), m_analysis.points.end(),
                       [&](const MarkedPoint& point) {
                         return point.search.order == order && point.search.way != Way::kTouch &&
                                point.x >= low && point.x <= high;
                       });
  }

  // A root of f at an end of the range or of f's domain (sqrt(x) at 0), judged towards
  // the one side that has values: where f is exactly 0, not 0 by underflow.
  void FindEndZeros() {
    std::vector<Knot>& samples = m_vSamples;
    const std::size_t last = samples.size() - 1;
    for (std::size_t k = 0; k <= last; ++k) {
      const bool before = k > 0 && Defined(Value(samples[k - 1], 0));
      const bool after = k < last && Defined(Value(samples[k + 1], 0));
      if (Value(samples[k], 0) != 0 || before == after) {
        continue;
      }
      const std::size_t beside = before ? k - 1 : k + 1;
      if (Value(samples[beside], 0) == 0 ||
          analysis::BoundedAt(Evaluator(0), samples[k].x).underflow) {
        continue;
      }
      const Knot& low = samples[std::min(k, beside)];
      const Knot& high = samples[std::max(k, beside)];
      if (JudgeBetween(low, high).behaviour == Behaviour::kContinuous) {
        Add(PointKind::kRoot, samples[k].x, 0,
            SearchOver(0, samples[beside], samples[beside], Way::kEndZero));
      }
    }
  }

  // Where f's domain ends between two samples: a root where f goes to 0 (sqrt(x) at 0), a pole
  // where it grows without bound. A lone sample without value is no end (Watch judges it), nor is
  // an overflow (FindOverflowPoles).
  void FindDomainEnds() {
    const std::vector<Knot>& samples = m_vSamples;
    const std::size_t count = samples.size();
    const auto defined = [&](std::size_t k) { return k < count && Defined(Value(samples[k], 0)); };
    for (std::size_t k = 0; k < count; ++k) {
      if (!defined(k) || Value(samples[k], 0) == 0) {
        continue;
      }
      for (const bool right : {false, true}) {
        if (right ? k + 1 >= count : k == 0) {
          continue;
        }
        const std::size_t next = right ? k + 1 : k - 1;
        const bool beyond = right ? defined(k + 2) : k >= 2 && defined(k - 2);
        if (defined(next) || beyond || samples[next].overflow) {
          continue;
        }
        const DomainEnd end =
            analysis::JudgeEnd(Evaluator(0), Slope(0), SampleOf(samples[k], 0), samples[next].x);
        PointSearch search = SearchOver(0, samples[k], samples[next], Way::kDomainEnd);
        search.watchedBreaks = end.behaviour == Behaviour::kPole;
        if (end.behaviour == Behaviour::kPole) {
          MarkedPoint& point = Add(PointKind::kPole, end.end.x, end.end.value, search);
          (right ? point.left : point.right) = end.last.value;
        } else if (end.root) {
          Add(PointKind::kRoot, end.end.x, end.end.value, search);
        }
      }
    }
  }

  PointSearch SearchOver(int order, const Knot& left, const Knot& right, Way way) const {
    PointSearch search;
    search.way = way;
    search.order = order;
    search.left = left.x;
    search.leftValue = Value(left, order);
    search.right = right.x;
    search.rightValue = Value(right, order);
    return search;
  }

  // Narrows the sign change of the watched function between two knots.
  void Narrow(int order, const Knot& left, const Knot& right) {
    const Refinement refinement = analysis::RefineSignChange(
        Evaluator(order), Slope(order), SampleOf(left, order), SampleOf(right, order));
    PointSearch search = SearchOver(order, left, right, Way::kSignChange);
    search.newtonSteps = refinement.newtonSteps;
    search.bisectionSteps = refinement.bisectionSteps;
    search.secant = Slope(order) == nullptr;
    const double x = refinement.best.x;
    Conclude(search, x, JudgeAt(order, x, left, right), left, right);
  }

  // What a sign change of the watched function at x makes of f there.
  void Conclude(PointSearch search, double x, const Judgement& watched, const Knot& left,
                const Knot& right) {
    const bool watchedBreaks =
        watched.behaviour == Behaviour::kPole || watched.behaviour == Behaviour::kJump;
    search.watchedBreaks = watchedBreaks;
    if (search.order == 0) {
      if (watched.behaviour == Behaviour::kContinuous) {
        if (NearZero(0, x, left, right)) {
          Add(PointKind::kRoot, x, watched.at.value, search);
        }
      } else {
        Judged(search, watched);
      }
      return;
    }
    Judgement function = JudgeAt(0, x, left, right);
    if (function.behaviour == Behaviour::kContinuous && watchedBreaks && watched.at.x != x) {
      // Where the watched function jumps, it changes sign at the x written shortest
      // between its sides (2*sign(x) at 0, not at -1e-32).
      const Judgement there = JudgeAt(0, watched.at.x, left, right);
      if (there.behaviour == Behaviour::kContinuous) {
        x = watched.at.x;
        function = there;
      }
    }
    if (function.behaviour != Behaviour::kContinuous) {
      Judged(search, function);
      return;
    }
    if (!watchedBreaks && !NearZero(search.order, x, left, right)) {
      return;
    }
    const double value = function.at.value;
    if (search.order == 2) {
      Add(PointKind::kInflection, x, value, search);
      return;
    }
    Add(search.leftValue < 0 ? PointKind::kMinimum : PointKind::kMaximum, x, value, search);
    if (Touches(analysis::AsRead(x))) {
      search.way = Way::kTouch;
      Add(PointKind::kRoot, x, value, search);
    }
  }

  // Whether the watched function at x is within a thousandth of its size at the bracket's ends,
  // or its error. Values that are noise of their own size (sin(1/x) near 0) make no root.
  bool NearZero(int order, double x, const Knot& left, const Knot& right) const {
    const BoundedSample at = analysis::BoundedAt(Evaluator(order), analysis::AsRead(x));
    if (std::isnan(at.value)) {
      return true;
    }
    const double ends =
        kNearZeroShare * std::max(std::fabs(Value(left, order)), std::fabs(Value(right, order)));
    return std::fabs(at.value) <= ends || (analysis::SureSign(at) == 0 && at.error <= ends);
  }

  // Whether f reaches 0 at the extremum x without changing sign: |f| within its error, or within
  // what f′ and f″ let it change to the next double (sin(x)^2 near π is 1.5e-32).
  bool Touches(double x) const {
    const BoundedSample at = analysis::BoundedAt(Evaluator(0), x);
    if (std::isnan(at.value) || at.underflow) {
      return false;
    }
    const double step = analysis::Resolution(x);
    double allowed = at.error;
    for (int order = 1; order <= 2; ++order) {
      double value = 0;
      if (analysis::ValueAt(Evaluator(order), x, value)) {
        allowed += std::fabs(value) * (order == 1 ? step : step * step / 2);
      }
    }
    return std::fabs(at.value) <= allowed;
  }

  // A pole, a jump or a hole where the judgement placed it; a gap of the domain is none.
  void Judged(const PointSearch& search, const Judgement& function) {
    switch (function.behaviour) {
      case Behaviour::kPole:
      case Behaviour::kJump: {
        MarkedPoint& point =
            Add(function.behaviour == Behaviour::kPole ? PointKind::kPole : PointKind::kJump,
                function.at.x, function.at.value, search);
        point.left = function.below.value;
        point.right = function.above.value;
        return;
      }
      case Behaviour::kHole:
        Add(PointKind::kHole, function.at.x, function.at.value, search);
        return;
      case Behaviour::kContinuous:
      case Behaviour::kGap:
        return;
    }
  }

  MarkedPoint& Add(PointKind kind, double x, double value, const PointSearch& search) {
    MarkedPoint& point = m_analysis.points.emplace_back();
    point.kind = kind;
    point.x = analysis::AsRead(x) + 0.0;  // as the evaluators read it, and no -0
    point.value = value + 0.0;
    // f at the x as listed, where x itself was not (a text that writes a digit after x
    // reads more than x's 32 decimals).
    if (point.x != x && kind != PointKind::kHole && kind != PointKind::kPole &&
        kind != PointKind::kJump) {
      double there = 0;
      point.value = analysis::ValueAt(Evaluator(0), point.x, there) ? there + 0.0 : kNaN;
    }
    point.left = point.right = kNaN;
    point.search = search;
    return point;
  }

  // Columns over which f changes by more than its slope allows: a jump that no sign
  // change shows (sign(x)+2).
  void FindSteps() {
    const std::vector<Knot>& samples = m_vSamples;
    const auto f = [&](std::size_t k) { return Value(samples[k], 0); };
    const auto slope = [&](std::size_t k) { return Value(samples[k], 1); };
    const auto change = [&](std::size_t k) {
      return k + 1 < samples.size() ? std::fabs(f(k + 1) - f(k)) : kNaN;
    };
    for (std::size_t k = 0; k + 1 < samples.size(); ++k) {
      if (!Defined(f(k)) || !Defined(f(k + 1)) || OppositeSigns(f(k), f(k + 1))) {
        continue;
      }
      double allowed = 0;
      if (Defined(slope(k)) && Defined(slope(k + 1))) {
        allowed = kStepAllowance * std::fabs(m_dWidth) *
                  std::max(std::fabs(slope(k)), std::fabs(slope(k + 1)));
      } else {
        // Without a slope, the changes over the columns beside.
        const double before = k > 0 ? change(k - 1) : kNaN;
        const double after = change(k + 1);
        if (!Defined(before) && !Defined(after)) {
          continue;
        }
        allowed = 2 * kStepAllowance *
                  std::max(Defined(before) ? before : 0.0, Defined(after) ? after : 0.0);
      }
      // Rounding in f's own value is no step.
      allowed += 64 * std::numeric_limits<double>::epsilon() *
                 std::max(std::fabs(f(k)), std::fabs(f(k + 1)));
      if (!(change(k) > allowed)) {
        continue;
      }
      PointSearch search = SearchOver(0, samples[k], samples[k + 1], Way::kStep);
      search.watchedBreaks = true;
      Judged(search, JudgeBetween(samples[k], samples[k + 1]));
    }
  }

  // Stretches where f overflows: a pole at an end where f leaps there from far below or from no
  // value (e^(1/x) right of 0), else at the shortest x inside where f has none (1/x^100 at 0).
  // Growing into it smoothly at both ends is no pole (e^x beyond 709.78).
  void FindOverflowPoles() {
    const std::vector<Knot>& samples = m_vSamples;
    for (std::size_t first = 0; first < samples.size(); ++first) {
      if (!samples[first].overflow) {
        continue;
      }
      std::size_t last = first;
      while (last + 1 < samples.size() && samples[last + 1].overflow) {
        ++last;
      }
      bool found = false;
      if (first > 0) {
        found = OverflowEdge(samples[first], samples[first - 1]) || found;
      }
      if (last + 1 < samples.size()) {
        found = OverflowEdge(samples[last], samples[last + 1]) || found;
      }
      const double inside =
          analysis::AsRead(analysis::ShortestBetween(samples[first].x, samples[last].x));
      double value = 0;
      if (!found && Evaluator(0).EvaluateAt(inside, value) < 0) {
        PointSearch search = SearchOver(0, samples[first], samples[last], Way::kOverflow);
        search.watchedBreaks = true;
        Add(PointKind::kPole, inside, kNaN, search);
      }
      first = last;
    }
  }

  // The edge between the overflowing sample `over` and `other`, halved to neighbouring x: true,
  // with a pole listed, where f leaps into the overflow.
  bool OverflowEdge(const Knot& over, const Knot& other) {
    double inside = over.x;
    double outside = other.x;
    double outsideValue = Value(other, 0);
    for (int k = 0; k < kMostHalvings; ++k) {
      const double middle = inside + (outside - inside) / 2;
      if (analysis::AsRead(middle) == analysis::AsRead(inside) ||
          analysis::AsRead(middle) == analysis::AsRead(outside)) {
        break;
      }
      double value = 0;
      const int code = Evaluator(0).EvaluateAt(middle, value);
      if (code >= 0 && std::isinf(value)) {
        inside = middle;
      } else {
        outside = middle;
        outsideValue = code >= 0 ? value : kNaN;
      }
    }
    if (Defined(outsideValue) && std::fabs(outsideValue) > analysis::kLeapBelowOverflow *
                                                               std::numeric_limits<double>::max()) {
      return false;
    }
    PointSearch search = SearchOver(0, other, over, Way::kOverflow);
    search.watchedBreaks = true;
    const double x = analysis::AsRead(analysis::ShortestBetween(outside, inside));
    MarkedPoint& point = Add(PointKind::kPole, x, kNaN, search);
    // f beside the pole: the value it leaps from on one side (at the end of the halving, or
    // just beside the pole where that has none), none that a double holds on the other.
    double beside = outsideValue;
    if (!Defined(beside)) {
      const double step = 2 * analysis::Resolution(x);
      analysis::ValueAt(Evaluator(0), other.x < over.x ? x - step : x + step, beside);
    }
    (other.x < over.x ? point.left : point.right) = beside;
    double value = 0;
    if (Evaluator(0).EvaluateAt(x, value) >= 0 && std::isfinite(value)) {
      point.value = value;
    }
    return true;
  }

  // In the order of x, each point once: the searches of f, f′ and f″ can meet at one
  // pole, a few units in the last place apart.
  Analysis Tidy() {
    std::vector<MarkedPoint>& points = m_analysis.points;
    // A break that halving placed at the range's end may lie a unit beyond it.
    const double from = m_vSamples.front().x;
    const double to = m_vSamples.back().x;
    std::erase_if(points,
                  [&](const MarkedPoint& point) { return !(point.x >= from && point.x <= to); });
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
    const double width = std::fabs(m_dWidth);
    std::vector<MarkedPoint> kept;
    kept.reserve(points.size());
    for (MarkedPoint& point : points) {
      const double near = std::max(8 * analysis::Resolution(point.x), 1e-6 * width);
      const bool again = std::any_of(kept.rbegin(), kept.rend(), [&](const MarkedPoint& other) {
        return group(other.kind) == group(point.kind) && point.x - other.x <= near;
      });
      if (!again) {
        kept.push_back(std::move(point));
      }
    }
    // Beside a break the derivative texts lose digits to cancellation (f″ of atan(1/x) is 0 at
    // 9e-10): extrema and inflections within a column of it are dropped, and a root at a hole is
    // it.
    std::vector<std::pair<double, PointKind>> breaks;
    for (const MarkedPoint& point : kept) {
      if (group(point.kind) == 3) {
        breaks.emplace_back(point.x, point.kind);
      }
    }
    std::erase_if(kept, [&](const MarkedPoint& point) {
      const int kind = group(point.kind);
      return kind != 3 && std::any_of(breaks.begin(), breaks.end(), [&](const auto& at) {
               return at.second == PointKind::kHole
                          ? point.x == at.first
                          : kind != 0 && std::fabs(point.x - at.first) < width;
             });
    });
    points = std::move(kept);
    return std::move(m_analysis);
  }

  const std::vector<std::unique_ptr<PointEvaluator>>& m_evaluators;
  double m_dWidth;
  std::vector<Knot> m_vSamples;             // at the columns' edges
  std::vector<std::vector<Knot>> m_vExtra;  // inside each column, in the order of x
  std::array<std::vector<std::pair<std::size_t, std::size_t>>, 3> m_vNarrowed;
  int m_nRefinementBudget = 0;
  Analysis m_analysis;
};

}  // namespace

int FormAnalysedTexts(std::string_view function, AnalysedTexts& texts,
                      const Parameters* parameters) {
  std::vector<std::string> earlier;
  CalculatedDerivative third = CalculateAndDifferentiate(
      function, {.order = 3, .earlier = &earlier, .parameters = parameters});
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

FunctionAnalyser::FunctionAnalyser(AnalysedTexts texts, const Parameters* parameters)
    : m_texts(std::move(texts)) {
  for (const std::string* text : {&m_texts.function, &m_texts.first, &m_texts.second}) {
    m_vEvaluators.push_back(std::make_unique<PointEvaluator>(*text, kDecimals, parameters));
  }
  m_vEvaluators.push_back(
      m_texts.third ? std::make_unique<PointEvaluator>(*m_texts.third, kDecimals, parameters)
                    : nullptr);
}

FunctionAnalyser FunctionAnalyser::Difference(const FunctionAnalyser& f,
                                              const FunctionAnalyser& g) {
  FunctionAnalyser difference;
  const auto text = [](const std::string& minuend, const std::string& subtrahend) {
    return "(" + minuend + ")-(" + subtrahend + ")";
  };
  difference.m_texts.function = text(f.m_texts.function, g.m_texts.function);
  difference.m_texts.first = text(f.m_texts.first, g.m_texts.first);
  difference.m_texts.second = text(f.m_texts.second, g.m_texts.second);
  const bool third = f.m_texts.third && g.m_texts.third;
  if (third) {
    difference.m_texts.third = text(*f.m_texts.third, *g.m_texts.third);
  }
  for (std::size_t order = 0; order < kOrders; ++order) {
    difference.m_vEvaluators.push_back(
        order < 3 || third ? std::make_unique<PointEvaluator>(PointEvaluator::Difference(
                                 *f.m_vEvaluators[order], *g.m_vEvaluators[order]))
                           : nullptr);
  }
  return difference;
}

Analysis FunctionAnalyser::Analyse(double from, double to, int columns) const {
  if (!std::isfinite(from) || !std::isfinite(to) || !(from < to) || columns < 1) {
    return {};
  }
  return RangeScan(m_vEvaluators, from, to, std::min(columns, analysis::kMostColumns)).Run();
}

Analysis Analyse(const AnalysedTexts& texts, double from, double to, int columns,
                 const Parameters* parameters) {
  return FunctionAnalyser(texts, parameters).Analyse(from, to, columns);
}

}  // namespace dervala
