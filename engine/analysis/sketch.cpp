/*
 * Turns the text of a function into a curve sketch: its range, domain, symmetry, period,
 * asymptotes, sign tables, extrema, value range and intercepts. What the function's tree can tell
 * is asked first; where it cannot decide, sampled values with rounding bounds are used, and limits
 * and table intervals found that way are marked as numerical. SketchCurve hands an empty sketch to
 * one Sketcher, whose Run picks the x range, analyses f and, where a third derivative exists, f′
 * as well, and then fills the sketch step by step. The steps share the marked points and the
 * sketch itself, so each may read what earlier ones wrote and their order matters.
 */
#include "sketch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "analysis.h"
#include "context/context.h"
#include "differentiate/differentiate.h"
#include "language/language.h"
#include "sign_change.h"
#include "sketch_limits.h"
#include "sketch_parts.h"

namespace dervala {

namespace {

using analysis::BoundAt;
using analysis::BoundedAt;
using analysis::BoundedSample;
using analysis::kUnbounded;
using analysis::SampleBetween;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The range chosen without one asked for reaches this far at least.
constexpr double kDefaultReach = 10;
// Parity and period are checked at these x (and their negatives, and x + period).
constexpr double kSymmetryPoints[] = {0.05, 0.15, 0.3, 0.45, 0.7,  0.9,  1.3,
                                      2.1,  3.7,  5.3, 7.9,  12.7, 25.1, 60.3};
constexpr double kPeriodPoints[] = {-2.3, -0.7, 0.4, 1.1, 2.9, 4.6};
// Values agree where they differ by no more than their rounding bounds and this share.
constexpr double kAgreeShare = 1e-9;

bool HasValue(const BoundedSample& sample) { return !std::isnan(sample.value); }

// The share is absolute for small values and relative for large ones: 0 and 5e-10 agree because
// the scale is at least 1, while at 1e6 the share allows a difference of 1e-3. A NaN on either
// side makes the comparison false, so callers test HasValue first.
bool Agree(const BoundedSample& a, double b, double bError) {
  return std::fabs(a.value - b) <=
         2 * (a.error + bError) + kAgreeShare * std::max({1.0, std::fabs(a.value), std::fabs(b)});
}

// The smallest of 1, 2 and 5 times a power of ten at or above `value`.
double NiceAbove(double value) {
  // The value must be positive and finite, since the logarithm is taken and the loop ends only
  // once a step reaches it; the widening in ChooseRange checks this. For 37.5 the power is 10, and
  // 10 and 20 are too small, so 50 is returned.
  double power = std::pow(10.0, std::floor(std::log10(value)));
  for (;;) {
    for (const double step : {1.0, 2.0, 5.0}) {
      if (step * power >= value) {
        return step * power;
      }
    }
    // Reached when even 5 times the power falls short: 60 starts at 10, fails at 50 and succeeds
    // at 100 on the next pass.
    power *= 10;
  }
}

// The intervals mirror each other about 0, and so do the periodic exclusions.
bool Symmetric(const SketchDomain& domain) {
  // A domain that is undecided or known only in part cannot support a proof, so it counts as not
  // symmetric.
  if (!domain.decided || !domain.whole) {
    return false;
  }
  // Equality is tested first because two infinite ends would give NaN when subtracted.
  const auto near = [](double a, double b) {
    return a == b || std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
  };
  for (const SketchInterval& interval : domain.intervals) {
    // An interval may be its own mirror, as [-2, 2] is. Whether the ends are included must match
    // crosswise: [1, 3) needs a partner (-3, -1].
    const bool mirrored = std::any_of(domain.intervals.begin(), domain.intervals.end(),
                                      [&](const SketchInterval& other) {
                                        return near(other.low.value, -interval.high.value) &&
                                               near(other.high.value, -interval.low.value) &&
                                               other.low.included == interval.high.included &&
                                               other.high.included == interval.low.included;
                                      });
    if (!mirrored) {
      return false;
    }
  }
  if (domain.excluded) {
    // offset + k*step is symmetric where 2*offset is a multiple of step.
    const double times = 2 * domain.excluded->offset.value / domain.excluded->step.value;
    // Exclusions at pi/2 + k*pi give a quotient of 1 and pass; an offset of 0.25 with step 1 gives
    // 0.5, half a step away from any whole number, and fails.
    return std::fabs(times - std::round(times)) < 1e-9;
  }
  return true;
}

// Looks for counterexamples to evenness and oddness at the sample points, keeping the first x
// found for each; NaN in notEvenAt or notOddAt means that none has turned up. Samples can refute a
// symmetry but not prove it: a proof needs the tree's parity and a symmetric domain too.
SketchSymmetry SymmetryOf(const TreeFacts& facts, const SketchDomain& domain,
                          const PointEvaluator& function) {
  SketchSymmetry symmetry;
  symmetry.mirrored = facts.mirrored;
  for (const double x : kSymmetryPoints) {
    const BoundedSample at = BoundedAt(function, x);
    const BoundedSample mirror = BoundedAt(function, -x);
    if (HasValue(at) != HasValue(mirror)) {
      // With a value on one side of 0 only, f is neither even nor odd, so one witness serves both;
      // it is the x where f does have a value.
      const double witness = HasValue(at) ? x : -x;
      symmetry.notEvenAt = std::isnan(symmetry.notEvenAt) ? witness : symmetry.notEvenAt;
      symmetry.notOddAt = std::isnan(symmetry.notOddAt) ? witness : symmetry.notOddAt;
      continue;
    }
    if (!HasValue(at)) {
      continue;
    }
    // Counts only the pairs with a value on both sides, so it tells how much evidence stands
    // behind a symmetry that was not refuted.
    ++symmetry.checked;
    if (std::isnan(symmetry.notEvenAt) && !Agree(mirror, at.value, at.error)) {
      symmetry.notEvenAt = x;
    }
    if (std::isnan(symmetry.notOddAt) && !Agree(mirror, -at.value, at.error)) {
      symmetry.notOddAt = x;
    }
  }
  // f(-0) is f(0): an odd f is 0 there.
  if (const BoundedSample zero = BoundedAt(function, 0);
      std::isnan(symmetry.notOddAt) && analysis::SureSign(zero) != 0) {
    // Recorded only when the value at 0 differs from 0 by more than its rounding error, so a tiny
    // residue does not refute an odd function.
    symmetry.notOddAt = 0;
  }
  const bool evenSeen = std::isnan(symmetry.notEvenAt);
  const bool oddSeen = std::isnan(symmetry.notOddAt);
  const bool symmetric = Symmetric(domain);
  // All three must hold: the tree's parity, a domain that mirrors itself and no counterexample
  // among the samples. Where the tree is silent, surviving the samples sets neither the symmetry
  // nor the proof.
  if (symmetric && facts.parity == TreeParity::kEven && evenSeen) {
    symmetry.symmetry = Symmetry::kEven;
    symmetry.proved = true;
  } else if (symmetric && facts.parity == TreeParity::kOdd && oddSeen) {
    symmetry.symmetry = Symmetry::kOdd;
    symmetry.proved = true;
  } else if (!evenSeen && !oddSeen) {
    symmetry.symmetry = Symmetry::kNeither;
  }
  return symmetry;
}

// Takes the period from the tree and tests it against values; it does not search for a period of
// its own. One contradiction drops the period and is recorded, so that later steps treat f as not
// periodic. A constant is left without a period.
SketchPeriod PeriodOf(const TreeFacts& facts, const PointEvaluator& function) {
  SketchPeriod found;
  if (!facts.period || facts.constant) {
    return found;
  }
  const double period = facts.period->value;
  for (const double x : kPeriodPoints) {
    const BoundedSample at = BoundedAt(function, x);
    const BoundedSample later = BoundedAt(function, x + period);
    // x + period is rounded, which shifts the value a little, so an extra share is added to the
    // error. For a value of 100 that makes the margin 3e-7 on top of the rounding bounds: twice
    // 1e-7 from here and 1e-7 from Agree.
    if (HasValue(at) != HasValue(later) ||
        (HasValue(at) && !Agree(later, at.value, at.error + 1e-9 * std::fabs(at.value)))) {
      found.contradicted = true;
      return found;
    }
    found.checked += HasValue(at) ? 1 : 0;
  }
  found.period = facts.period;
  return found;
}

// Translates a limit read from the tree. An unknown one comes back as a default SketchLimit
// without rules, which the callers recognise by its kNotDecided kind and then turn to sampled
// values.
SketchLimit FromTree(const TreeLimit& limit, const std::vector<std::string>& rules) {
  SketchLimit found;
  switch (limit.kind) {
    case TreeLimit::Kind::kUnknown:
      return found;
    case TreeLimit::Kind::kFinite:
      found.kind = SketchLimit::Kind::kFinite;
      found.value = limit.value.value;
      found.shown = limit.value.shown;
      found.text = limit.value.text;
      break;
    case TreeLimit::Kind::kPlusInfinity:
      found.kind = SketchLimit::Kind::kPlusInfinity;
      break;
    case TreeLimit::Kind::kMinusInfinity:
      found.kind = SketchLimit::Kind::kMinusInfinity;
      break;
    case TreeLimit::Kind::kOscillates:
      // Oscillation is an answer, not a gap: kNone says that no limit exists, so LimitOf does not
      // go on to sample.
      found.kind = SketchLimit::Kind::kNone;
      break;
  }
  found.rules = rules;
  return found;
}

// The tree's limit, or where it cannot say, the values' along the sequence.
SketchLimit LimitOf(const TreeLimit& tree, const std::vector<std::string>& rules,
                    const std::string& text, int direction) {
  SketchLimit limit = FromTree(tree, rules);
  if (limit.kind == SketchLimit::Kind::kNotDecided) {
    // The text is evaluated only here, so it must describe the same function as the tree limit
    // passed with it.
    limit = analysis::LimitAtInfinity(PointEvaluator(text, 32), direction);
  }
  return limit;
}

// y = m*x + c in the language: "x", "-x+1", "2*x-pi/2".
std::string LineText(const std::string& slope, const std::string& intercept) {
  // Slopes of 1 and -1 drop the factor. Slope "2" with intercept "-pi/2" gives "2*x-pi/2": a
  // leading minus serves as the operator, otherwise a plus is added. The intercept must not be
  // empty, as its first character is read.
  std::string line = slope == "1" ? "x" : slope == "-1" ? "-x" : slope + "*x";
  if (intercept != "0") {
    line += (intercept.front() == '-' ? "" : "+") + intercept;
  }
  return line;
}

// Works in stages, each needed only if the one before leaves a slanted line possible: the limit of
// f, then of f/x for the slope m, then of f - m*x for the intercept. For 2*x+3+1/x the limits are
// infinity, 2 and 3, which gives y = 2*x+3. A stage that cannot be decided returns with the
// asymptote left at its default, which is distinct from kNone, the finding that there is none.
EndBehaviour EndOf(int direction, const std::string& function, bool reached, bool periodic) {
  EndBehaviour end;
  end.direction = direction;
  end.reached = reached;
  if (!reached) {
    return end;
  }
  // A periodic function that is not constant has no limit at infinity, so the tree and the samples
  // need not be asked.
  if (periodic) {
    end.periodic = true;
    end.value.kind = SketchLimit::Kind::kNone;
    end.asymptote = EndBehaviour::Asymptote::kNone;
    return end;
  }
  const TreeEnd tree = TreeEndBehaviour(function, direction);
  end.value = LimitOf(tree.value, tree.rules, function, direction);
  if (end.value.Finite()) {
    end.asymptote = EndBehaviour::Asymptote::kHorizontal;
    end.equation = "y = " + end.value.text;
    end.equationShown = "y = " + end.value.shown;
    return end;
  }
  if (end.value.kind == SketchLimit::Kind::kNone) {
    end.asymptote = EndBehaviour::Asymptote::kNone;
    return end;
  }
  if (!end.value.Infinite()) {
    return end;
  }
  end.slope = LimitOf(tree.slope, {}, "(" + function + ")/x", direction);
  // An infinite slope (x^2, where f/x is x) or a slope of 0 (sqrt(x)) means that f goes to
  // infinity without following a slanted line.
  if (end.slope.Infinite() || end.slope.kind == SketchLimit::Kind::kNone ||
      (end.slope.Finite() && end.slope.value == 0)) {
    end.asymptote = EndBehaviour::Asymptote::kNone;
    return end;
  }
  if (!end.slope.Finite()) {
    return end;
  }
  // The tree is asked for f - m*x with m as found, numerically or not (x+sin(x) - x).
  const std::string rest = "(" + function + ")-(" + end.slope.text + ")*x";
  // The tree's own intercept belongs to the slope the tree found. When the slope came from samples
  // instead, the tree is asked afresh about the difference formed with that slope.
  const TreeEnd restEnd = end.slope.numerically ? TreeEndBehaviour(rest, direction) : tree;
  end.intercept =
      LimitOf(end.slope.numerically ? restEnd.value : tree.intercept, {}, rest, direction);
  if (end.intercept.Finite()) {
    end.asymptote = EndBehaviour::Asymptote::kOblique;
    end.equation = "y = " + LineText(end.slope.text, end.intercept.text);
    end.equationShown = "y = " + LineText(end.slope.shown, end.intercept.shown);
  } else if (end.intercept.kind != SketchLimit::Kind::kNotDecided) {
    end.asymptote = EndBehaviour::Asymptote::kNone;
  }
  return end;
}

// Beside a break of f, from one side: the tree's rules, else the values.
SketchLimit BesideOf(const std::string& function, const PointEvaluator& evaluator, double x,
                     int direction, double reach) {
  // Unlike LimitOf, this also samples when the tree says that there is no limit; `reach` is passed
  // on to that numerical search.
  const TreeEnd tree = TreeLimitBeside(function, x, direction);
  SketchLimit limit = FromTree(tree.value, {});
  if (limit.kind == SketchLimit::Kind::kNotDecided || limit.kind == SketchLimit::Kind::kNone) {
    limit = analysis::LimitBeside(evaluator, x, direction, reach);
  }
  return limit;
}

// These kinds interrupt the continuity of f. They cut the pieces in Range and split the sign
// tables, whereas extrema, inflections and roots do not count as breaks.
bool IsBreak(PointKind kind) {
  return kind == PointKind::kPole || kind == PointKind::kJump || kind == PointKind::kHole;
}

// The domain's intervals within [low, high] (either end may be infinite).
std::vector<SketchInterval> Clipped(const SketchDomain& domain, double low, double high,
                                    const SketchBound& lowEnd, const SketchBound& highEnd) {
  std::vector<SketchInterval> pieces;
  for (const SketchInterval& interval : domain.intervals) {
    SketchInterval piece = interval;
    // The comparisons are strict, so an interval that only touches the range at one point is kept.
    if (piece.high.value < low || piece.low.value > high) {
      continue;
    }
    // An interval that runs to or past the limit takes the caller's bound, with its shown form and
    // inclusion: the whole line clipped to -10 and 10 becomes the piece between those bounds. With
    // an infinite limit the interval keeps its own end.
    if (piece.low.value <= low && std::isfinite(low)) {
      piece.low = lowEnd;
    }
    if (piece.high.value >= high && std::isfinite(high)) {
      piece.high = highEnd;
    }
    pieces.push_back(piece);
  }
  return pieces;
}

// What the range of f draws on at one end of a piece where f is continuous: a value it
// takes, or a limit it nears.
struct Candidate {
  // May be plus or minus kUnbounded; such a candidate is never attained.
  double value = 0;
  bool attained = false;
  bool numerically = false;
};

// An undecided or absent limit gives no candidate, and Range then gives up on the whole result,
// because an end that is not known could hold the lowest or highest value.
std::optional<Candidate> FromLimit(const SketchLimit& limit) {
  switch (limit.kind) {
    case SketchLimit::Kind::kFinite:
      return Candidate{limit.value, false, limit.numerically};
    case SketchLimit::Kind::kPlusInfinity:
      return Candidate{kUnbounded, false, limit.numerically};
    case SketchLimit::Kind::kMinusInfinity:
      return Candidate{-kUnbounded, false, limit.numerically};
    case SketchLimit::Kind::kNotDecided:
    case SketchLimit::Kind::kNone:
      break;
  }
  return std::nullopt;
}

// Carries one sketch from request to result. It keeps references to both, so they must outlive it,
// and Run is meant to be called once on a fresh sketch.
class Sketcher {
 public:
  Sketcher(const SketchRequest& request, CurveSketch& sketch)
      : m_request(request), m_sketch(sketch) {}

