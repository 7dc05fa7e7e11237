#include "tidy_domain.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"
#include "tidy_check.h"
#include "tidy_writer.h"

namespace dervala::tidy {

namespace {

void Add(const Restriction& restriction, std::vector<Restriction>& out) {
  if (std::find(out.begin(), out.end(), restriction) == out.end()) {
    out.push_back(restriction);
  }
}

void Require(Algebra& algebra, NodeId node, Condition condition, std::vector<Restriction>& out) {
  // A root or an absolute value is 0 only where its inside is; a square root's inside
  // must be above 0 anyway.
  const Node& whole = algebra[node];
  if (condition == Condition::kNonZero && whole.kind == Kind::kCall &&
      (whole.function == Function::kSqrt || whole.function == Function::kAbs)) {
    const bool root = whole.function == Function::kSqrt;
    Require(algebra, whole.left, root ? Condition::kPositive : Condition::kNonZero, out);
    return;
  }
  if (condition == Condition::kNonZero && whole.kind == Kind::kProduct) {
    // A product is 0 only where a factor of a positive exponent is; a power of a negative
    // exponent never is (-sinh(x) is 0 where sinh(x) is).
    const std::vector<Factor> factors = whole.factors;
    const bool numeric = std::all_of(factors.begin(), factors.end(), [&](const Factor& factor) {
      return algebra[factor.exponent].kind == Kind::kNumber;
    });
    if (numeric) {
      for (const Factor& factor : factors) {
        if (!algebra[factor.exponent].number.IsNegative()) {
          Require(algebra, factor.base, condition, out);
        }
      }
      return;
    }
  }
  if (algebra[node].kind == Kind::kNumber || algebra.AlwaysPositive(node) ||
      (condition == Condition::kNonNegative && algebra.NeverNegative(node))) {
    return;
  }
  Add({node, condition}, out);
}

NodeId OneMinusSquare(Algebra& algebra, NodeId u) {
  return algebra.Quietly(
      [&] { return algebra.Subtract(algebra.Integer(1), algebra.Power(u, algebra.Integer(2))); });
}

NodeId SquareMinusOne(Algebra& algebra, NodeId u) {
  return algebra.Quietly(
      [&] { return algebra.Subtract(algebra.Power(u, algebra.Integer(2)), algebra.Integer(1)); });
}

// Whether meeting `stronger` meets `weaker` too.
bool Covers(Condition stronger, Condition weaker) {
  return stronger == weaker || stronger == Condition::kPositive;
}

// Whether `to` is whole wherever `from` is: to = k*from + m for whole numbers k and m.
bool WholeWhereWhole(Algebra& algebra, NodeId to, NodeId from) {
  if (to == from) {
    return true;
  }
  const auto leading = [&](NodeId id) {
    const Node& node = algebra[id];
    return node.kind == Kind::kSum ? node.terms.front().coefficient : algebra.CoefficientOf(id);
  };
  const std::optional<Rational> k = Divide(leading(to), leading(from));
  if (!k || !k->IsInteger()) {
    return false;
  }
  Rational m;
  const NodeId rest =
      algebra.Quietly([&] { return algebra.Subtract(to, algebra.Scale(*k, from)); });
  return algebra.IsNumber(rest, m) && m.IsInteger();
}

// Restrictions are matched by the texts of their nodes: a form read again can hold the
// same condition in a node of another shape (2^-x for 0.5^x).
class Matcher {
 public:
  Matcher(Algebra& algebra, Writer& writer) : m_algebra(algebra), m_writer(writer) {}

  // Whether `a` meets `conditionA` exactly where `b` meets `conditionB`, as far as their
  // texts tell: the same node, or one that differs by what the conditions cannot see.
  bool Same(NodeId a, Condition conditionA, NodeId b, Condition conditionB) {
    a = Reduced(a, conditionA);
    b = Reduced(b, conditionB);
    if (a == b || m_writer.Text(a) == m_writer.Text(b)) {
      return true;
    }
    if (conditionA != Condition::kNonZero || conditionB != Condition::kNonZero) {
      return false;
    }
    const NodeId negative = m_algebra.Quietly([&] { return m_algebra.Negate(b); });
    return m_writer.Text(a) == m_writer.Text(negative);
  }

