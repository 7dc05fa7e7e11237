/*
 * Turns a text into an algebra tree and gathers what that tree tells of its function: domain
 * conditions, parity, period, and the degrees and root bound of a rational form. ReadTreeFacts
 * reads the text once, then hands the same algebra to the writer, the variable finder and the
 * rational reader, so node ids can pass between them. Parity comes from rebuilding the tree with
 * -x for x, the period from combining the periods of its parts. Work on the tree can make the
 * shared algebra fail, so that is checked again after the last step, and a failure drops every
 * fact gathered.
 */
#include "tree_facts.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "language/language.h"
#include "tidy.h"
#include "tidy_check.h"
#include "tidy_reader.h"
#include "tree_rational.h"
#include "tree_reading.h"

namespace dervala {

namespace tree {

// Length and syntax are checked before the reader runs. A root below 0 or a failed algebra also
// gives false, and `tree` may then be partly filled, so callers must not use it.
bool ReadTreeOf(std::string_view text, ReadTree& tree) {
  if (text.size() > kMaxTidyLength || CheckSyntax(text).code != 0) {
    return false;
  }
  tidy::Magnitudes magnitudes;
  tree.root = tidy::ReadText(tree.algebra, text, tree.restrictions, magnitudes);
  return tree.root >= 0 && !tree.algebra.Failed();
}

// Answers are kept by node id, so a subtree with several parents is walked once. An x in an
// exponent counts as much as one in a base.
bool VariableFinder::Holds(NodeId id) {
  if (const auto found = m_vHolds.find(id); found != m_vHolds.end()) {
    return found->second;
  }
  const tidy::Node& node = m_algebra[id];
  bool holds = false;
  switch (node.kind) {
    case tidy::Kind::kVariable:
      holds = true;
      break;
    case tidy::Kind::kNumber:
    case tidy::Kind::kLiteral:
    case tidy::Kind::kPi:
    case tidy::Kind::kE:
    case tidy::Kind::kName:
      break;
    case tidy::Kind::kSum:
      for (const tidy::Term& term : node.terms) {
        holds = holds || Holds(term.node);
      }
      break;
    case tidy::Kind::kProduct:
      for (const tidy::Factor& factor : node.factors) {
        holds = holds || Holds(factor.base) || Holds(factor.exponent);
      }
      break;
    case tidy::Kind::kCall:
      holds = Holds(node.left);
      break;
    case tidy::Kind::kRemainder:
      holds = Holds(node.left) || Holds(node.right);
      break;
  }
  m_vHolds.emplace(id, holds);
  return holds;
}

// Rebuilds the tree from the leaves up through the algebra's own operations, so the result is
// simplified as it forms. Subtrees without x come back under their own id. The kept results hold
// for one replacement, m_nFor.
NodeId Substitution::Of(NodeId id) {
  if (!m_finder.Holds(id)) {
    return id;
  }
  if (const auto found = m_vMade.find(id); found != m_vMade.end()) {
    return found->second;
  }
  // A copy, not a reference: the calls below add nodes to the algebra while the terms and factors
  // here are still being walked.
  const tidy::Node node = m_algebra[id];
  NodeId made = id;
  switch (node.kind) {
    case tidy::Kind::kVariable:
      made = m_nFor;
      break;
    case tidy::Kind::kSum:
      // The sum's own number is its constant part, so x^3+1 starts from 1 and then adds the
      // rebuilt x^3.
      made = m_algebra.Number(node.number);
      for (const tidy::Term& term : node.terms) {
        made = m_algebra.Add(made, m_algebra.Scale(term.coefficient, Of(term.node)));
      }
      break;
    case tidy::Kind::kProduct:
      // Here the node's number is the coefficient in front of the factors.
      made = m_algebra.Number(node.number);
      for (const tidy::Factor& factor : node.factors) {
        made = m_algebra.Multiply(made, m_algebra.Power(Of(factor.base), Of(factor.exponent)));
      }
      break;
    case tidy::Kind::kCall: {
      // An odd or even function of -u is -f(u) or f(u): of the inside and its negative, the
      // node made first is taken, so that abs(-x-1) meets the abs(x+1) it mirrors.
      const NodeId inside = Of(node.left);
      const Parity parity = EntryOf(node.function).parity;
      const NodeId negative = m_algebra.Negate(inside);
      // With x replaced by -x in sin(x), the inside is -x and its negative is the older x, so the
      // result is -sin(x). Adding the original then gives 0, which is how ReadTreeFacts sees an
      // odd function. A function of neither parity keeps its inside as it is.
      if (parity != Parity::kNeither && negative < inside) {
        const NodeId call = m_algebra.Call(node.function, negative);
        made = parity == Parity::kOdd ? m_algebra.Negate(call) : call;
      } else {
        made = m_algebra.Call(node.function, inside);
      }
      break;
    }
    case tidy::Kind::kRemainder:
      made = m_algebra.Remainder(Of(node.left), Of(node.right));
      break;
    case tidy::Kind::kNumber:
    case tidy::Kind::kLiteral:
    case tidy::Kind::kPi:
    case tidy::Kind::kE:
    case tidy::Kind::kName:
      break;
  }
  m_vMade.emplace(id, made);
  return made;
}

std::string ShownText(std::string_view text) {
  std::string shown;
  for (std::size_t k = 0; k < text.size(); ++k) {
    // "*pi" is tested before "pi" so that the sign goes too: "3*pi/2" becomes "3π/2". Each branch
    // skips one character less than it matched, as the loop steps over the last.
    if (text.substr(k, 3) == "*pi") {
      shown += "\u03c0";
      k += 2;
    } else if (text.substr(k, 2) == "pi") {
      shown += "\u03c0";
      k += 1;
    } else {
      shown += text[k];
    }
  }
  return shown;
}

ExactNumber ExactOf(Algebra& algebra, tidy::Writer& writer, NodeId constant) {
  ExactNumber exact;
  // NaN stands for a constant that has no value, while the texts are still written.
  exact.value = tidy::ConstantValue(algebra, constant).value_or(std::nan(""));
  exact.text = writer.Text(constant);
  exact.shown = ShownText(exact.text);
  return exact;
}

// Writes rational + piPart*pi. For 1 and -3/2 the pi part is "-3*pi/2" and the whole text
// "1-3*pi/2", shown as "1-3π/2".
ExactNumber ExactOf(Rational rational, Rational piPart) {
  ExactNumber exact;
  exact.value = rational.Value() + piPart.Value() * std::numbers::pi;
  std::string pi;
  if (!piPart.IsZero()) {
    // The size is taken without its sign because the sign is written in front, and a size of 1 is
    // left out: "-pi/2", not "-1*pi/2".
    const std::int64_t top = piPart.num < 0 ? -piPart.num : piPart.num;
    pi = (piPart.IsNegative() ? "-" : "") + (top == 1 ? std::string() : std::to_string(top) + "*") +
         "pi" + (piPart.den == 1 ? std::string() : "/" + std::to_string(piPart.den));
  }
  if (rational.IsZero()) {
    exact.text = pi.empty() ? "0" : pi;
  } else {
    exact.text = tidy::NumberText(rational);
    if (!pi.empty()) {
      // A negative pi part brings its own "-", so a "+" is put in only for a positive one.
      exact.text += (piPart.IsNegative() ? "" : "+") + pi;
    }
  }
  exact.shown = ShownText(exact.text);
  return exact;
}

}  // namespace tree

namespace {

using tidy::Kind;
using tidy::Node;
using tree::Algebra;
using tree::NodeId;
using tree::Rational;

// u = slope*x + rational + piPart*pi, with fractions for all three.
bool LinearParts(Algebra& algebra, NodeId u, Rational& slope, Rational& rational,
                 Rational& piPart) {
  // The three results count only when true is returned; a false return can leave some of them set.
  // 2*x+3+pi/4 gives slope 2, rational 3 and piPart 1/4.
  const Node node = algebra[u];
  rational = tidy::kZero;
  piPart = tidy::kZero;
  if (node.kind == Kind::kVariable) {
    slope = tidy::kOne;
    return true;
  }
  if (node.kind == Kind::kProduct) {
    slope = node.number;
    // The product must be a number times x to the power 1, so 2*x passes and 2*x^2 does not.
    return node.factors.size() == 1 && algebra[node.factors.front().base].kind == Kind::kVariable &&
           algebra.IsValue(node.factors.front().exponent, tidy::kOne);
  }
  if (node.kind != Kind::kSum) {
    return false;
  }
  rational = node.number;
  bool found = false;
  for (const tidy::Term& term : node.terms) {
    const Kind kind = algebra[term.node].kind;
    if (kind == Kind::kVariable && !found) {
      slope = term.coefficient;
      found = true;
    } else if (kind == Kind::kPi) {
      piPart = term.coefficient;
    } else {
      return false;
    }
  }
  // A sum without x, such as 1+pi, is not linear here.
  return found;
}

// A function's period as a fraction of pi.
std::optional<Rational> PeriodOf(Function function) {
  switch (EntryOf(function).period) {
    case Period::kNone:
      return std::nullopt;
    case Period::kPi:
      return tidy::kOne;
    case Period::kTwoPi:
      return Rational{2, 1};
  }
  return std::nullopt;
}

// Zeros are looked for at these fractions of pi, and nowhere else: those of sin, cos and
// tan lie at multiples of pi/2.
constexpr std::int64_t kZeroSteps = 12;

// The first zero and spacing of a periodic function, as fractions of pi, when its zeros are
// equally spaced at multiples of pi/kZeroSteps; none for a function without zeros.
std::optional<std::pair<Rational, Rational>> ZerosOf(Function function) {
  const std::optional<Rational> period = PeriodOf(function);
  if (!period) {
    return std::nullopt;
  }
  // A sample counts only where the function's rule returns 0 and the result is finite.
  const auto value = [&](double u, double& out) {
    return kNumericRules[static_cast<std::size_t>(function)](u, out) == 0 && std::isfinite(out);
  };
  // Both periods are whole multiples of pi, so the numerator alone gives the count: 12 candidates
  // for pi, 24 for 2*pi.
  const std::int64_t candidates = period->num * kZeroSteps;
  std::vector<std::int64_t> zeros;
  for (std::int64_t j = 0; j < candidates; ++j) {
    const double step = std::numbers::pi / kZeroSteps;
    double at = 0;
    // The tolerance is needed because sin at the double nearest pi is about 1.2e-16, not 0.
    if (value(static_cast<double>(j) * step, at) && std::fabs(at) < 1e-12) {
      zeros.push_back(j);
    }
    // Between two candidates the function keeps its sign, but for a pole.
    constexpr int kInside = 8;
    double previous = 0;
    bool known = false;
    // Both ends are left out, so the change of sign at a zero on the grid is not mistaken for one
    // between candidates.
    for (int k = 1; k < kInside; ++k) {
      double inside = 0;
      const double u = (static_cast<double>(j) + static_cast<double>(k) / kInside) * step;
      if (!value(u, inside)) {
        // After a sample without a value, the next one has nothing to be compared with.
        known = false;
        continue;
      }
      // A change of sign with either side below 1 in size is taken for a zero off the grid, and
      // the function is given up. With both sides at 1 or more it passes as a pole.
      if (known && (previous < 0) != (inside < 0) &&
          std::min(std::fabs(previous), std::fabs(inside)) < 1) {
        return std::nullopt;
      }
      previous = inside;
      known = true;
    }
  }
  if (zeros.empty()) {
    return std::nullopt;
  }
  // For cos the zeros are at j = 6 and 18 of 24, so the spacing is 12: first zero 1/2, then every
  // 1, as fractions of pi.
  const std::int64_t spacing = candidates / static_cast<std::int64_t>(zeros.size());
  for (std::size_t k = 0; k < zeros.size(); ++k) {
    // The zeros must also fill the period exactly, or the pattern would not carry on into the next
    // one. Zeros at 0 and 8 of 24 would give spacing 12 and fail at 8.
    if (zeros[k] != zeros.front() + static_cast<std::int64_t>(k) * spacing ||
        spacing * static_cast<std::int64_t>(zeros.size()) != candidates) {
      return std::nullopt;
    }
  }
  const std::optional<Rational> first = tidy::MakeRational(zeros.front(), kZeroSteps);
  const std::optional<Rational> apart = tidy::MakeRational(spacing, kZeroSteps);
  if (!first || !apart) {
    return std::nullopt;
  }
  return std::make_pair(*first, *apart);
}

// "kπ", "kπ/2", "2kπ": k times the step.
std::string TimesK(const Rational& step) {
  return (step.num == 1 ? std::string() : std::to_string(step.num)) + "k\u03c0" +
         (step.den == 1 ? std::string() : "/" + std::to_string(step.den));
}

// The zeros of f(a*x + b) for a periodic f with zeros: x = (z - b)/a + k*spacing/|a|.
std::optional<PeriodicPoints> PeriodicZeros(Algebra& algebra, NodeId subject) {
  // The subject must be the call itself; a product or sum around it gives nothing.
  const Node node = algebra[subject];
  if (node.kind != Kind::kCall) {
    return std::nullopt;
  }
  const std::optional<std::pair<Rational, Rational>> zeros = ZerosOf(node.function);
  Rational slope;
  Rational rational;
  Rational piPart;
  if (!zeros || !LinearParts(algebra, node.left, slope, rational, piPart) || slope.IsZero()) {
    return std::nullopt;
  }
  const auto divided = [&](std::optional<Rational> value) {
    return value ? tidy::Divide(*value, slope) : std::nullopt;
  };
  // Dividing by the size of the slope keeps the step above 0 for a falling inside as well.
  const std::optional<Rational> step = tidy::Divide(zeros->second, tidy::Absolute(slope));
  std::optional<Rational> offsetPi = divided(tidy::Add(zeros->first, *tidy::Negate(piPart)));
  const std::optional<Rational> offsetRational = divided(tidy::Negate(rational));
  if (!step || !offsetPi || !offsetRational) {
    return std::nullopt;
  }
  // An offset of pi alone is brought into [0, step).
  if (offsetRational->IsZero()) {
    const std::optional<Rational> times = tidy::Divide(*offsetPi, *step);
    if (!times) {
      return std::nullopt;
    }
    // Integer division rounds towards 0, so a negative quotient with a remainder goes down one
    // more to give the floor. For sin(2*x+pi/3) the step is 1/2 and the offset -1/6; their
    // quotient -1/3 has floor -1, and the offset becomes -1/6 + 1/2 = 1/3: π/3 + kπ/2.
    std::int64_t whole = times->num / times->den;
    if (times->num < 0 && times->num % times->den != 0) {
      --whole;
    }
    const std::optional<Rational> taken = tidy::Multiply(*step, Rational{whole, 1});
    offsetPi = taken ? tidy::Add(*offsetPi, *tidy::Negate(*taken)) : std::nullopt;
    if (!offsetPi) {
      return std::nullopt;
    }
  }
  PeriodicPoints points;
  points.offset = tree::ExactOf(*offsetRational, *offsetPi);
  points.step = tree::ExactOf(tidy::kZero, *step);
  // An offset of 0 is left out of both texts: "kπ" rather than "0 + kπ".
  const bool atZero = offsetRational->IsZero() && offsetPi->IsZero();
  points.shown = atZero ? TimesK(*step) : points.offset.shown + " + " + TimesK(*step);
  const std::string times = (step->num == 1 ? std::string() : std::to_string(step->num) + "*") +
                            "k*pi" +
                            (step->den == 1 ? std::string() : "/" + std::to_string(step->den));
  points.text = atZero ? times : points.offset.text + "+" + times;
  return points;
}

DomainCondition ConditionOf(Algebra& algebra, tidy::Writer& writer, tree::RationalReader& rationals,
                            const tidy::Restriction& restriction) {
  DomainCondition condition;
  condition.subject = writer.Text(restriction.node);
  switch (restriction.condition) {
    case tidy::Condition::kNonZero:
      condition.kind = DomainCondition::Kind::kNonZero;
      break;
    case tidy::Condition::kNonNegative:
      condition.kind = DomainCondition::Kind::kNonNegative;
      break;
    case tidy::Condition::kPositive:
      condition.kind = DomainCondition::Kind::kPositive;
      break;
    case tidy::Condition::kRealPower:
      condition.kind = DomainCondition::Kind::kWholeExponent;
      condition.exponent = writer.Text(restriction.exponent);
      break;
  }
  // The note for a real power is made from the one for a base of 0 or more, with the way out
  // through a whole exponent added after it: for x^x it ends in " or x whole".
  tidy::Restriction noted = restriction;
  if (restriction.condition == tidy::Condition::kRealPower) {
    noted.condition = tidy::Condition::kNonNegative;
  }
  condition.note = tidy::RestrictionNote(algebra, writer, noted);
  if (restriction.condition == tidy::Condition::kRealPower) {
    condition.note += " or " + condition.exponent + " whole";
  }
  Rational slope;
  if (const std::optional<Rational> root = tidy::LinearRoot(algebra, restriction.node, slope)) {
    condition.linearRoot = tree::ExactOf(*root, tidy::kZero);
    // The sign of the slope tells on which side of the root the subject is above 0: to the right
    // when rising, to the left when falling.
    condition.rising = !slope.IsNegative();
  }
  // A denominator of degree 0 makes the subject a polynomial, so the numerator's roots are the
  // subject's roots.
  if (const std::optional<tree::RationalForm> form = rationals.Read(restriction.node);
      form && tree::Degree(form->denominator) == 0) {
    condition.polynomialBound = tree::RootBound(form->numerator);
  }
  condition.zeros = PeriodicZeros(algebra, restriction.node);
  return condition;
}

// The period of a node, a fraction of pi: every x in it stands inside a periodic function
// of a linear inside, and the periods of the parts have a common multiple.
class PeriodFinder {
 public:
  PeriodFinder(Algebra& algebra, tree::VariableFinder& finder)
      : m_algebra(algebra), m_finder(finder) {}