  void Run() {
    AnalysedTexts texts;
    // A negative code is a failure; it is stored in the sketch and the rest stays empty.
    if (const int code = FormAnalysedTexts(m_request.function, texts); code < 0) {
      m_sketch.failure = code;
      return;
    }
    // The length is checked before any analysis, so a text that may be too long is refused with
    // kTooLong before the costly steps begin.
    for (const std::string* text : {&texts.function, &texts.first, &texts.second}) {
      if (PointEvaluator(*text, 32).MayBeTooLong()) {
        m_sketch.failure = kTooLong;
        return;
      }
    }
    m_sketch.function = texts.function;
    m_sketch.first = texts.first;
    m_sketch.second = texts.second;
    m_pFunction = std::make_unique<PointEvaluator>(texts.function, 32);
    m_pFirst = std::make_unique<PointEvaluator>(texts.first, 32);
    m_pSecond = std::make_unique<PointEvaluator>(texts.second, 32);
    if (texts.third) {
      m_pThird = std::make_unique<PointEvaluator>(*texts.third, 32);
    }
    m_sketch.facts = ReadTreeFacts(texts.function);
    const TreeFacts& facts = m_sketch.facts;
    m_firstFacts = ReadTreeFacts(texts.first);
    m_secondFacts = ReadTreeFacts(texts.second);

    m_plan = analysis::PlanDomain(facts);
    // Must come after the facts and the evaluators, which it reads, and before Analyse, which
    // needs the ends it sets.
    ChooseRange(m_plan);
    m_points = Analyse(texts, m_sketch.from, m_sketch.to, analysis::kSketchColumns);
    m_sketch.complete = m_points.complete;
    // Where the range holds more turns than the analysis tells apart, nothing more is
    // searched for: the conditions the tree does not bound and the turns of f′ are left
    // undecided, so that such a text costs little more than its points do.
    m_sketch.domain = analysis::BuildDomain(facts, m_plan, m_sketch.fromBound, m_sketch.toBound,
                                            *m_pFunction, m_points.complete);
    // With no interval known, the full range stands in so that the sign tables have something to
    // cover. The domain stays marked as undecided, so Range still reports no result.
    if (!m_sketch.domain.decided && m_sketch.domain.intervals.empty()) {
      m_sketch.domain.intervals.push_back({m_sketch.fromBound, m_sketch.toBound});
    }
    m_sketch.symmetry = SymmetryOf(facts, m_sketch.domain, *m_pFunction);
    m_sketch.period = PeriodOf(facts, *m_pFunction);
    m_bPeriodic = m_sketch.period.period.has_value();
    if (texts.third && m_points.complete) {
      // The same analysis is run one derivative up, with f′ in the place of f. Its roots are then
      // the flat points of f, and its turns are where f″ changes sign.
      m_slopePoints = Analyse({texts.first, texts.second, *texts.third, std::nullopt},
                              m_sketch.from, m_sketch.to, analysis::kSketchColumns);
      m_bSlopePoints = true;
      // Overwriting is enough here: this branch is entered only if the points of f were complete,
      // so the flag ends up true only when both analyses were.
      m_sketch.complete = m_slopePoints.complete;
    }

    // The order is binding. Tables reads the ends found by Ends; Range reads those ends, the
    // asymptotes, the monotonicity table and the extrema; Intercepts reads whether the tables
    // cover the whole line.
    Ends();
    Vertical();
    Tables();
    Points();
    Range();
    Intercepts();
  }