  // Whether a text with the restrictions `by` has a value only where `wanted` holds.
  bool Implied(const Restriction& wanted, const std::vector<Restriction>& by) {
    return std::any_of(by.begin(), by.end(), [&](const Restriction& other) {
      if (wanted.condition == Condition::kRealPower) {
        return other.condition == Condition::kRealPower
                   ? Same(other.node, other.condition, wanted.node, wanted.condition) &&
                         WholeWhereWhole(m_algebra, wanted.exponent, other.exponent)
                   : other.condition != Condition::kNonZero &&
                         Same(other.node, other.condition, wanted.node, wanted.condition);
      }
      return other.condition != Condition::kRealPower &&
             Covers(other.condition, wanted.condition) &&
             Same(other.node, wanted.condition, wanted.node, wanted.condition);
    });
  }

 private:
  // c*b^n meets the condition where b does: for being 0 or not, with n > 0; for being
  // above 0, with an odd n; for being 0 or more, with an odd n > 0.
  NodeId Reduced(NodeId id, Condition condition) {
    for (;;) {
      const Node& node = m_algebra[id];
      Rational n;
      if (node.kind != Kind::kProduct || node.factors.size() != 1 ||
          !m_algebra.IsNumber(node.factors.front().exponent, n) || !n.IsInteger() ||
          (condition != Condition::kNonZero && node.number.num < 0)) {
        return id;
      }
      const bool odd = n.num % 2 != 0;
      const bool exact = condition == Condition::kNonZero       ? n.num > 0
                         : condition == Condition::kPositive    ? odd
                         : condition == Condition::kNonNegative ? odd && n.num > 0
                                                                : false;
      if (!exact) {
        return id;
      }
      id = node.factors.front().base;
    }
  }

  Algebra& m_algebra;
  Writer& m_writer;
};

// A number that substitutes for x exactly: its decimals end, as a double's do when its
// denominator is a power of two.
bool ExactlyWritten(Rational value) { return value.den > 0 && (value.den & (value.den - 1)) == 0; }

// How a text fares at a point: a value, a failure, or a value that is not finite (an
// overflow, or infinity met by 0), which tells nothing about the domain.
enum class Fate { kValue, kNoValue, kUnknown };

Fate FateAt(const PointEvaluator& evaluator, double x, double& value) {
  if (evaluator.EvaluateAt(x, value) != 0) {
    return Fate::kNoValue;
  }
  return std::isfinite(value) ? Fate::kValue : Fate::kUnknown;
}

bool Meets(Condition condition, double value) {
  switch (condition) {
    case Condition::kNonZero:
      return value != 0;
    case Condition::kNonNegative:
      return value >= 0;
    case Condition::kPositive:
      return value > 0;
    case Condition::kRealPower:
      break;
  }
  return true;
}

// At most this many points of a domain's ends are looked at.
constexpr std::size_t kMaxRoots = 48;
// How far either side of an end the texts are looked at too, relative to the end (at least
// this much). Nearer, rounding decides: 1-sin(x)^2 is 0 within 1e-8 of pi/2.
constexpr double kBeside = 1e-6;

// Roots that rounding cannot move (multiples of 1/1024: 1, -0.5, 3) are compared at
// themselves too, not only beside.
constexpr double kSimpleSteps = 1024;

// Where a node's value is 0 or changes sign: every such end, and those of them that are
// simple roots, at which the texts are compared themselves.
struct Ends {
  std::vector<double> all;
  std::vector<double> exact;
};

// A linear node's end is its root; others are bisected to a billionth between sample
// points, trying a simple number there as the exact root.
Ends FindEnds(Algebra& algebra, const PointEvaluator& node, NodeId id) {
  Ends ends;
  Rational slope;
  if (const std::optional<Rational> root = LinearRoot(algebra, id, slope)) {
    ends.all.push_back(root->Value());
    if (ExactlyWritten(*root)) {
      ends.exact.push_back(root->Value());
    }
    return ends;
  }
  const std::span<const double> points = SamplePoints();
  double previous = 0;
  bool defined = false;
  for (std::size_t k = 0; k < points.size() && ends.all.size() < kMaxRoots; ++k) {
    double value = 0;
    const bool now = FateAt(node, points[k], value) == Fate::kValue;
    if (now && value == 0) {
      ends.all.push_back(points[k]);
    } else if (now && defined && (previous < 0) != (value < 0)) {
      double low = points[k - 1];
      double high = points[k];
      const bool rising = previous < 0;
      while (high - low > 1e-9 * std::max(1.0, std::abs(low))) {
        const double middle = low + (high - low) / 2;
        double at = 0;
        if (FateAt(node, middle, at) != Fate::kValue) {
          break;
        }
        ((at < 0) == rising ? low : high) = middle;
      }
      const double simple = std::nearbyint(low * kSimpleSteps) / kSimpleSteps;
      double at = 0;
      const bool exact = simple >= low - (high - low) && simple <= high + (high - low) &&
                         FateAt(node, simple, at) == Fate::kValue && at == 0;
      ends.all.push_back(exact ? simple : low);
      if (exact) {
        ends.exact.push_back(simple);
      }
    }
    previous = value;
    defined = now;
  }
  return ends;
}

// The nodes that restrictions ask something of, each with its evaluation.
class Conditions {
 public:
  Conditions(Writer& writer, const Parameters* parameters)
      : m_writer(writer), m_pParameters(parameters) {}