  // kConstant holds no x; kNone has no period the tree shows.
  struct Found {
    enum class State { kConstant, kPeriodic, kNone };
    // kNone is the default, so an empty Found means that no period is known.
    State state = State::kNone;
    Rational period;
  };

  Found Of(NodeId id) {
    if (!m_finder.Holds(id)) {
      return {Found::State::kConstant, tidy::kZero};
    }
    const Node node = m_algebra[id];
    // kConstant changes nothing in Combined, so it is the start for sums and products. One part
    // without a period, like the x in x+sin(x), makes the whole kNone.
    Found found{Found::State::kConstant, tidy::kZero};
    switch (node.kind) {
      case Kind::kSum:
        for (const tidy::Term& term : node.terms) {
          found = Combined(found, Of(term.node));
        }
        return found;
      case Kind::kProduct:
        for (const tidy::Factor& factor : node.factors) {
          found = Combined(Combined(found, Of(factor.base)), Of(factor.exponent));
        }
        return found;
      case Kind::kCall: {
        Rational slope;
        Rational rational;
        Rational piPart;
        const std::optional<Rational> period = PeriodOf(node.function);
        if (period && LinearParts(m_algebra, node.left, slope, rational, piPart) &&
            !slope.IsZero()) {
          // sin(2*x) has period 2 divided by 2, that is 1, in units of pi.
          const std::optional<Rational> own = tidy::Divide(*period, tidy::Absolute(slope));
          return own ? Found{Found::State::kPeriodic, *own} : Found{};
        }
        // Otherwise the call repeats whenever its inside does: exp(sin(x)) takes the period 2 of
        // sin(x), while sin(x^2) comes down to a bare x and has none.
        return Of(node.left);
      }
      case Kind::kRemainder:
        return Combined(Of(node.left), Of(node.right));
      case Kind::kVariable:
      case Kind::kNumber:
      case Kind::kLiteral:
      case Kind::kPi:
      case Kind::kE:
      case Kind::kName:
        break;
    }
    // Nodes without x returned at the top, so it is a bare x that ends here, without a period.
    return {};
  }