 private:
  void ChooseRange(const analysis::DomainPlan& plan) {
    // Both ends must be given; otherwise the range is chosen here.
    if (m_request.from && m_request.to) {
      m_sketch.from = *m_request.from;
      m_sketch.to = *m_request.to;
      m_sketch.fromBound = BoundAt(m_sketch.from, true);
      m_sketch.toBound = BoundAt(m_sketch.to, true);
      return;
    }
    m_sketch.chosenRange = true;
    const TreeFacts& facts = m_sketch.facts;
    // One period on each side of 0: for sin(x) the range runs from -2*pi to 2*pi. The exact texts
    // are kept beside the doubles, the left one made by putting a minus before the period's.
    if (facts.period && !facts.constant) {
      m_sketch.choice = RangeChoice::kTwoPeriods;
      m_sketch.from = -facts.period->value;
      m_sketch.to = facts.period->value;
      m_sketch.fromBound =
          BoundAt(m_sketch.from, true, "-" + facts.period->shown, "-" + facts.period->text);
      m_sketch.toBound = BoundAt(m_sketch.to, true, facts.period->shown, facts.period->text);
      return;
    }
    m_sketch.choice = RangeChoice::kDefault;
    double reach = kDefaultReach;
    // Leaves a quarter of the bound as margin and rounds up to a nice number. A bound of 8 gives
    // 10 and keeps the default reach; a bound of 9 gives 11.25 and so 20. The range only ever
    // grows, and m_sketch.reach records a bound that made it grow.
    const auto widen = [&](double bound) {
      if (std::isfinite(bound) && bound > 0 && NiceAbove(1.25 * bound) > reach) {
        reach = NiceAbove(1.25 * bound);
        m_sketch.choice = RangeChoice::kWidened;
        m_sketch.reach = std::max(m_sketch.reach, bound);
      }
    };
    // The root bounds of f′ and f″ count as well as that of f, so that turns and inflections also
    // fall inside the range.
    for (const TreeFacts* derivative : {&facts, static_cast<const TreeFacts*>(&m_firstFacts),
                                        static_cast<const TreeFacts*>(&m_secondFacts)}) {
      if (derivative->rational) {
        widen(derivative->rational->rootBound);
      }
    }
    for (const analysis::DomainSplit& split : plan.splits) {
      widen(std::fabs(split.x));
    }
    m_sketch.from = -reach;
    m_sketch.to = reach;
    m_sketch.fromBound = BoundAt(-reach, true);
    m_sketch.toBound = BoundAt(reach, true);
    // A domain of the tree that ends on a side ends the range there; one that needs the
    // analysis of a range to tell where it ends is not narrowed.
    if (!plan.local.empty()) {
      return;
    }
    // A trial domain, built without the further search that Run allows later, since no points have
    // been analysed yet. It serves only to find where the domain ends and is then dropped.
    const SketchDomain whole = analysis::BuildDomain(facts, plan, m_sketch.fromBound,
                                                     m_sketch.toBound, *m_pFunction, false);
    if (whole.decided && whole.whole && !whole.intervals.empty()) {
      const SketchBound& low = whole.intervals.front().low;
      const SketchBound& high = whole.intervals.back().high;
      // For ln(x) the domain starts at 0, so a range from -10 to 10 becomes one from 0 to 10.
      if (std::isfinite(low.value) && low.value > m_sketch.from) {
        m_sketch.from = low.value;
        m_sketch.fromBound = BoundAt(low.value, true, low.shown, low.text);
        m_sketch.narrowed = true;
      }
      // Compared with the left end as it stands after narrowing, so the range keeps a positive
      // width.
      if (std::isfinite(high.value) && high.value < m_sketch.to && high.value > m_sketch.from) {
        m_sketch.to = high.value;
        m_sketch.toBound = BoundAt(high.value, true, high.shown, high.text);
        m_sketch.narrowed = true;
      }
    }
  }

