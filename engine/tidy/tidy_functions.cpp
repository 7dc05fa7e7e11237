/*
 * Builds function calls in reduced form and rewrites the sums and products that hold them. Call
 * tries its rules in a fixed order, from exact numbers over inverses, logarithms and signs to abs
 * and sqrt, and falls back on MakeCall, which applies no rule. CollectSquares edits a sum's terms
 * in place and RewriteFactors a product's factors; both return true after a change, when the lists
 * may hold new matches. Equal expressions are recognized by equal node ids. Trial expressions are
 * built under Quietly, so they leave no steps in the journal.
 */
#include <algorithm>
#include <utility>

#include "tidy_algebra.h"

// The rules of the functions: their values at simple arguments, odd and even functions,
// functions of inverse functions, the identities between squares of sines and cosines,
// and the quotients of sines and cosines.
namespace dervala::tidy {

// The entry for making a call of a function. The order of the rules matters: each returns at once,
// so later ones can rely on earlier cases being gone, and rules that change the argument call back
// here so that the new argument gets the full treatment.
NodeId Algebra::Call(Function function, NodeId argument) {
  if (function == Function::kLn) {
    function = Function::kLog;
  }
  // A reciprocal function becomes a power of -1 of its partner, so the rules for squares and
  // quotients have fewer functions to know.
  if (IsReciprocal(function)) {
    return Power(Call(*EntryOf(function).reciprocal, argument), m_nMinusOne);
  }
  Rational value;
  if (IsNumber(argument, value)) {
    // The table holds whole arguments with whole values, so a fraction never matches.
    for (const ExactValue& exact : EntryOf(function).exactValues) {
      if (value == Rational{exact.argument, 1}) {
        return Integer(exact.value);
      }
    }
    // Leaves a whole number under the logarithm: ln(1/8) is -ln(8). A fraction such as 3/8 is not
    // split.
    if ((function == Function::kLog || function == Function::kLog10) && value.num == 1 &&
        value.den > 1) {
      return Negate(Call(function, Integer(value.den)));
    }
    if (function == Function::kSign) {
      return Integer(value.IsNegative() ? -1 : 1);
    }
    if (function == Function::kAbs) {
      return Number(tidy::Absolute(value));
    }
    // sqrt(9/4) is 3/2, while sqrt(2) has no exact root and goes on as a call.
    if (function == Function::kSqrt && value.num > 0) {
      if (const std::optional<Rational> root = ExactRoot(value, 2)) {
        return Number(*root);
      }
    }
  }
  const Node& node = (*this)[argument];
  if (node.kind == Kind::kCall) {
    const Function inverse = node.function;
    const NodeId inside = node.left;
    // Node ids are not negative, so a negative result means that no rule fits this pair. This
    // comes before the rules for signs and roots, which would otherwise see the inner call as a
    // plain argument.
    if (const NodeId composed = CallOfInverse(function, inverse, inside); composed >= 0) {
      // The example on u costs extra nodes, so it is made only while steps are being kept.
      if (m_pJournal != nullptr) {
        // The rule on u alone: cos(asin(u)) = (1-u^2)^0.5.
        const NodeId u = Quietly([&] { return Name("u"); });
        // MakeCall keeps the left side as it was written; Call would apply the very rule being
        // shown and leave nothing to show.
        const NodeId call = Quietly([&] { return MakeCall(function, MakeCall(inverse, u)); });
        Record(StepKind::kInverseFunction, call,
               Quietly([&] { return CallOfInverse(function, inverse, u); }));
      }
      return composed;
    }
  }
  if (function == Function::kLog && node.kind == Kind::kE) {
    return m_nOne;
  }
  // The base must be positive for any value of its names: ln(x^2) has a value at x = -3, where
  // 2*ln(x) has none. A number in front or a second factor also rules this out.
  if (function == Function::kLog && node.kind == Kind::kProduct && node.number.IsOne() &&
      node.factors.size() == 1 && AlwaysPositive(node.factors.front().base)) {
    // ln(b^u) = u*ln(b) for b > 0, and ln(e^u) = u.
    Record(StepKind::kLogarithmOfPower);
    const Factor power = node.factors.front();
    // Quiet, since the step above already stands for the whole change. For e^x the inner call
    // gives 1 and the result is x.
    return Quietly([&] { return Multiply(power.exponent, Call(Function::kLog, power.base)); });
  }
  // Runs before the rules for abs and sqrt, so a function with a parity is reduced to an argument
  // with a positive coefficient first.
  if (CoefficientOf(argument).IsNegative() && EntryOf(function).parity != Parity::kNeither) {
    return CallOfNegative(function, argument);
  }
  if (function == Function::kAbs) {
    return Absolute(argument);
  }
  if (function == Function::kSqrt) {
    return SquareRoot(argument);
  }
  // A positive number in front does not change the sign: sign(3*x) is sign(x). With the
  // coefficient gone, the call back does not come here again.
  if (function == Function::kSign && CoefficientOf(argument).num > 0 &&
      !CoefficientOf(argument).IsOne()) {
    return Call(function, WithoutCoefficient(argument));
  }
  return MakeCall(function, argument);
}

namespace {

// The algebraic forms of a function of another's inverse, in the inside u.
enum class Composed : std::uint8_t {
  kHalfPowerOfOneMinusSquare,       // (1-u^2)^0.5
  kOverRootOfSquarePlusOne,         // u/sqrt(u^2+1)
  kOneOverRootOfSquarePlusOne,      // 1/sqrt(u^2+1)
  kRootOfSquarePlusOne,             // sqrt(u^2+1)
  kRootOfSquareMinusOne,            // sqrt(u^2-1)
  kRootOfSquareMinusOneOverInside,  // sqrt(u^2-1)/u
  kOverRootOfOneMinusSquare,        // u/sqrt(1-u^2)
  kOneOverRootOfOneMinusSquare,     // 1/sqrt(1-u^2)
};

// One row of the table below: outer(inner(u)) equals the form.
struct Composition {
  Function outer;
  Function inner;
  Composed form;
};
// The roots carry no sign because the inner function's range settles it: asin lies between -pi/2
// and pi/2, where cos is not negative, and acosh is never negative, so neither is its sinh. The
// quotients do not divide by 0 where the inner function has a value: u is at least 1 for acosh and
// within -1 and 1 for atanh.
constexpr Composition kCompositions[] = {
    {Function::kCos, Function::kAsin, Composed::kHalfPowerOfOneMinusSquare},
    {Function::kSin, Function::kAcos, Composed::kHalfPowerOfOneMinusSquare},
    {Function::kSin, Function::kAtan, Composed::kOverRootOfSquarePlusOne},
    {Function::kTanh, Function::kAsinh, Composed::kOverRootOfSquarePlusOne},
    {Function::kCos, Function::kAtan, Composed::kOneOverRootOfSquarePlusOne},
    {Function::kCosh, Function::kAsinh, Composed::kRootOfSquarePlusOne},
    {Function::kSinh, Function::kAcosh, Composed::kRootOfSquareMinusOne},
    {Function::kTanh, Function::kAcosh, Composed::kRootOfSquareMinusOneOverInside},
    {Function::kSinh, Function::kAtanh, Composed::kOverRootOfOneMinusSquare},
    {Function::kCosh, Function::kAtanh, Composed::kOneOverRootOfOneMinusSquare},
};

}  // namespace

// A function of an inverse function, as an algebraic form of the inside u: sin(asin(u))
// is u, cos(asin(u)) is (1-u^2)^0.5; -1 when there is none. Where the result would divide
// by a root that is 0 where the call has a value, the call stays (tan(asin(u)) at u = 1).
NodeId Algebra::CallOfInverse(Function function, Function inverse, NodeId u) {
  // A function of its own inverse needs no table row.
  if (EntryOf(function).inverse == inverse) {
    return u;
  }
  const Composition* found =
      std::find_if(std::begin(kCompositions), std::end(kCompositions),
                   [&](const Composition& c) { return c.outer == function && c.inner == inverse; });
  if (found == std::end(kCompositions)) {
    return -1;
  }
  // The pieces are lambdas, so only the nodes that the chosen form needs are made.
  const auto square = [&] { return Power(u, Integer(2)); };
  const auto half = [&](NodeId base) { return Power(base, Number(Rational{1, 2})); };
  // Goes through Call, so an exact root is taken at once: cosh(asinh(3/4)) has 25/16 under the
  // root and becomes 5/4.
  const auto root = [&](NodeId base) { return Call(Function::kSqrt, base); };
  const auto oneMinusSquare = [&] { return Subtract(m_nOne, square()); };
  const auto squarePlusOne = [&] { return Add(square(), m_nOne); };
  const auto squareMinusOne = [&] { return Subtract(square(), m_nOne); };
  switch (found->form) {
    case Composed::kHalfPowerOfOneMinusSquare:
      return half(oneMinusSquare());
    case Composed::kOverRootOfSquarePlusOne:
      return Divide(u, root(squarePlusOne()));
    case Composed::kOneOverRootOfSquarePlusOne:
      return Power(root(squarePlusOne()), m_nMinusOne);
    case Composed::kRootOfSquarePlusOne:
      return root(squarePlusOne());
    case Composed::kRootOfSquareMinusOne:
      return root(squareMinusOne());
    case Composed::kRootOfSquareMinusOneOverInside:
      return Divide(root(squareMinusOne()), u);
    case Composed::kOverRootOfOneMinusSquare:
      return Divide(u, root(oneMinusSquare()));
    case Composed::kOneOverRootOfOneMinusSquare:
      return Power(root(oneMinusSquare()), m_nMinusOne);
  }
  // Each form returns above; this covers the path the language still allows after the switch.
  return -1;
}

// Needs a function that is odd or even, which Call checks: whatever is not odd is treated as even
// here. Going back through Call lets the other rules see the positive argument, so sin(-asin(x))
// becomes -sin(asin(x)) and then -x.
NodeId Algebra::CallOfNegative(Function function, NodeId argument) {
  const NodeId positive = Negate(argument);
  if (EntryOf(function).parity == Parity::kOdd) {
    RecordFunction(StepKind::kOddFunction, function);
    return Negate(Call(function, positive));
  }
  RecordFunction(StepKind::kEvenFunction, function);
  return Call(function, positive);
}

// Takes out of the absolute value what it can, in the order nested abs, known sign, number,
// factors. What is left becomes a bare abs call.
NodeId Algebra::Absolute(NodeId argument) {
  const Node& node = (*this)[argument];
  if (node.kind == Kind::kCall && node.function == Function::kAbs) {
    return argument;
  }
  if (NeverNegative(argument)) {
    Record(StepKind::kAbsolute);
    return argument;
  }
  const Rational coefficient = CoefficientOf(argument);
  // The number leaves by its size and the rest is examined again: abs(-3*x^2) is 3*abs(x^2) and
  // then 3*x^2. The rest has coefficient one, so this happens once.
  if (!coefficient.IsOne()) {
    return Scale(tidy::Absolute(coefficient), Absolute(WithoutCoefficient(argument)));
  }
  if (node.kind == Kind::kProduct) {
    // abs(a*b) = a*abs(b) where a is never negative; abs(b^n) = abs(b)^n.
    const std::vector<Factor> factors = node.factors;
    std::vector<Factor> outside;
    std::vector<Factor> inside;
    for (const Factor& factor : factors) {
      Rational exponent;
      const bool numeric = IsNumber(factor.exponent, exponent);
      const bool even = numeric && exponent.IsInteger() && exponent.num % 2 == 0;
      // A power that is not whole is taken as never negative where it has a value, such as
      // x^(1/2). Odd and symbolic exponents tell nothing about the sign, so there the base
      // decides.
      const bool fraction = numeric && !exponent.IsInteger();
      (even || fraction || NeverNegative(factor.base) ? outside : inside).push_back(factor);
    }
    if (!outside.empty()) {
      Record(StepKind::kAbsolute);
      // Only factors of unknown sign remain inside: abs(x^3*y^2) is y^2*abs(x^3), and the call for
      // x^3 ends in the case of a single factor below.
      outside.push_back({Absolute(Product(std::move(inside), kOne)), m_nOne});
      return Product(std::move(outside), kOne);
    }
    // The base is not known to have a sign here, or it would have gone outside, so the bare call
    // is enough: abs(x^3) is abs(x)^3. This holds for a symbolic exponent too.
    if (factors.size() == 1) {
      const NodeId absolute = MakeCall(Function::kAbs, factors.front().base);
      return Power(absolute, factors.front().exponent);
    }
  }
  return MakeCall(Function::kAbs, argument);
}

// sqrt(c*a/b^2) = sqrt(c)*sqrt(a)/abs(b) for a number c with an exact root: both sides
// have a value exactly where a > 0 and b is not 0.
NodeId Algebra::SquareRoot(NodeId argument) {
  Rational coefficient;
  std::vector<Factor> factors;
  FactorsOf(argument, coefficient, factors);
  std::vector<Factor> outside;
  std::vector<Factor> inside;
  for (const Factor& factor : factors) {
    Rational exponent;
    // Even powers are moved only from the denominator; a positive even power stays under the root.
    // The base gets an absolute value because the root is not negative whatever its sign.
    if (IsNumber(factor.exponent, exponent) && exponent.IsInteger() && exponent.num < 0 &&
        exponent.num % 2 == 0) {
      outside.push_back({Absolute(factor.base), Integer(exponent.num / 2)});
    } else {
      inside.push_back(factor);
    }
  }
  Rational root = kOne;
  // The number leaves as a whole or not at all: 4 gives 2, while 8 stays inside though it contains
  // a square. A negative number stays too.
  if (coefficient.num > 0 && !coefficient.IsOne()) {
    if (const std::optional<Rational> exact = ExactRoot(coefficient, 2)) {
      root = *exact;
      coefficient = kOne;
    }
  }
  // Nothing can leave, so the node is made directly; Call would lead straight back here.
  if (outside.empty() && root.IsOne()) {
    return MakeCall(Function::kSqrt, argument);
  }
  Record(StepKind::kRootOfSquares);
  outside.push_back({MakeCall(Function::kSqrt, Product(std::move(inside), coefficient)), m_nOne});
  return Product(std::move(outside), root);
}

// Makes the node with no rule applied, for callers that have tried the rules already or want the
// form kept. Intern supplies the id.
NodeId Algebra::MakeCall(Function function, NodeId argument) {
  Node call;
  call.kind = Kind::kCall;
  call.function = function;
  call.left = argument;
  return Intern(std::move(call));
}

// Identities that turn two terms into one (sin(u)^2+cos(u)^2 = 1): a*R*f(u)^e plus
// partnerSign*a*R*g(u)^pe (or *R alone) is resultSign*a*R*h(u)^re (or *R alone). Reciprocal
// functions are negative powers here: sec(u)^2-1 is cos(u)^-2-1 = tan(u)^2.
struct SquareIdentity {
  Function f;
  int e;
  // Its power is not a field, since each partner in the table is a square; CollectSquares passes 2
  // for it.
  std::optional<Function> g;  // none: the partner is R alone
  int partnerSign;
  std::optional<Function> h;  // none: the result is R alone
  int re;
  int resultSign;
};
constexpr std::nullopt_t kNone = std::nullopt;
// Rows are tried from the top and the first match wins, so for sin(u)^2 a cosine partner is looked
// for before a constant one.
constexpr SquareIdentity kSquareIdentities[] = {
    {Function::kSin, 2, Function::kCos, 1, kNone, 0, 1},
    {Function::kCosh, 2, Function::kSinh, -1, kNone, 0, 1},
    {Function::kTan, 2, kNone, 1, Function::kCos, -2, 1},
    {Function::kTan, -2, kNone, 1, Function::kSin, -2, 1},
    {Function::kCos, -2, kNone, -1, Function::kTan, 2, 1},
    {Function::kSin, -2, kNone, -1, Function::kTan, -2, 1},
    {Function::kSin, 2, kNone, -1, Function::kCos, 2, -1},
    {Function::kCos, 2, kNone, -1, Function::kSin, 2, -1},
    {Function::kSinh, 2, kNone, 1, Function::kCosh, 2, 1},
    {Function::kSinh, -2, kNone, 1, Function::kTanh, -2, 1},
    {Function::kCosh, 2, kNone, -1, Function::kSinh, 2, 1},
    {Function::kTanh, -2, kNone, -1, Function::kSinh, -2, 1},
    {Function::kTanh, 2, kNone, -1, Function::kCosh, -2, -1},
    {Function::kCosh, -2, kNone, -1, Function::kTanh, 2, -1},
};

// Applies at most one identity per call and returns right after editing, so no index outlives the
// change. 5*sin(x)^2+5*cos(x)^2+2 becomes 7: the partner is found with the same 5, and the result
// 1 times 5 joins the constant.
bool Algebra::CollectSquares(std::vector<Term>& terms, Rational& constant) {
  for (std::size_t i = 0; i < terms.size(); ++i) {
    Rational coefficient;
    std::vector<Factor> factors;
    FactorsOf(terms[i].node, coefficient, factors);
    for (std::size_t k = 0; k < factors.size(); ++k) {
      const Node& base = (*this)[factors[k].base];
      Rational exponent;
      if (base.kind != Kind::kCall || !IsNumber(factors[k].exponent, exponent) ||
          !exponent.IsInteger()) {
        continue;
      }
      const Function function = base.function;
      const NodeId argument = base.left;
      for (const SquareIdentity& identity : kSquareIdentities) {
        if (function != identity.f || exponent.num != identity.e) {
          continue;
        }
        // The other factors of the term, R in the table's notation. They must be the same in the
        // partner: y*sin(x)^2 pairs with y*cos(x)^2 but not with z*cos(x)^2.
        std::vector<Factor> rest = factors;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(k));
        // R with a power of a function of u, or R alone.
        const auto with = [&](std::optional<Function> other, int power) {
          return Quietly([&] {
            std::vector<Factor> all = rest;
            if (other) {
              all.push_back({Call(*other, argument), Integer(power)});
            }
            return Product(std::move(all), kOne);
          });
        };
        // The exact node the other term must be. Building it and comparing ids replaces a search
        // through the factors of each term.
        const NodeId partner = with(identity.g, 2);
        const Rational a = terms[i].coefficient;
        // The coefficient has to match exactly, sign included: 2*sin(x)^2+3*cos(x)^2 is left as it
        // is.
        const Rational wanted = identity.partnerSign > 0 ? a : Checked(tidy::Negate(a));
        Rational number;
        // True for an identity without g when R is empty. For 3*sin(x)^2-3 the coefficient is 3,
        // the partner 1 and the wanted constant -3, and the result is -3*cos(x)^2.
        const bool numeric = IsNumber(partner, number);
        std::size_t j = 0;
        if (numeric) {
          // R is a number: the partner is in the constant.
          if (!(constant == Checked(tidy::Multiply(wanted, number)))) {
            continue;
          }
        } else {
          // Skips the term itself and stops at the first with the same node and coefficient;
          // reaching the end means this identity does not apply and the next is tried.
          while (j < terms.size() &&
                 (j == i || terms[j].node != partner || !(terms[j].coefficient == wanted))) {
            ++j;
          }
          if (j == terms.size()) {
            continue;
          }
        }
        const NodeId result = with(identity.h, identity.re);
        const Rational kept = identity.resultSign > 0 ? a : Checked(tidy::Negate(a));
        if (m_pJournal != nullptr) {
          // The identity on u alone, without R: sin(u)^2+cos(u)^2 = 1.
          const auto shown = [&](Rational c, std::optional<Function> other, int power) {
            return Quietly([&] {
              return !other ? Number(c) : Scale(c, Power(Call(*other, argument), Integer(power)));
            });
          };
          Record(StepKind::kSquareIdentity, shown(a, function, identity.e),
                 shown(wanted, identity.g, 2), shown(kept, identity.h, identity.re));
        }
        if (numeric) {
          // The constant matched the partner in full, so nothing of it is left.
          constant = kZero;
          terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
          // The larger index goes first, since erasing the smaller one would shift it.
          terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(std::max(i, j)));
          terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(std::min(i, j)));
        }
        // A plain number belongs in the constant, not among the terms.
        if (IsNumber(result, number)) {
          constant = Checked(tidy::Add(constant, Checked(tidy::Multiply(kept, number))));
        } else {
          terms.push_back({kept, result});
        }
        return true;
      }
    }
  }
  return false;
}

