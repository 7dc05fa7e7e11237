/*
 * Cuts the x axis at the points where a function's domain conditions can change, tests one sample
 * in each piece, and joins the pieces that hold into intervals with a readable text. PlanDomain
 * comes first and sorts the conditions into split points, one periodic exclusion and a rest that
 * needs a range. BuildDomain takes that plan, finishes the rest over the given range, and sweeps
 * the pieces from left to right. The plan points into the TreeFacts it was made from, so those
 * facts must outlive it.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis.h"
#include "language/language.h"
#include "sign_change.h"
#include "sketch_parts.h"

namespace dervala {

namespace {

bool Infinite(const SketchBound& bound) { return std::isinf(bound.value); }

// Intervals that meet at one point left out: x > 0, x ≠ 1 is one group.
struct Group {
  SketchBound low;
  SketchBound high;
  // Texts of the single points left out strictly between low and high, in order.
  std::vector<std::string> gaps;
};

std::string GroupShown(const Group& group, std::string_view variable) {
  const std::string v(variable);
  std::string shown;
  if (Infinite(group.low) && Infinite(group.high)) {
    if (group.gaps.empty()) {
      return "all " + v;
    }
  } else if (Infinite(group.low)) {
    shown = v + (group.high.included ? " \u2264 " : " < ") + group.high.shown;
  } else if (Infinite(group.high)) {
    shown = v + (group.low.included ? " \u2265 " : " > ") + group.low.shown;
  } else if (group.low.value == group.high.value) {
    shown = v + " = " + group.low.shown;
  } else {
    shown = v + " \u2208 " + IntervalShown({group.low, group.high});
  }
  // For the whole line with gaps the text is still empty here, so the first gap goes without a
  // comma: "x ≠ 0".
  for (const std::string& gap : group.gaps) {
    shown += (shown.empty() ? "" : ", ") + v + " \u2260 " + gap;
  }
  return shown;
}

}  // namespace

std::string IntervalShown(const SketchInterval& interval) {
  return std::string(interval.low.included && !Infinite(interval.low) ? "[" : "(") +
         interval.low.shown + ", " + interval.high.shown +
         (interval.high.included && !Infinite(interval.high) ? "]" : ")");
}

std::string IntervalsShown(const std::vector<SketchInterval>& intervals, std::string_view variable,
                           const PeriodicPoints* excluded) {
  const std::string v(variable);
  std::vector<Group> groups;
  for (const SketchInterval& interval : intervals) {
    // Two open ends at the same number leave out just that number. (0, 1) and (1, ∞) become one
    // group from 0 to ∞ with the gap "1", read as "x > 0, x ≠ 1".
    if (!groups.empty() && !groups.back().high.included && !interval.low.included &&
        !Infinite(interval.low) && groups.back().high.value == interval.low.value) {
      groups.back().gaps.push_back(interval.low.shown);
      groups.back().high = interval.high;
      continue;
    }
    groups.push_back({interval.low, interval.high, {}});
  }
  std::string shown;
  if (groups.empty()) {
    shown = "no " + v;
  } else if (groups.size() == 1) {
    shown = GroupShown(groups.front(), variable);
  } else if (std::all_of(groups.begin(), groups.end(),
                         [](const Group& group) { return group.gaps.empty(); })) {
    for (const Group& group : groups) {
      shown += (shown.empty() ? "" : " or ") + GroupShown(group, variable);
    }
  } else {
    // With several groups, a ", x ≠ 1" behind an "or" would not tell which group it belongs to, so
    // the ungrouped intervals are joined by ∪ instead.
    shown = v + " \u2208 ";
    for (std::size_t k = 0; k < intervals.size(); ++k) {
      shown += (k == 0 ? "" : " \u222a ") + IntervalShown(intervals[k]);
    }
  }
  if (excluded != nullptr) {
    shown +=
        (shown == "all " + v ? " except " + v + " = " : ", " + v + " \u2260 ") + excluded->shown;
  }
  return shown;
}

namespace analysis {

namespace {

// The roots, poles and jumps of a subject over [from, to], found by the analysis of its
// text: where its sign can change.
bool SubjectBreaks(const std::string& subject, double from, double to, bool excludes,
                   std::vector<DomainSplit>& splits) {
  // The result is false when the texts cannot be formed or the analysis is incomplete; splits
  // found in the second case are still added.
  AnalysedTexts texts;
  if (FormAnalysedTexts(subject, texts) < 0) {
    return false;
  }
  const Analysis found = Analyse(texts, from, to, kSketchColumns);
  for (const MarkedPoint& point : found.points) {
    if (point.kind == PointKind::kRoot || point.kind == PointKind::kPole ||
        point.kind == PointKind::kJump || point.kind == PointKind::kHole) {
      // A root is left out only if the condition forbids 0; at a pole, jump or hole the split is
      // excluded whatever the condition.
      splits.push_back({point.x, RoundTripNumber(point.x), RoundTripNumber(point.x),
                        excludes || point.kind != PointKind::kRoot});
    }
  }
  return found.complete;
}

bool Excludes(const DomainCondition& condition) {
  // Both kinds fail where the subject is 0, while the ≥ 0 kinds still hold there.
  return condition.kind == DomainCondition::Kind::kNonZero ||
         condition.kind == DomainCondition::Kind::kPositive;
}

bool Holds(const DomainCondition& condition, double value) {
  switch (condition.kind) {
    case DomainCondition::Kind::kNonZero:
      return value != 0;
    case DomainCondition::Kind::kPositive:
      return value > 0;
    case DomainCondition::Kind::kNonNegative:
    case DomainCondition::Kind::kWholeExponent:
      break;
  }
  // A base under a whole exponent is held to ≥ 0 too: below 0 only separate points have a value,
  // which cannot form an interval.
  return value >= 0;
}

bool HasValue(const PointEvaluator& function, double x) {
  double value = 0;
  return function.EvaluateAt(x, value) == 0 && !std::isnan(value);
}

}  // namespace

SketchBound BoundAt(double x, bool included, std::string shown, std::string text) {
  if (std::isinf(x)) {
    return {x, x < 0 ? "-\u221e" : "\u221e", false, ""};
  }
  if (text.empty()) {
    text = RoundTripNumber(x);
  }
  // Braces evaluate from left to right, so text is copied into the shown form before the last
  // member moves it away.
  return {x, shown.empty() ? text : std::move(shown), included, std::move(text)};
}

// For a piece with one infinite end the sample keeps a distance that grows with the finite end:
// from 3 to ∞ it is sought between 6 and 9, from 0 between 1 and 2.
double SampleBetween(double low, double high) {
  if (std::isinf(low) && std::isinf(high)) {
    return 0;
  }
  if (std::isinf(low)) {
    const double size = std::max(1.0, std::fabs(high));
    return ShortestBetween(high - size, high - 2 * size);
  }
  if (std::isinf(high)) {
    const double size = std::max(1.0, std::fabs(low));
    return ShortestBetween(low + size, low + 2 * size);
  }
  // The middle half keeps the sample off the ends: between 0 and 8 it is sought from 2 to 6. If
  // the result still falls outside the open piece, the midpoint is used.
  const double quarter = (high - low) / 4;
  const double sample = ShortestBetween(low + quarter, high - quarter);
  return sample > low && sample < high ? sample : low + (high - low) / 2;
}

DomainPlan PlanDomain(const TreeFacts& facts) {
  DomainPlan plan;
  plan.read = facts.read;
  for (const DomainCondition& condition : facts.domain) {
    const bool excludes = Excludes(condition);
    if (condition.linearRoot) {
      plan.splits.push_back({condition.linearRoot->value, condition.linearRoot->shown,
                             condition.linearRoot->text, excludes});
    } else if (condition.polynomialBound) {
      // One more than the bound keeps a root at the bound itself off the end of the search: a
      // bound of 3 searches [-4, 4].
      const double reach = *condition.polynomialBound + 1;
      if (!SubjectBreaks(condition.subject, -reach, reach, excludes, plan.splits)) {
        plan.complete = false;
      }
    } else if (condition.zeros && condition.kind == DomainCondition::Kind::kNonZero &&
               (!plan.excluded || plan.excluded->shown == condition.zeros->shown)) {
      // The plan holds one periodic set. A condition with the same shown set changes nothing, and
      // one with a different set goes to the local list.
      plan.excluded = condition.zeros;
    } else {
      // Stores a pointer into facts.domain, not a copy. One such condition is enough to make the
      // domain hold for the range only.
      plan.local.push_back(&condition);
    }
  }
  return plan;
}

SketchDomain BuildDomain(const TreeFacts& facts, DomainPlan plan, const SketchBound& fromBound,
                         const SketchBound& toBound, const PointEvaluator& function, bool local) {
  SketchDomain domain;
  const double from = fromBound.value;
  const double to = toBound.value;
  domain.whole = plan.read && plan.local.empty() && plan.complete;
  domain.decided = plan.read && plan.complete;
  const double low = domain.whole ? -kUnbounded : from;
  const double high = domain.whole ? kUnbounded : to;
  for (const DomainCondition& condition : facts.domain) {
    domain.conditions.push_back(condition.note);
  }
  for (const DomainCondition* condition : plan.local) {
    if (!local) {
      domain.decided = false;
      continue;
    }
    // SubjectBreaks stands first in the && so that it runs, and adds its splits, even when an
    // earlier condition has already left the domain undecided.
    domain.decided =
        SubjectBreaks(condition->subject, from, to, Excludes(*condition), plan.splits) &&
        domain.decided;
  }
  std::vector<DomainSplit> splits;
  for (const DomainSplit& split : plan.splits) {
    // Strictly inside, because both ends are added as ends of pieces below; a split equal to one
    // would make a piece of no width.
    if (split.x > low && split.x < high) {
      splits.push_back(split);
    }
  }
  std::sort(splits.begin(), splits.end(),
            [](const DomainSplit& a, const DomainSplit& b) { return a.x < b.x; });
  std::vector<DomainSplit> merged;
  for (const DomainSplit& split : splits) {
    if (!merged.empty() && merged.back().x == split.x) {
      // Conditions can share a point, as x ≥ 0 and x ≠ 0 do at 0: one that excludes it is enough.
      // The shorter text is kept.
      merged.back().excluded = merged.back().excluded || split.excluded;
      if (split.shown.size() < merged.back().shown.size()) {
        merged.back().shown = split.shown;
        merged.back().text = split.text;
      }
    } else {
      merged.push_back(split);
    }
  }
  std::vector<std::unique_ptr<PointEvaluator>> subjects;
  for (const DomainCondition& condition : facts.domain) {
    // Same order as facts.domain, since holds pairs the two by index.
    subjects.push_back(std::make_unique<PointEvaluator>(condition.subject, 32));
  }
  bool negativeBase = false;
  const auto holds = [&](double x) {
    if (!HasValue(function, x)) {
      return false;
    }
    for (std::size_t k = 0; k < facts.domain.size(); ++k) {
      double value = 0;
      if (subjects[k]->EvaluateAt(x, value) != 0 || !Holds(facts.domain[k], value)) {
        // Reached only where f has a value, so a failing base here means the sample hit one of the
        // separate points that the isolated text describes.
        negativeBase =
            negativeBase || facts.domain[k].kind == DomainCondition::Kind::kWholeExponent;
        return false;
      }
    }
    return true;
  };
  // Pieces between the ends and the splits, and the splits themselves.
  std::vector<double> ends{low};
  // BoundAt ignores these texts when the end is infinite, so the range's own texts do no harm for
  // a whole domain.
  std::vector<std::pair<std::string, std::string>> endShown{{fromBound.shown, fromBound.text}};
  for (const DomainSplit& split : merged) {
    ends.push_back(split.x);
    endShown.emplace_back(split.shown, split.text);
  }
  ends.push_back(high);
  endShown.emplace_back(toBound.shown, toBound.text);
  std::vector<bool> inside;
  for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
    // One sample speaks for the piece, as the splits are where the conditions can change.
    // inside[k] lies between ends[k] and ends[k + 1].
    inside.push_back(holds(SampleBetween(ends[k], ends[k + 1])));
  }
  const auto pointIn = [&](std::size_t k) {
    if (std::isinf(ends[k])) {
      return false;
    }
    if (k == 0 || k + 1 == ends.size()) {
      return holds(ends[k]);
    }
    // ends[k] is merged[k - 1], as ends starts with low. A root found numerically may be off by a
    // rounding, leaving f without a value there, so a neighbouring piece that holds also admits
    // it.
    const bool beside = inside[k - 1] || inside[k];
    return !merged[k - 1].excluded && (HasValue(function, ends[k]) || beside);
  };
  std::optional<SketchBound> start;
  for (std::size_t k = 0; k < ends.size(); ++k) {
    const bool point = pointIn(k);
    const bool before = k > 0 && inside[k - 1];
    const bool after = k < inside.size() && inside[k];
    const SketchBound here = BoundAt(ends[k], point, endShown[k].first, endShown[k].second);
    // An admitted point with a piece after it keeps the interval running, so a harmless split
    // leaves no trace.
    if (start && (!point || !after)) {
      domain.intervals.push_back({*start, here});
      start.reset();
    }
    // Not an else: a left-out point closes one interval and opens the next at the same bound, so x
    // ≠ 0 gives (-∞, 0) and (0, ∞).
    if (!start && after) {
      start = here;
    } else if (!start && point && !before && !after) {
      // A point that holds with nothing on either side becomes an interval of equal ends, shown as
      // "x = 0".
      domain.intervals.push_back({here, here});
    }
  }
  for (const DomainCondition& condition : facts.domain) {
    if (condition.kind == DomainCondition::Kind::kWholeExponent && negativeBase) {
      domain.isolated =
          "where " + condition.subject + " < 0 only where " + condition.exponent + " is whole";
    }
  }
  domain.excluded = plan.excluded;
  if (!domain.decided) {
    // The intervals and conditions gathered so far stay filled in; decided has to be read before
    // relying on them.
    domain.shown = "not decided";
    return domain;
  }
  domain.shown =
      (domain.whole ? "" : "on [" + fromBound.shown + ", " + toBound.shown + "]: ") +
      IntervalsShown(domain.intervals, "x", domain.excluded ? &*domain.excluded : nullptr) +
      (domain.isolated.empty() ? "" : "; " + domain.isolated);
  return domain;
}

}  // namespace analysis

}  // namespace dervala