  // Whether the domain reaches -∞ or ∞.
  bool Reaches(int direction) const {
    // An undecided or partial domain counts as not reaching infinity, so no end behaviour is
    // claimed there. The first and last intervals are taken as the outermost ones, which relies on
    // the intervals being in ascending order.
    const SketchDomain& domain = m_sketch.domain;
    if (!domain.decided || !domain.whole || domain.intervals.empty()) {
      return false;
    }
    return direction < 0 ? std::isinf(domain.intervals.front().low.value)
                         : std::isinf(domain.intervals.back().high.value);
  }

  void Ends() {
    // A periodic f has values as far out as it has them in one period.
    const bool periodic = m_bPeriodic && !m_sketch.facts.constant;
    m_sketch.left = EndOf(-1, m_sketch.function, periodic || Reaches(-1), periodic);
    m_sketch.right = EndOf(1, m_sketch.function, periodic || Reaches(1), periodic);
  }

  // The width of one analysis column, used as the reach when a limit beside a point is sampled.
  double Column() const { return (m_sketch.to - m_sketch.from) / analysis::kSketchColumns; }

  void Vertical() {
    const bool rational = m_sketch.facts.rational.has_value();
    for (const MarkedPoint& point : m_points.points) {
      if (point.kind != PointKind::kPole) {
        continue;
      }
      VerticalAsymptote asymptote;
      asymptote.x = point.x;
      asymptote.shown = RoundTripNumber(point.x);
      // A pole that falls exactly on a split of the domain takes over its exact form, such as
      // pi/2, in place of the rounded decimal.
      for (const analysis::DomainSplit& split : m_plan.splits) {
        if (split.x == point.x) {
          asymptote.shown = split.shown;
        }
      }
      // NaN marks a side on which f has no values; no limit is looked for there.
      asymptote.leftValues = !std::isnan(point.left);
      asymptote.rightValues = !std::isnan(point.right);
      for (const int direction : {-1, 1}) {
        const bool values = direction < 0 ? asymptote.leftValues : asymptote.rightValues;
        SketchLimit& side = direction < 0 ? asymptote.left : asymptote.right;
        if (!values) {
          continue;
        }
        side = BesideOf(m_sketch.function, *m_pFunction, point.x, direction, Column());
        // Beside a pole of a rational function |f| grows without bound: its sign tells.
        const double beside = direction < 0 ? point.left : point.right;
        if (rational && side.kind == SketchLimit::Kind::kNotDecided && beside != 0) {
          side.kind =
              beside > 0 ? SketchLimit::Kind::kPlusInfinity : SketchLimit::Kind::kMinusInfinity;
        }
      }
      m_sketch.vertical.push_back(asymptote);
    }
  }