// The rewrites between factors of one product; true when one was made.
bool Algebra::RewriteFactors(std::vector<Factor>& factors) {
  bool changed = false;
  for (Factor& factor : factors) {
    const Node& base = (*this)[factor.base];
    Rational exponent;
    if (base.kind != Kind::kCall || !IsNumber(factor.exponent, exponent) || !exponent.IsInteger() ||
        exponent.num % 2 != 0) {
      continue;
    }
    if (base.function == Function::kAbs) {
      // abs(u)^2 = u^2
      Record(StepKind::kSquareOfAbsolute);
      // The exponent stays, negative ones included: abs(u)^-4 is u^-4.
      factor.base = base.left;
      changed = true;
    } else if (base.function == Function::kSqrt) {
      // sqrt(u)^2 = u where sqrt(u) is defined
      Record(StepKind::kSquareOfRoot);
      // Read before the factor is overwritten. The exponent is even, so halving it is exact:
      // sqrt(u)^4 is u^2.
      const NodeId inside = base.left;
      factor = {inside, Integer(exponent.num / 2)};
      changed = true;
    }
  }
  // u^a*sqrt(u)^b = sqrt(u)^(2a+b), where both are defined.
  for (std::size_t i = 0; i < factors.size(); ++i) {
    const Node& root = (*this)[factors[i].base];
    Rational rootExponent;
    if (root.kind != Kind::kCall || root.function != Function::kSqrt ||
        !IsNumber(factors[i].exponent, rootExponent) || !rootExponent.IsInteger()) {
      continue;
    }
    for (std::size_t j = 0; j < factors.size(); ++j) {
      Rational exponent;
      if (factors[j].base != root.left || !IsNumber(factors[j].exponent, exponent) ||
          !exponent.IsInteger()) {
        continue;
      }
      // Set before the erase, which would shift position i when j comes first. x*sqrt(x) becomes
      // sqrt(x)^3 and sqrt(x)/x becomes sqrt(x)^-1. An odd exponent of the root stays odd, so the
      // rule for even powers above does not undo this.
      factors[i].exponent = Integer(2 * exponent.num + rootExponent.num);
      factors.erase(factors.begin() + static_cast<std::ptrdiff_t>(j));
      Record(StepKind::kLikeFactors);
      return true;
    }
  }
  // abs(u)^a*u^(2k) = abs(u)^(a+2k), and log10(u)*ln(10) = ln(u).
  for (std::size_t i = 0; i < factors.size(); ++i) {
    const Node& node = (*this)[factors[i].base];
    Rational a;
    if (node.kind != Kind::kCall || !IsNumber(factors[i].exponent, a) || !a.IsInteger()) {
      continue;
    }
    const bool absolute = node.function == Function::kAbs;
    const bool common = node.function == Function::kLog10;
    if (!absolute && !common) {
      continue;
    }
    const NodeId inside = node.left;
    // What the other factor's base must be: u itself for abs(u), the node of ln(10) for log10(u).
    const NodeId partner =
        absolute ? inside : Quietly([&] { return Call(Function::kLog, Integer(10)); });
    for (std::size_t j = 0; j < factors.size(); ++j) {
      Rational b;
      // An odd power of u is refused beside abs(u), since it carries the sign: x*abs(x) stays,
      // x^2*abs(x) is abs(x)^3. For log10 both factors must stand on the same side of the fraction
      // line.
      if (j == i || factors[j].base != partner || !IsNumber(factors[j].exponent, b) ||
          !b.IsInteger() || (absolute && b.num % 2 != 0) ||
          (common && b.IsNegative() != a.IsNegative())) {
        continue;
      }
      if (absolute) {
        factors[i].exponent = Integer(a.num + b.num);
        factors.erase(factors.begin() + static_cast<std::ptrdiff_t>(j));
        Record(StepKind::kLikeFactors);
        return true;
      }
      // The exponent nearer to zero is how many pairs there are: 2 for 3 and 2, -1 for -1 and -2.
      // So log10(x)^3*ln(10)^2 leaves log10(x), ln(10)^0 and ln(x)^2.
      const std::int64_t shared = a.IsNegative() ? std::max(a.num, b.num) : std::min(a.num, b.num);
      factors[i].exponent = Integer(a.num - shared);
      factors[j].exponent = Integer(b.num - shared);
      factors.push_back({Call(Function::kLog, inside), Integer(shared)});
      Record(StepKind::kCommonLogarithm);
      return true;
    }
  }
  // The call stands to the left of ||, so it runs even when an earlier rule has made a change; the
  // same holds for the hyperbolic functions below.
  changed = ContractQuotients(factors, Function::kSin, Function::kCos, Function::kTan) || changed;
  changed =
      ContractQuotients(factors, Function::kSinh, Function::kCosh, Function::kTanh) || changed;
  return changed;
}