 private:
  static Found Combined(const Found& a, const Found& b) {
    if (a.state == Found::State::kNone || b.state == Found::State::kNone) {
      return {};
    }
    if (a.state == Found::State::kConstant) {
      return b;
    }
    if (b.state == Found::State::kConstant) {
      return a;
    }
    // The least common multiple of p/q and r/s: lcm(p, r) / gcd(q, s).
    const std::optional<std::int64_t> top = tidy::LeastCommonMultiple(a.period.num, b.period.num);
    // sin(2*x)+cos(3*x) has periods 1 and 2/3: lcm(1, 2) = 2 over gcd(1, 3) = 1 gives 2, or 2*pi.
    // The result is a common period, not always the least one: a product sin(x)*cos(x) gives 2,
    // though it repeats after 1.
    const std::int64_t bottom = tidy::GreatestCommonDivisor(a.period.den, b.period.den);
    const std::optional<Rational> period =
        top ? tidy::MakeRational(*top, bottom) : std::optional<Rational>();
    // Where the multiple cannot be formed, the period is reported as unknown.
    return period ? Found{Found::State::kPeriodic, *period} : Found{};
  }

  Algebra& m_algebra;
  tree::VariableFinder& m_finder;
};

}  // namespace

TreeFacts ReadTreeFacts(std::string_view text) {
  TreeFacts facts;
  tree::ReadTree read;
  if (!tree::ReadTreeOf(text, read)) {
    return facts;
  }
  // The writer, finder and rational reader work on the algebra held in `read`, so `read` must
  // outlive them.
  Algebra& algebra = read.algebra;
  tidy::Writer writer(algebra);
  tree::VariableFinder finder(algebra);
  tree::RationalReader rationals(algebra);
  facts.read = true;
  facts.constant = !finder.Holds(read.root);
  for (const tidy::Restriction& restriction : read.restrictions) {
    facts.domain.push_back(ConditionOf(algebra, writer, rationals, restriction));
  }
  const NodeId mirrored =
      tree::Substitution(algebra, finder, algebra.Negate(algebra.Variable())).Of(read.root);
  // f(-x) - f(x) and f(-x) + f(x) are formed as sums, whose like terms the algebra collects.
  const bool even =
      mirrored == read.root || algebra.IsValue(algebra.Subtract(mirrored, read.root), tidy::kZero);
  // Oddness is tried only when evenness fails, so the zero function, which is both, is reported as
  // even.
  const bool odd = !even && algebra.IsValue(algebra.Add(mirrored, read.root), tidy::kZero);
  if (!algebra.Failed()) {
    facts.mirrored = writer.Text(mirrored);
    // kUnknown means that neither difference nor sum came out as 0 in the algebra, not that the
    // function is proven to be neither.
    facts.parity = even ? TreeParity::kEven : odd ? TreeParity::kOdd : TreeParity::kUnknown;
  }
  const PeriodFinder::Found period = PeriodFinder(algebra, finder).Of(read.root);
  // A constant text leaves the period unset, since kConstant is not kPeriodic.
  if (period.state == PeriodFinder::Found::State::kPeriodic) {
    facts.period = tree::ExactOf(tidy::kZero, period.period);
  }
  if (const std::optional<tree::RationalForm> form = rationals.Read(read.root)) {
    facts.rational = RationalFacts{.numeratorDegree = tree::Degree(form->numerator),
                                   .denominatorDegree = tree::Degree(form->denominator),
                                   .rootBound = std::max(tree::RootBound(form->numerator),
                                                         tree::RootBound(form->denominator))};
  }
  // Checked last because the steps above share this algebra; facts from a failed one are replaced
  // by an empty result with `read` false.
  if (algebra.Failed()) {
    return TreeFacts{};
  }
  return facts;
}

}  // namespace dervala