  // The splits of the tables: the roots of the derivative, and where f, f′ or f″ break.
  std::vector<double> Splits(int order) const {
    // Gathers the x without sorting them or removing duplicates: a break shared by f and f′ can
    // appear twice.
    std::vector<double> splits;
    for (const MarkedPoint& point : m_points.points) {
      if (IsBreak(point.kind)) {
        splits.push_back(point.x);
      }
    }
    // Without an analysis of f′ the points of f have to do: its turns stand for the roots of f′
    // and its inflections for those of f″. This misses places where a derivative touches 0 without
    // changing sign.
    if (!m_bSlopePoints) {
      for (const MarkedPoint& point : m_points.points) {
        const bool turn = point.kind == PointKind::kMinimum || point.kind == PointKind::kMaximum;
        if ((order == 1 && turn) || (order == 2 && point.kind == PointKind::kInflection)) {
          splits.push_back(point.x);
        }
      }
      return splits;
    }
    for (const MarkedPoint& point : m_slopePoints.points) {
      const bool turn = point.kind == PointKind::kMinimum || point.kind == PointKind::kMaximum;
      // Roots of f′ include those that are no extremum of f, such as 0 for x^3, where f′ = 3*x^2
      // touches 0 and f rises on both sides.
      if (IsBreak(point.kind) || (order == 1 && point.kind == PointKind::kRoot) ||
          (order == 2 && turn)) {
        splits.push_back(point.x);
      }
      // f″ touches 0 where f′ has an inflection and f″ is 0 within its rounding.
      if (order == 2 && point.kind == PointKind::kInflection &&
          analysis::SureSignAt(*m_pSecond, point.x) == 0) {
        // For x^4, f′ = 4*x^3 bends the other way at 0 and f″ = 12*x^2 is 0 there without a change
        // of sign.
        splits.push_back(point.x);
      }
    }
    return splits;
  }

  // Whether a table may reach beyond the range on one side: the sketch chose the range,
  // the domain goes on there and f has a limit there; proved where the derivative is a
  // rational function whose roots and poles all lie within the range.
  bool Extendable(int direction) const {
    // Only the general conditions; Table also asks for Proved or SteadyBeyond before it goes past
    // the range. A periodic f needs no extension, since its two periods already show everything.
    const EndBehaviour& end = direction < 0 ? m_sketch.left : m_sketch.right;
    return m_sketch.chosenRange && !m_bPeriodic && m_points.complete && end.reached &&
           (end.value.Finite() || end.value.Infinite());
  }

  bool Proved(const TreeFacts& derivative, int direction) const {
    // The left end is negated to make it a distance from 0: a range from -20 with a root bound of
    // 9 passes. A range narrowed to start at 0 leaves no distance on the left, so a positive bound
    // fails there.
    const double end = direction < 0 ? -m_sketch.from : m_sketch.to;
    return derivative.rational && derivative.rational->rootBound <= end;
  }

