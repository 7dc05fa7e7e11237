#pragma once

#include <limits>
#include <string>
#include <vector>

#include "evaluate/evaluate.h"
#include "sketch.h"

// The parts of the curve sketch that sketch.cpp puts together: the domain from the tree's
// conditions, and the sign tables.
namespace dervala::analysis {

inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// The columns the sketch samples its range in, as `points` does.
inline constexpr int kSketchColumns = 1920;

// An end at x: "∞" and "-∞" for the infinities, else `shown` and `text` or x written
// shortest.
SketchBound BoundAt(double x, bool included, std::string shown = {}, std::string text = {});

// The x written shortest in the middle half of (low, high), either end infinite: 2 in
// (1, ∞), -2 in (-∞, -1), 0 in (-∞, ∞).
double SampleBetween(double low, double high);

// Where the tree's conditions change, as far as it tells: the roots of linear and
// polynomial subjects (found by the analysis within Cauchy's bound), and the periodic zeros
// of sin, cos and tan of a linear inside, which the domain states as exclusions. A
// condition whose roots the tree does not bound is `local`: its roots are found over the
// range only.
struct DomainSplit {
  double x = 0;
  std::string shown;
  std::string text;
  bool excluded = false;  // a condition that fails at its root: ≠ 0, > 0
};
struct DomainPlan {
  bool read = false;
  std::vector<DomainSplit> splits;
  std::optional<PeriodicPoints> excluded;
  std::vector<const DomainCondition*> local;
  bool complete = true;  // every analysis of a subject told its roots apart
};
DomainPlan PlanDomain(const TreeFacts& facts);

// The domain over all x, or, where a condition is local, over [from, to]: the intervals
// between the splits where f has a value and every condition holds. Without `local` the
// local conditions are not looked into, and a domain that needs them is not decided.
SketchDomain BuildDomain(const TreeFacts& facts, DomainPlan plan, const SketchBound& from,
                         const SketchBound& to, const PointEvaluator& function, bool local);

// The sign of `derivative` on each piece of `pieces` (the domain's intervals within what
// the table covers), split at `splits` (its roots and the breaks of f and f′): at a sample
// of the middle, at points toward both ends, and on an unbounded piece far out to 1e300.
// A piece whose points show both signs has none (kSignNotDecided).
SignTable BuildSignTable(int order, const std::string& derivative, const PointEvaluator& evaluator,
                         const std::vector<SketchInterval>& pieces, std::vector<double> splits);

// The sign of the evaluator over (low, high) as BuildSignTable finds it, with its sample.
SignInterval SignOver(const PointEvaluator& evaluator, const SketchInterval& span);

}  // namespace dervala::analysis