  const PointEvaluator& Of(NodeId node) {
    for (const auto& [id, evaluator] : m_vEvaluators) {
      if (id == node) {
        return *evaluator;
      }
    }
    m_vEvaluators.emplace_back(
        node, std::make_unique<PointEvaluator>(m_writer.Text(node), 32, m_pParameters));
    return *m_vEvaluators.back().second;
  }

  const Ends& EndsOf(Algebra& algebra, NodeId node) {
    for (const auto& [id, ends] : m_vEnds) {
      if (id == node) {
        return ends;
      }
    }
    m_vEnds.emplace_back(node, FindEnds(algebra, Of(node), node));
    return m_vEnds.back().second;
  }

  // Whether `node` meets `condition` at x: a node without a value there meets none, and
  // one with a value that is not finite cannot tell.
  std::optional<bool> Hold(NodeId node, Condition condition, double x) {
    double value = 0;
    switch (FateAt(Of(node), x, value)) {
      case Fate::kValue:
        return Meets(condition, value);
      case Fate::kNoValue:
        return false;
      case Fate::kUnknown:
        break;
    }
    return std::nullopt;
  }

 private:
  Writer& m_writer;
  const Parameters* m_pParameters;
  std::vector<std::pair<NodeId, std::unique_ptr<PointEvaluator>>> m_vEvaluators;
  std::vector<std::pair<NodeId, Ends>> m_vEnds;
};

// The ends of the domains: 0, and just beside each end of what the restrictions ask,
// and at the end itself where it is simple.
std::vector<double> EdgePoints(Algebra& algebra, Conditions& conditions,
                               const std::vector<Restriction>& restrictions) {
  std::vector<double> ends{0};
  std::vector<double> points{0};
  for (const Restriction& restriction : restrictions) {
    if (restriction.condition == Condition::kRealPower || ends.size() >= kMaxRoots) {
      continue;
    }
    const Ends& found = conditions.EndsOf(algebra, restriction.node);
    ends.insert(ends.end(), found.all.begin(), found.all.end());
    points.insert(points.end(), found.exact.begin(), found.exact.end());
  }
  for (const double end : ends) {
    const double beside = kBeside * std::max(1.0, std::abs(end));
    points.insert(points.end(), {end - beside, end + beside});
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

}  // namespace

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
  if (factors.size() != 1 || algebra[factors.front().base].kind != Kind::kVariable ||
      !algebra.IsValue(factors.front().exponent, kOne)) {
    return false;
  }
  slope = coefficient;
  return true;
}

std::optional<Rational> LinearRoot(Algebra& algebra, NodeId node, Rational& slope) {
  Rational offset;
  if (!Linear(algebra, node, slope, offset) || slope.IsZero()) {
    return std::nullopt;
  }
  const std::optional<Rational> root = Divide(offset, slope);
  return root ? Negate(*root) : std::nullopt;
}

// The value of a node without x, as the engine would evaluate its text; none for a node
// that holds x or a name.
std::optional<double> ConstantValue(const Algebra& algebra, NodeId id) {
  const Node& node = algebra[id];
  double value = 0;
  switch (node.kind) {
    case Kind::kNumber:
      return node.number.Value();
    case Kind::kLiteral:
      return node.value;
    case Kind::kPi:
      return ReadNumber("pi");
    case Kind::kE:
      return ReadNumber("e");
    case Kind::kVariable:
    case Kind::kName:
      return std::nullopt;
    case Kind::kSum:
      value = node.number.Value();
      for (const Term& term : node.terms) {
        const std::optional<double> part = ConstantValue(algebra, term.node);
        if (!part) {
          return std::nullopt;
        }
        value += term.coefficient.Value() * *part;
      }
      return value;
    case Kind::kProduct:
      value = node.number.Value();
      for (const Factor& factor : node.factors) {
        const std::optional<double> base = ConstantValue(algebra, factor.base);
        const std::optional<double> exponent = ConstantValue(algebra, factor.exponent);
        double power = 0;
        if (!base || !exponent || ApplyOperator(Operator::kPower, *base, *exponent, power) != 0) {
          return std::nullopt;
        }
        value *= power;
      }
      return value;
    case Kind::kCall: {
      const std::optional<double> argument = ConstantValue(algebra, node.left);
      if (!argument ||
          kNumericRules[static_cast<std::size_t>(node.function)](*argument, value) != 0) {
        return std::nullopt;
      }
      return value;
    }
    case Kind::kRemainder: {
      const std::optional<double> a = ConstantValue(algebra, node.left);
      const std::optional<double> b = ConstantValue(algebra, node.right);
      if (!a || !b || ApplyOperator(Operator::kRemainder, *a, *b, value) != 0) {
        return std::nullopt;
      }
      return value;
    }
  }
  return std::nullopt;
}

std::string RestrictionNote(Algebra& algebra, Writer& writer, const Restriction& restriction) {
  Rational slope;
  const std::optional<Rational> root = LinearRoot(algebra, restriction.node, slope);
  if (restriction.condition == Condition::kNonZero) {
    return root ? "x \u2260 " + NumberText(*root) : writer.Text(restriction.node) + " \u2260 0";
  }
  const bool strict = restriction.condition == Condition::kPositive;
  if (root) {
    const bool rising = !slope.IsNegative();
    return std::string("x ") + (rising ? (strict ? ">" : "\u2265") : (strict ? "<" : "\u2264")) +
           " " + NumberText(*root);
  }
  return writer.Text(restriction.node) + (strict ? " > 0" : " \u2265 0");
}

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
  if (!algebra.IsNumber(exponent, value)) {
    if (const std::optional<double> constant = ConstantValue(algebra, exponent)) {
      // A constant that is no fraction, as pi: whole or not, as the numeric rule sees it.
      if (std::trunc(*constant) == *constant) {
        if (*constant < 0) {
          AddDivisorRestrictions(algebra, base, out);
        }
      } else {
        Require(algebra, base, *constant < 0 ? Condition::kPositive : Condition::kNonNegative, out);
      }
      return;
    }
    // (c*b^n)^u for c > 0 and an odd n is negative where b is, and needs a whole n*u there.
    Rational coefficient;
    std::vector<Factor> factors;
    algebra.FactorsOf(base, coefficient, factors);
    Rational power;
    if (coefficient.num > 0 && factors.size() == 1 &&
        algebra.IsNumber(factors.front().exponent, power) && power.IsInteger() &&
        power.num % 2 != 0) {
      base = factors.front().base;
      exponent = algebra.Quietly([&] { return algebra.Scale(power, exponent); });
    }
    if (!algebra.NeverNegative(base)) {
      Add({base, Condition::kRealPower, exponent}, out);
    }
    return;
  }
  if (value.IsInteger()) {
    if (value.IsNegative()) {
      AddDivisorRestrictions(algebra, base, out);
    }
    return;
  }
  Require(algebra, base, value.IsNegative() ? Condition::kPositive : Condition::kNonNegative, out);
}

void AddRemainderRestrictions(Algebra& algebra, NodeId divisor, std::vector<Restriction>& out) {
  // The divisor is truncated to a whole number, which must not be 0.
  Rational value;
  if (!algebra.IsNumber(divisor, value)) {
    Require(algebra, SquareMinusOne(algebra, divisor), Condition::kNonNegative, out);
  }
}

void AddCallRestrictions(Algebra& algebra, Function function, NodeId argument,
                         std::vector<Restriction>& out) {
  const FunctionEntry& entry = EntryOf(function);
  switch (entry.domain) {
    case Domain::kEverywhere:
      return;
    case Domain::kNonZero:
      Require(algebra, argument, Condition::kNonZero, out);
      return;
    case Domain::kNonNegative:
      Require(algebra, argument, Condition::kNonNegative, out);
      return;
    case Domain::kPositive:
      Require(algebra, argument, Condition::kPositive, out);
      return;
    case Domain::kUnitInterval:
      Require(algebra, OneMinusSquare(algebra, argument), Condition::kNonNegative, out);
      return;
    case Domain::kOutsideUnitInterval:
      Require(algebra, SquareMinusOne(algebra, argument), Condition::kNonNegative, out);
      return;
    case Domain::kInsideUnitInterval:
      Require(algebra, OneMinusSquare(algebra, argument), Condition::kPositive, out);
      return;
    case Domain::kBeyondUnitInterval:
      Require(algebra, SquareMinusOne(algebra, argument), Condition::kPositive, out);
      return;
    case Domain::kFromOne:
      Require(algebra, algebra.Subtract(argument, algebra.Integer(1)), Condition::kNonNegative,
              out);
      return;
    case Domain::kAboveZeroToOne:
      Require(algebra, argument, Condition::kPositive, out);
      Require(algebra, OneMinusSquare(algebra, argument), Condition::kNonNegative, out);
      return;
    case Domain::kNoPoleOfTangent:
      Require(algebra, algebra.Call(Function::kCos, argument), Condition::kNonZero, out);
      return;
    case Domain::kReciprocal:
      Require(algebra, algebra.Call(*entry.reciprocal, argument), Condition::kNonZero, out);
      return;
  }
}

DomainComparison CompareDomains(Algebra& algebra, const std::vector<Restriction>& result,
                                const std::vector<Restriction>& form,
                                const PointEvaluator& resultValue, const PointEvaluator& formValue,
                                const Parameters* parameters) {
  DomainComparison comparison;
  Writer writer(algebra);
  Matcher matcher(algebra, writer);
  // Where a power's base is negative, a value depends on a whole exponent: no note can say
  // that (a base the result needs to be 0 or more anyway is looked at below).
  const auto nonNegative = [&](const std::vector<Restriction>& restrictions, NodeId base) {
    return std::any_of(restrictions.begin(), restrictions.end(), [&](const Restriction& other) {
      return (other.condition == Condition::kNonNegative ||
              other.condition == Condition::kPositive) &&
             matcher.Same(other.node, other.condition, base, Condition::kNonNegative);
    });
  };
  for (const Restriction& restriction : result) {
    if (restriction.condition == Condition::kRealPower && !nonNegative(result, restriction.node) &&
        !matcher.Implied(restriction, form)) {
      comparison.outcome = TidyOutcome::kDomainUnstated;
      return comparison;
    }
  }
  for (const Restriction& restriction : form) {
    if (restriction.condition == Condition::kRealPower && !matcher.Implied(restriction, result)) {
      comparison.outcome = TidyOutcome::kLosesValues;
      return comparison;
    }
  }
  Conditions conditions(writer, parameters);
  std::vector<Restriction> both = result;
  both.insert(both.end(), form.begin(), form.end());
  const std::vector<double> edges = EdgePoints(algebra, conditions, both);
  std::vector<double> points(SamplePoints().begin(), SamplePoints().end());
  points.insert(points.end(), edges.begin(), edges.end());
  // The result's restrictions that the form does not meet, each with the condition to
  // state.
  std::vector<Restriction> stated;
  for (const Restriction& restriction : result) {
    // Nothing to say where the form has no value anyway, nor what a stronger condition on
    // the same node says (x > 0 beside x ≥ 0).
    const bool weaker = std::any_of(result.begin(), result.end(), [&](const Restriction& other) {
      return other.condition != restriction.condition && other.condition != Condition::kRealPower &&
             Covers(other.condition, restriction.condition) &&
             matcher.Same(other.node, restriction.condition, restriction.node,
                          restriction.condition);
    });
    if (restriction.condition == Condition::kRealPower || weaker ||
        matcher.Implied(restriction, form)) {
      continue;
    }
    bool lost = false;
    if (restriction.condition == Condition::kNonZero) {
      // Where every root can be looked at, the note is needed only if the form has a value
      // at one where the result has none.
      const Ends& ends = conditions.EndsOf(algebra, restriction.node);
      lost = ends.exact.empty() || ends.exact.size() != ends.all.size() ||
             std::any_of(ends.exact.begin(), ends.exact.end(), [&](double x) {
               double value = 0;
               return ValueAt(formValue, x, value) && !ValueAt(resultValue, x, value);
             });
    } else {
      // Lost only if the form has a value where the condition fails and the result has none (a
      // power with a non-number exponent has one wherever the exponent is whole).
      lost = std::any_of(form.begin(), form.end(),
                         [&](const Restriction& other) {
                           return other.condition == Condition::kRealPower &&
                                  matcher.Same(other.node, other.condition, restriction.node,
                                               restriction.condition);
                         }) ||
             std::any_of(points.begin(), points.end(), [&](double x) {
               double value = 0;
               return conditions.Hold(restriction.node, restriction.condition, x) == false &&
                      ValueAt(formValue, x, value) && !ValueAt(resultValue, x, value);
             });
    }
    if (lost) {
      stated.push_back(restriction);
    }
  }
  // Not 0 and 0 or more is above 0: one note where there would be two.
  for (std::size_t k = 0; k < stated.size(); ++k) {
    if (stated[k].condition != Condition::kNonNegative) {
      continue;
    }
    for (std::size_t j = 0; j < stated.size(); ++j) {
      if (stated[j].condition == Condition::kNonZero &&
          matcher.Same(stated[j].node, Condition::kNonZero, stated[k].node, Condition::kNonZero)) {
        stated[k].condition = Condition::kPositive;
        stated.erase(stated.begin() + static_cast<std::ptrdiff_t>(j));
        k -= j < k ? 1 : 0;
        break;
      }
    }
  }
  for (const Restriction& restriction : stated) {
    const std::string note = RestrictionNote(algebra, writer, restriction);
    if (std::find(comparison.notes.begin(), comparison.notes.end(), note) ==
        comparison.notes.end()) {
      comparison.notes.push_back(note);
    }
  }
  // The form with its notes has a value exactly where the result does, at the domains' ends
  // where that can be told. (Far out, rounding takes values: 1-tanh(x)^2 is 0 above 19.)
  for (const double x : points) {
    const bool edge = std::binary_search(edges.begin(), edges.end(), x);
    double value = 0;
    const Fate resultFate = FateAt(resultValue, x, value);
    const Fate formFate = FateAt(formValue, x, value);
    if (resultFate == Fate::kUnknown || formFate == Fate::kUnknown) {
      continue;
    }
    if (resultFate == Fate::kValue && formFate == Fate::kNoValue) {
      comparison.outcome = TidyOutcome::kLosesValues;
      break;
    }
    bool noted = true;
    bool told = true;
    for (const Restriction& note : stated) {
      const std::optional<bool> holds = conditions.Hold(note.node, note.condition, x);
      told = told && holds.has_value();
      noted = noted && holds.value_or(true);
    }
    if (edge && told && formFate == Fate::kValue && (resultFate == Fate::kValue) != noted) {
      comparison.outcome = TidyOutcome::kDomainUnstated;
      break;
    }
  }
  if (comparison.outcome != TidyOutcome::kShown) {
    comparison.notes.clear();
  }
  return comparison;
}

}  // namespace dervala::tidy