  // Beyond the range on one side, the next derivative keeps one sign at the points looked
  // at, so that the derivative runs one way there and keeps the sign it has at both ends.
  bool SteadyBeyond(const PointEvaluator* next, int direction) const {
    // Without a next derivative nothing is known about the stretch beyond, so the table stays
    // within the range.
    if (next == nullptr) {
      return false;
    }
    const SketchBound end = direction < 0 ? m_sketch.fromBound : m_sketch.toBound;
    const SketchBound far = BoundAt(direction * kUnbounded, false);
    // This rests on sampled points, not on a proof, which is why Table marks an interval that
    // reaches infinity as numerical unless Proved holds.
    const SignInterval beyond = analysis::SignOver(
        *next, direction < 0 ? SketchInterval{far, end} : SketchInterval{end, far});
    return beyond.sign != kSignNotDecided;
  }

  // Builds the sign table of one derivative, reaching to infinity on the sides where that can be
  // justified. `next` is the derivative after it, or null. The two extended flags are results:
  // they tell which sides still reached infinity in the table returned.
  SignTable Table(int order, const std::string& derivative, const PointEvaluator& evaluator,
                  const PointEvaluator* next, const TreeFacts& facts, bool& extendedLeft,
                  bool& extendedRight, bool& numerically) {
    extendedLeft = Extendable(-1) && (Proved(facts, -1) || SteadyBeyond(next, -1));
    extendedRight = Extendable(1) && (Proved(facts, 1) || SteadyBeyond(next, 1));
    // Each retry clears at least one of the two flags and neither is set again, so at most two
    // retries can happen and the third attempt always returns its table.
    for (int attempt = 0; attempt < 3; ++attempt) {
      const double low = extendedLeft ? -kUnbounded : m_sketch.from;
      const double high = extendedRight ? kUnbounded : m_sketch.to;
      const std::vector<SketchInterval> pieces =
          Clipped(m_sketch.domain, low, high, m_sketch.fromBound, m_sketch.toBound);
      SignTable table =
          analysis::BuildSignTable(order, derivative, evaluator, pieces, Splits(order));
      // An unbounded end whose sign was not decided ends at the range instead.
      bool retry = false;
      if (extendedLeft &&
          (table.intervals.empty() || table.intervals.front().sign == kSignNotDecided)) {
        extendedLeft = false;
        retry = true;
      }
      if (extendedRight &&
          (table.intervals.empty() || table.intervals.back().sign == kSignNotDecided)) {
        extendedRight = false;
        retry = true;
      }
      if (retry) {
        continue;
      }
      numerically = false;
      for (SignInterval& interval : table.intervals) {
        const bool leftOut = std::isinf(interval.span.low.value) && Proved(facts, -1);
        const bool rightOut = std::isinf(interval.span.high.value) && Proved(facts, 1);
        const bool beyond =
            std::isinf(interval.span.low.value) || std::isinf(interval.span.high.value);
        interval.numerically = beyond && !leftOut && !rightOut;
        numerically = numerically || interval.numerically;
      }
      return table;
    }
    return {};
  }

  void Tables() {
    bool firstLeft = false;
    bool firstRight = false;
    bool firstNumerically = false;
    bool secondLeft = false;
    bool secondRight = false;
    bool secondNumerically = false;
    // Each table gets the derivative after its own to judge the stretch beyond the range: f″ for
    // f′, and f‴, which may be null, for f″.
    m_sketch.monotonicity = Table(1, m_sketch.first, *m_pFirst, m_pSecond.get(), m_firstFacts,
                                  firstLeft, firstRight, firstNumerically);
    m_sketch.convexity = Table(2, m_sketch.second, *m_pSecond, m_pThird.get(), m_secondFacts,
                               secondLeft, secondRight, secondNumerically);
    for (SignTable* table : {&m_sketch.monotonicity, &m_sketch.convexity}) {
      if (const TidyForm tidy = TidyResult(table->derivative); tidy.Shown()) {
        table->tidy = WithNotes(tidy);
      }
    }
    // A side is settled if f does not reach infinity there or if the monotonicity table covers it.
    // The convexity table has no say in whether the sketch is whole.
    const bool leftDone = !m_sketch.left.reached || firstLeft;
    const bool rightDone = !m_sketch.right.reached || firstRight;
    if (m_bPeriodic) {
      m_sketch.whole = m_points.complete;
    } else {
      m_sketch.whole = m_sketch.chosenRange && m_sketch.domain.decided && m_sketch.domain.whole &&
                       m_points.complete && leftDone && rightDone;
    }
    m_sketch.wholeNumerically =
        m_sketch.whole && !m_bPeriodic &&
        (firstNumerically || (m_sketch.left.reached && m_sketch.left.value.numerically) ||
         (m_sketch.right.reached && m_sketch.right.value.numerically));
    // The range of values goes beyond the x range only if the sketch is whole. If just one side
    // could be extended, both stay at the range, which matches the "on [...]" that Range puts
    // before its result.
    m_extendedLeft = m_sketch.whole && firstLeft;
    m_extendedRight = m_sketch.whole && firstRight;
  }

  void Points() {
    for (const MarkedPoint& point : m_points.points) {
      if (point.kind == PointKind::kMinimum || point.kind == PointKind::kMaximum) {
        // Extrema start out as not global; Range sets the flag later, once it knows the lowest and
        // highest values.
        m_sketch.extrema.push_back({point.kind, point.x, point.value, false});
      } else if (point.kind == PointKind::kInflection) {
        m_sketch.inflections.push_back({point.kind, point.x, point.value, false});
      } else if (point.kind == PointKind::kRoot) {
        m_sketch.roots.push_back(point.x);
      }
    }
  }

  // Exact comparison is intended: Range cuts its pieces at the x of these same points.
  const MarkedPoint* PointAt(double x) const {
    for (const MarkedPoint& point : m_points.points) {
      if (IsBreak(point.kind) && point.x == x) {
        return &point;
      }
    }
    return nullptr;
  }

  const VerticalAsymptote* AsymptoteAt(double x) const {
    for (const VerticalAsymptote& asymptote : m_sketch.vertical) {
      if (asymptote.x == x) {
        return &asymptote;
      }
    }
    return nullptr;
  }

