/*
 * Works out where an expression has real values and reports which of those limits a tidied form no
 * longer shows. RestrictionsOf walks the expression graph and hands powers and calls to the Add...
 * functions, which reduce each domain rule to a sign or non-zero condition on one node and store
 * it through Require. DomainNotes runs the same walk on the tidied root, drops the conditions it
 * still carries, and checks the rest numerically before wording them. Conditions are compared by
 * node id, so both sets must come from the same Algebra.
 */
#include "tidy_domain.h"

#include <algorithm>
#include <cmath>

#include "point_evaluator.h"
#include "tidy_check.h"
#include "tidy_writer.h"

namespace dervala::tidy {

namespace {

void Require(Algebra& algebra, NodeId node, Condition condition, std::vector<Restriction>& out) {
  // A root or an absolute value is 0 only where its inside is; a square root's inside
  // must be above 0 anyway.
  const Node& whole = algebra[node];
  // Recursion peels nested wrappers: |sqrt(x)| ≠ 0 becomes sqrt(x) ≠ 0, which becomes x > 0.
  if (condition == Condition::kNonZero && whole.kind == Kind::kCall &&
      (whole.function == Function::kSqrt || whole.function == Function::kAbs)) {
    const bool root = whole.function == Function::kSqrt;
    Require(algebra, whole.left, root ? Condition::kPositive : Condition::kNonZero, out);
    return;
  }
  // A node that is always positive meets all three conditions. One that is merely never negative
  // can still be 0, so it settles kNonNegative alone.
  if (algebra[node].kind == Kind::kNumber || algebra.AlwaysPositive(node) ||
      (condition == Condition::kNonNegative && algebra.NeverNegative(node))) {
    return;
  }
  const Restriction restriction{node, condition};
  // Only an identical node and condition pair counts as a duplicate; one node may be listed under
  // two different conditions.
  if (std::find(out.begin(), out.end(), restriction) == out.end()) {
    out.push_back(restriction);
  }
}

NodeId OneMinusSquare(Algebra& algebra, NodeId u) {
  return algebra.Quietly(
      [&] { return algebra.Subtract(algebra.Integer(1), algebra.Power(u, algebra.Integer(2))); });
}

// Whether meeting `stronger` meets `weaker` too.
bool Covers(Condition stronger, Condition weaker) {
  // Positive implies both non-zero and non-negative, but non-negative does not imply non-zero,
  // since it admits 0.
  return stronger == weaker || stronger == Condition::kPositive;
}

// node = slope*x + offset, when it is.
bool Linear(Algebra& algebra, NodeId node, Rational& slope, Rational& offset) {
  Rational coefficient;
  std::vector<Factor> factors;
  const Node& whole = algebra[node];
  offset = kZero;
  NodeId term = node;
  if (whole.kind == Kind::kSum) {
    if (whole.terms.size() != 1) {
      return false;
    }
    offset = whole.number;
    coefficient = whole.terms.front().coefficient;
    term = whole.terms.front().node;
    if (algebra[term].kind != Kind::kVariable) {
      return false;
    }
    slope = coefficient;
    return true;
  }
  algebra.FactorsOf(term, coefficient, factors);
  // The exponent must be exactly 1, so x squared or 1/x is turned down here.
  if (factors.size() != 1 || algebra[factors.front().base].kind != Kind::kVariable ||
      !algebra.IsValue(factors.front().exponent, kOne)) {
    return false;
  }
  slope = coefficient;
  return true;
}

// A number that substitutes for x exactly: its decimals end, as a double's do when its
// denominator is a power of two.
bool ExactlyWritten(Rational value) { return value.den > 0 && (value.den & (value.den - 1)) == 0; }

}  // namespace

// A product is 0 only when one of its factors is, so each base gets its own condition, whatever
// its exponent. Dividing by 3x²(x + 1) needs x ≠ 0 and x + 1 ≠ 0.
void AddDivisorRestrictions(Algebra& algebra, NodeId divisor, std::vector<Restriction>& out) {
  Rational coefficient;
  std::vector<Factor> factors;
  algebra.FactorsOf(divisor, coefficient, factors);
  for (const Factor& factor : factors) {
    Require(algebra, factor.base, Condition::kNonZero, out);
  }
}

void AddPowerRestrictions(Algebra& algebra, NodeId base, NodeId exponent,
                          std::vector<Restriction>& out) {
  Rational value;
  // An exponent that is not a plain number adds no condition.
  if (!algebra.IsNumber(exponent, value)) {
    return;
  }
  if (value.IsInteger()) {
    if (value.IsNegative()) {
      AddDivisorRestrictions(algebra, base, out);
    }
    return;
  }
  // A fractional exponent needs a base of at least 0, and a negative one also rules out 0 because
  // it divides: x^(1/2) needs x ≥ 0, x^(-1/2) needs x > 0.
  Require(algebra, base, value.IsNegative() ? Condition::kPositive : Condition::kNonNegative, out);
}

void AddCallRestrictions(Algebra& algebra, Function function, NodeId argument,
                         std::vector<Restriction>& out) {
  const FunctionEntry& entry = EntryOf(function);
  // Interval limits on u become sign conditions on 1 - u² or u² - 1. With u = 2, u² - 1 is 3, so u
  // lies outside the interval; with u = 1/2 it is -3/4, so u lies inside.
  const auto squareMinusOne = [&] { return algebra.Negate(OneMinusSquare(algebra, argument)); };
  switch (entry.domain) {
    case Domain::kEverywhere:
      return;
    case Domain::kNonZero:
      return;
    case Domain::kNonNegative:
    case Domain::kPositive:
      Require(algebra, argument, Condition::kPositive, out);
      return;
    case Domain::kUnitInterval:
      Require(algebra, OneMinusSquare(algebra, argument), Condition::kNonNegative, out);
      return;
    case Domain::kOutsideUnitInterval:
      Require(algebra, squareMinusOne(), Condition::kNonNegative, out);
      return;
    case Domain::kInsideUnitInterval:
      Require(algebra, OneMinusSquare(algebra, argument), Condition::kPositive, out);
      return;
    case Domain::kBeyondUnitInterval:
      Require(algebra, squareMinusOne(), Condition::kPositive, out);
      return;
    case Domain::kFromOne:
      Require(algebra, algebra.Subtract(argument, algebra.Integer(1)), Condition::kPositive, out);
      return;
    case Domain::kAboveZeroToOne:
      // Since 1 - u² ≥ 0 alone would also admit -1 to 0, the two conditions together give 0 < u ≤
      // 1.
      Require(algebra, argument, Condition::kPositive, out);
      Require(algebra, OneMinusSquare(algebra, argument), Condition::kNonNegative, out);
      return;
    case Domain::kNoPoleOfTangent:
      return;
    case Domain::kReciprocal:
      // sech is 1/cosh, and cosh is at least 1 for real arguments, so its divisor cannot be 0.
      if (function == Function::kSech) {
        return;
      }
      Require(algebra, algebra.Call(*entry.reciprocal, argument), Condition::kNonZero, out);
      return;
  }
}

// Uses an explicit stack and visits each node once, so a subexpression shared by several parents
// is handled a single time.
std::vector<Restriction> RestrictionsOf(Algebra& algebra, NodeId root) {
  std::vector<Restriction> out;
  std::vector<NodeId> pending{root};
  std::vector<bool> seen(algebra.Size(), false);
  while (!pending.empty()) {
    const NodeId id = pending.back();
    pending.pop_back();
    // Building conditions can add nodes to the algebra during the walk, so the table grows before
    // an id beyond its end is looked up.
    if (static_cast<std::size_t>(id) >= seen.size()) {
      seen.resize(algebra.Size(), false);
    }
    if (seen[static_cast<std::size_t>(id)]) {
      continue;
    }
    seen[static_cast<std::size_t>(id)] = true;
    // Taken as a copy because the calls below can create nodes while its factors are still being
    // looped over.
    const Node node = algebra[id];
    switch (node.kind) {
      case Kind::kSum:
        for (const Term& term : node.terms) {
          pending.push_back(term.node);
        }
        break;
      case Kind::kProduct:
        for (const Factor& factor : node.factors) {
          AddPowerRestrictions(algebra, factor.base, factor.exponent, out);
          pending.push_back(factor.base);
          pending.push_back(factor.exponent);
        }
        break;
      case Kind::kCall:
        AddCallRestrictions(algebra, node.function, node.left, out);
        pending.push_back(node.left);
        break;
      case Kind::kRemainder:
        pending.push_back(node.left);
        pending.push_back(node.right);
        break;
      default:
        break;
    }
  }
  return out;
}

std::vector<std::string> DomainNotes(Algebra& algebra, const std::vector<Restriction>& result,
                                     NodeId tidyRoot, const PointEvaluator& resultValue,
                                     const PointEvaluator& tidyValue) {
  const std::vector<Restriction> kept = RestrictionsOf(algebra, tidyRoot);
  Writer writer(algebra);
  std::vector<std::string> notes;
  for (const Restriction& restriction : result) {
    const bool met = std::any_of(kept.begin(), kept.end(), [&](const Restriction& other) {
      return other.node == restriction.node && Covers(other.condition, restriction.condition);
    });
    if (met) {
      continue;
    }
    Rational slope;
    Rational offset;
    const bool linear = Linear(algebra, restriction.node, slope, offset) && !slope.IsZero();
    std::optional<Rational> root;
    if (linear) {
      // The root is -offset/slope: 2x + 3 gives -3/2. It stays empty when the node is not linear
      // or the division yields nothing, and the note then spells out the node itself.
      root = Divide(offset, slope);
      if (root) {
        root = Negate(*root);
      }
    }
    std::string note;
    if (restriction.condition == Condition::kNonZero) {
      if (root && ExactlyWritten(*root)) {
        double value = 0;
        // The excluded point is worth a note only if the tidied form has a value there and the
        // result does not. A root that a double cannot hold exactly, such as 1/3, skips this test
        // and is always noted, as evaluating beside the point would prove nothing.
        if (!ValueAt(tidyValue, root->Value(), value) ||
            ValueAt(resultValue, root->Value(), value)) {
          continue;
        }
      }
      note = root ? "x \u2260 " + NumberText(*root) : writer.Text(restriction.node) + " \u2260 0";
    } else {
      // Lost only if the tidy form has a value at some sample point where the condition
      // fails.
      const PointEvaluator base(writer.Text(restriction.node), 32);
      bool lost = false;
      for (const double x : SamplePoints()) {
        double value = 0;
        double tidy = 0;
        // A sample where the condition's own expression has no value does not count as a failure.
        // A value of 0 breaks only the strict condition.
        const bool fails =
            ValueAt(base, x, value) &&
            (value < 0 || (value == 0 && restriction.condition == Condition::kPositive));
        lost = lost || (fails && ValueAt(tidyValue, x, tidy));
      }
      if (!lost) {
        continue;
      }
      const bool strict = restriction.condition == Condition::kPositive;
      if (root) {
        // Dividing by a negative slope turns the inequality round: 3 - 2x ≥ 0 has root 3/2 and
        // means x ≤ 3/2.
        const bool rising = !slope.IsNegative();
        note = std::string("x ") +
               (rising ? (strict ? ">" : "\u2265") : (strict ? "<" : "\u2264")) + " " +
               NumberText(*root);
      } else {
        note = writer.Text(restriction.node) + (strict ? " > 0" : " \u2265 0");
      }
    }
    // Different nodes can lead to the same wording, as x - 1 and 2x - 2 share the root 1, so the
    // finished text is compared too.
    if (std::find(notes.begin(), notes.end(), note) == notes.end()) {
      notes.push_back(note);
    }
  }
  return notes;
}

}  // namespace dervala::tidy