// sin(u)/cos(u) = tan(u), tan(u)*cos(u) = sin(u), and the like, for whole exponents.
bool Algebra::ContractQuotients(std::vector<Factor>& factors, Function sine, Function cosine,
                                Function tangent) {
  // Gives a pointer into `factors`, good only until the list changes, so the exponents are read
  // from it before anything is erased. Exponents that are not whole count as not found.
  const auto find = [&](Function function, NodeId argument) -> Factor* {
    for (Factor& factor : factors) {
      const Node& base = (*this)[factor.base];
      Rational exponent;
      if (base.kind == Kind::kCall && base.function == function && base.left == argument &&
          IsNumber(factor.exponent, exponent) && exponent.IsInteger()) {
        return &factor;
      }
    }
    return nullptr;
  };
  const auto exponentOf = [&](const Factor* factor) {
    Rational exponent;
    IsNumber(factor->exponent, exponent);
    return exponent.num;
  };
  for (std::size_t k = 0; k < factors.size(); ++k) {
    const Node& base = (*this)[factors[k].base];
    if (base.kind != Kind::kCall ||
        (base.function != sine && base.function != cosine && base.function != tangent)) {
      continue;
    }
    const NodeId argument = base.left;
    const Factor* s = find(sine, argument);
    const Factor* c = find(cosine, argument);
    const Factor* t = find(tangent, argument);
    // A function that is absent has the exponent 0, so the cases below need no null checks.
    std::int64_t a = s != nullptr ? exponentOf(s) : 0;
    std::int64_t b = c != nullptr ? exponentOf(c) : 0;
    std::int64_t d = t != nullptr ? exponentOf(t) : 0;
    // s^a*c^b*t^d with t = s/c: moving k from s and c into t changes (a, b, d) by
    // (-k, +k, +k); the exponents are made to cancel as far as they can.
    std::int64_t shift = 0;
    // sin(u)^3/cos(u)^2 has a = 3 and b = -2, so the shift is 2 and sin(u)*tan(u)^2 is left. The
    // smaller size limits the shift, so no exponent passes through zero.
    if (a > 0 && b < 0) {
      shift = std::min(a, -b);
    } else if (a < 0 && b > 0) {
      shift = -std::min(-a, b);
    } else if (d > 0 && b > 0) {
      shift = -std::min(d, b);
    } else if (d < 0 && a > 0) {
      shift = std::min(-d, a);
    } else if (d > 0 && a < 0) {
      shift = -std::min(d, -a);
    } else if (d < 0 && b < 0) {
      shift = std::min(-d, -b);
    }
    // Nothing cancels for this argument, but a later factor may have another one.
    if (shift == 0) {
      continue;
    }
    a -= shift;
    b += shift;
    d += shift;
    // Removes the factors the exponents were read from, while powers with exponents that are not
    // whole numbers stay.
    std::erase_if(factors, [&](const Factor& factor) {
      const Node& node = (*this)[factor.base];
      return node.kind == Kind::kCall && node.left == argument &&
             (node.function == sine || node.function == cosine || node.function == tangent) &&
             (*this)[factor.exponent].kind == Kind::kNumber &&
             (*this)[factor.exponent].number.IsInteger();
    });
    const std::pair<Function, std::int64_t> parts[] = {{sine, a}, {cosine, b}, {tangent, d}};
    for (const auto& [function, exponent] : parts) {
      // A part that cancelled to zero is left out instead of being added as a power of 0.
      if (exponent != 0) {
        factors.push_back({Call(function, argument), Integer(exponent)});
      }
    }
    // The tangent in the step tells the circular functions from the hyperbolic ones.
    RecordFunction(StepKind::kQuotientOfSines, tangent);
    // Returns at once, because the list was rebuilt and k no longer marks the same place.
    return true;
  }
  return false;
}

}  // namespace dervala::tidy