  // What f nears or takes at one end of a piece, from the inside (direction 1: the piece
  // lies to the right of x).
  std::optional<Candidate> EndCandidate(const SketchBound& end, int direction) {
    if (std::isinf(end.value)) {
      return FromLimit((end.value < 0 ? m_sketch.left : m_sketch.right).value);
    }
    if (const VerticalAsymptote* asymptote = AsymptoteAt(end.value)) {
      return FromLimit(direction > 0 ? asymptote->right : asymptote->left);
    }
    if (const MarkedPoint* point = PointAt(end.value)) {
      if (point->kind == PointKind::kHole) {
        // The value that f nears at a hole bounds the piece but is not taken there, so it stays
        // unattained.
        return Candidate{point->value, false, true};
      }
      if (point->kind == PointKind::kJump) {
        const double side = direction > 0 ? point->right : point->left;
        if (!std::isnan(side)) {
          return Candidate{side, false, true};
        }
      }
    }
    const BoundedSample at = BoundedAt(*m_pFunction, end.value);
    if (end.included && HasValue(at)) {
      return Candidate{at.value, true, false};
    }
    return FromLimit(BesideOf(m_sketch.function, *m_pFunction, end.value, direction, Column()));
  }

  // Finds the values f takes by cutting the domain into pieces without breaks, taking the lowest
  // and highest candidate of each piece as its image, and merging the images. This relies on f
  // being continuous inside a piece, so that it takes every value between the two.
  void Range() {
    SketchRange& range = m_sketch.range;
    if (!m_points.complete || !m_sketch.domain.decided || !m_sketch.monotonicity.decided) {
      range.shown = "not decided";
      return;
    }
    const double low = m_extendedLeft ? -kUnbounded : m_sketch.from;
    const double high = m_extendedRight ? kUnbounded : m_sketch.to;
    std::vector<SketchInterval> pieces =
        Clipped(m_sketch.domain, low, high, m_sketch.fromBound, m_sketch.toBound);
    // Pieces are cut at the breaks; a jump's own value is taken as it stands.
    std::vector<Candidate> taken;
    std::vector<SketchInterval> cut;
    for (const SketchInterval& piece : pieces) {
      SketchBound start = piece.low;
      // The start moves to the right with each cut, so this depends on the points being in
      // ascending order. Both sides of a cut exclude the break, and a value that f has exactly
      // there is kept apart in `taken`.
      for (const MarkedPoint& point : m_points.points) {
        if (IsBreak(point.kind) && point.x > start.value && point.x < piece.high.value) {
          cut.push_back({start, BoundAt(point.x, false)});
          start = BoundAt(point.x, false);
          const BoundedSample at = BoundedAt(*m_pFunction, point.x);
          if (HasValue(at)) {
            taken.push_back({at.value, true, false});
          }
        }
      }
      cut.push_back({start, piece.high});
    }
    std::vector<std::pair<Candidate, Candidate>> images;
    for (const SketchInterval& piece : cut) {
      std::vector<Candidate> candidates;
      for (const auto& [end, direction] : {std::pair{piece.low, 1}, std::pair{piece.high, -1}}) {
        const std::optional<Candidate> candidate = EndCandidate(end, direction);
        // One unknown end makes the whole result undecided, since a partial range would look like
        // a full one.
        if (!candidate) {
          range.shown = "not decided";
          return;
        }
        candidates.push_back(*candidate);
      }
      // A value it takes inside, so that a piece where f is constant between two jumps
      // (x%3) holds its value.
      if (std::isfinite(piece.low.value) || std::isfinite(piece.high.value) ||
          piece.low.value != piece.high.value) {
        const BoundedSample inside =
            BoundedAt(*m_pFunction, SampleBetween(piece.low.value, piece.high.value));
        if (HasValue(inside)) {
          candidates.push_back({inside.value, true, false});
        }
      }
      // f runs one way on each interval of the monotonicity table: its values at their
      // ends bound it (an extremum, a corner, the edge of a stretch where f is constant).
      for (const SignInterval& interval : m_sketch.monotonicity.intervals) {
        for (const double x : {interval.span.low.value, interval.span.high.value}) {
          if (x > piece.low.value && x < piece.high.value) {
            const BoundedSample at = BoundedAt(*m_pFunction, x);
            // A missing value inside a piece contradicts its being continuous, so no range is
            // claimed.
            if (!HasValue(at)) {
              range.shown = "not decided";
              return;
            }
            candidates.push_back({at.value, true, false});
          }
        }
      }
      for (const SketchPoint& extremum : m_sketch.extrema) {
        if (extremum.x > piece.low.value && extremum.x < piece.high.value) {
          candidates.push_back({extremum.value, true, false});
        }
      }
      // Both ends have added a candidate by now, so the list is not empty.
      Candidate lowest = candidates.front();
      Candidate highest = candidates.front();
      for (const Candidate& candidate : candidates) {
        range.numerically = range.numerically || candidate.numerically;
        // Among equal values the attained one wins, so that the bound is included. For x^2 on the
        // whole line the ends give infinity twice and the extremum gives an attained 0, so the
        // image is [0, ∞).
        if (candidate.value < lowest.value ||
            (candidate.value == lowest.value && candidate.attained)) {
          lowest = candidate;
        }
        if (candidate.value > highest.value ||
            (candidate.value == highest.value && candidate.attained)) {
          highest = candidate;
        }
      }
      images.emplace_back(lowest, highest);
      range.pieces.push_back(
          {piece,
           {YBound(lowest.value, lowest.attained), YBound(highest.value, highest.attained)}});
    }
    for (const Candidate& value : taken) {
      // A single value is an image whose lowest and highest coincide, so it can fill a gap between
      // two open images.
      images.emplace_back(value, value);
    }
    // Once sorted by lower end, each image can only join the last interval, so one pass suffices.
    std::sort(images.begin(), images.end(),
              [](const auto& a, const auto& b) { return a.first.value < b.first.value; });
    for (const auto& [lowest, highest] : images) {
      std::vector<SketchInterval>& intervals = range.intervals;
      const SketchBound lowBound = YBound(lowest.value, lowest.attained);
      const SketchBound highBound = YBound(highest.value, highest.attained);
      // Touching images join only if one of them holds the shared value. [0, 2) and [2, 5] become
      // [0, 5], but the two images of 1/x, (-∞, 0) and (0, ∞), stay apart because neither takes 0.
      if (!intervals.empty() && (lowest.value < intervals.back().high.value ||
                                 (lowest.value == intervals.back().high.value &&
                                  (lowest.attained || intervals.back().high.included)))) {
        SketchBound& end = intervals.back().high;
        if (highest.value > end.value || (highest.value == end.value && highest.attained)) {
          end = highBound;
        }
        // The sort ignores whether a value is attained, so (0, 1) may come before the single value
        // 0; the low end is then included afterwards, giving [0, 1).
        if (lowest.value == intervals.back().low.value && lowest.attained) {
          intervals.back().low.included = true;
        }
        continue;
      }
      intervals.push_back({lowBound, highBound});
    }
    range.decided = true;
    range.shown = (m_sketch.whole ? ""
                                  : "on [" + m_sketch.fromBound.shown + ", " +
                                        m_sketch.toBound.shown + "]: ") +
                  IntervalsShown(range.intervals, "y");
    // Extrema are global where they reach the range's end and it holds them.
    if (range.intervals.empty()) {
      return;
    }
    const SketchBound& top = range.intervals.back().high;
    const SketchBound& bottom = range.intervals.front().low;
    for (SketchPoint& extremum : m_sketch.extrema) {
      const SketchBound& end = extremum.kind == PointKind::kMaximum ? top : bottom;
      // Inclusion has to be tested as well: with an infinite end both sides of the comparison are
      // infinite and it would hold for any extremum.
      extremum.global = end.included && std::fabs(extremum.value - end.value) <=
                                            1e-12 * std::max(1.0, std::fabs(end.value));
    }
  }

  // A value of f as an end of the range: a limit's exact form where an end has one.
  SketchBound YBound(double value, bool included) const {
    // Matched by exact equality with the limit at either end, so that a bound can read pi/2 rather
    // than its decimals.
    for (const EndBehaviour* end : {&m_sketch.left, &m_sketch.right}) {
      if (end->value.Finite() && end->value.value == value && !end->value.shown.empty()) {
        return BoundAt(value, included, end->value.shown, end->value.text);
      }
    }
    return BoundAt(value, included);
  }

  // Finds f(0) and decides whether the roots listed are all the roots there are. That stays
  // unclaimed if the sketch is not whole, unless f is periodic.
  void Intercepts() {
    double value = 0;
    m_sketch.atZeroCode = m_pFunction->EvaluateAt(0, value);
    if (m_sketch.atZeroCode == 0 && !std::isfinite(value)) {
      m_sketch.atZeroCode = kNotFinite;
    }
    if (m_sketch.atZeroCode == 0) {
      // Turns -0 into 0, so that no minus sign is shown.
      m_sketch.atZero = value == 0 ? 0.0 : value;
    }
    if (m_bPeriodic) {
      m_sketch.rootsWhole = m_points.complete;
      return;
    }
    if (!m_sketch.whole) {
      return;
    }
    // The sketch being whole implies a chosen range, and ChooseRange has widened that past a
    // finite root bound, so the roots lie inside it.
    if (m_sketch.facts.rational) {
      m_sketch.rootsWhole = true;
      return;
    }
    // Beyond the range f runs one way to its limit: a root there only if it changes sign.
    m_sketch.rootsWhole = true;
    for (const int direction : {-1, 1}) {
      const EndBehaviour& end = direction < 0 ? m_sketch.left : m_sketch.right;
      if (!end.reached) {
        continue;
      }
      const BoundedSample at = BoundedAt(*m_pFunction, direction < 0 ? m_sketch.from : m_sketch.to);
      const int sign = analysis::SureSign(at);
      // Only the sign matters, so 1 and -1 stand for the infinities. A sketch that is whole has a
      // finite or infinite limit at each end it reaches, so the last case is minus infinity.
      const double limit = end.value.Finite()                                   ? end.value.value
                           : end.value.kind == SketchLimit::Kind::kPlusInfinity ? 1
                                                                                : -1;
      const int limitSign = limit > 0 ? 1 : limit < 0 ? -1 : 0;
      // For ln(x)-5 on 0 to 10 the right edge is about -2.7 while the limit is infinity, so a root
      // lies beyond. A limit of 0 with a sure sign at the edge, as for exp(-x), leaves no room for
      // one. An unsure sign at the edge decides nothing, so completeness is not claimed.
      if (sign == 0 || (limitSign != 0 && limitSign != sign)) {
        m_sketch.rootsWhole = false;
      }
    }
  }

  const SketchRequest& m_request;
  CurveSketch& m_sketch;
  std::unique_ptr<PointEvaluator> m_pFunction;
  std::unique_ptr<PointEvaluator> m_pFirst;
  std::unique_ptr<PointEvaluator> m_pSecond;
  std::unique_ptr<PointEvaluator> m_pThird;  // null where f‴ could not be formed
  TreeFacts m_firstFacts;
  TreeFacts m_secondFacts;
  analysis::DomainPlan m_plan;
  // The marked points of f within the range; their `complete` flag gates most later conclusions.
  Analysis m_points;
  // The marked points of f′, filled only when m_bSlopePoints is set; Splits checks that flag
  // before reading them.
  Analysis m_slopePoints;
  bool m_bSlopePoints = false;
  bool m_bPeriodic = false;
  bool m_extendedLeft = false;
  bool m_extendedRight = false;
};

}  // namespace

// Always returns a sketch; a caller should look at `failure` first, because after a failure the
// other fields were not filled. The Sketcher is a temporary that is gone before the sketch it
// refers to is returned.
CurveSketch SketchCurve(const SketchRequest& request) {
  CurveSketch sketch;
  Sketcher(request, sketch).Run();
  return sketch;
}

}  // namespace dervala
