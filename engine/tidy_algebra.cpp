/*
 * Builds expression nodes in a simplified form and gives equal structures the same id, so that
 * expressions can be compared by comparing ids. Add, Subtract, Multiply and Divide lead to Sum and
 * Product, which flatten, sort and merge their parts, while Power and Call try their own
 * identities first. These constructors call one another on parts that are already simplified, and
 * pass the identities used to Record. When nodes or fractions run out of room, Fail is called and
 * a zero takes the place of the result, so a caller must ask whether the algebra failed before
 * using anything built.
 */
#include "tidy_algebra.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "calculate.h"

namespace dervala::tidy {

namespace {

// The hash so far enters each step, so the order of the values counts and a node with left and
// right exchanged will as a rule hash differently.
std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) {
  hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
  return hash;
}

// Reads the same fields that operator== compares. A field that is to tell nodes apart has to be
// added to both, or equal nodes would get different hashes and be stored twice.
std::uint64_t HashOf(const Node& node) {
  std::uint64_t hash = static_cast<std::uint64_t>(node.kind);
  hash = Mix(hash, static_cast<std::uint64_t>(node.function));
  hash = Mix(hash, static_cast<std::uint64_t>(node.number.num));
  hash = Mix(hash, static_cast<std::uint64_t>(node.number.den));
  hash = Mix(hash, static_cast<std::uint64_t>(node.left));
  hash = Mix(hash, static_cast<std::uint64_t>(node.right));
  for (const Term& term : node.terms) {
    hash = Mix(hash, static_cast<std::uint64_t>(term.coefficient.num));
    hash = Mix(hash, static_cast<std::uint64_t>(term.coefficient.den));
    hash = Mix(hash, static_cast<std::uint64_t>(term.node));
  }
  for (const Factor& factor : node.factors) {
    hash = Mix(hash, static_cast<std::uint64_t>(factor.base));
    hash = Mix(hash, static_cast<std::uint64_t>(factor.exponent));
  }
  for (const char c : node.text) {
    hash = Mix(hash, static_cast<unsigned char>(c));
  }
  return hash;
}

// cosec, cot and their hyperbolic kin are odd as well but need no place here: Call turns them into
// powers of sin, tan and the like before it asks.
bool IsOdd(int function) {
  switch (function) {
    case function::kSin:
    case function::kTan:
    case function::kSinh:
    case function::kTanh:
    case function::kAsin:
    case function::kAtan:
    case function::kAcosec:
    case function::kAcot:
    case function::kAsinh:
    case function::kAtanh:
    case function::kAcosech:
    case function::kAcoth:
      return true;
    default:
      return false;
  }
}

bool IsEven(int function) {
  return function == function::kCos || function == function::kCosh || function == function::kAbs;
}

// The function whose reciprocal a function is: sec is 1/cos.
int ReciprocalOf(int function) {
  switch (function) {
    case function::kSec:
      return function::kCos;
    case function::kCosec:
      return function::kSin;
    case function::kCot:
      return function::kTan;
    case function::kSech:
      return function::kCosh;
    case function::kCosech:
      return function::kSinh;
    case function::kCoth:
      return function::kTanh;
    default:
      return -1;
  }
}

// Functions that are 0 at 0.
bool ZeroAtZero(int function) {
  return function == function::kSin || function == function::kTan || function == function::kSinh ||
         function == function::kTanh || function == function::kAsin ||
         function == function::kAtan || function == function::kAsinh ||
         function == function::kAtanh || function == function::kAbs;
}

}  // namespace

// The value of a literal is not compared, nor is it hashed: two literals with the same text are
// one node, which keeps the value given first.
bool Node::operator==(const Node& other) const {
  return kind == other.kind && function == other.function && number == other.number &&
         left == other.left && right == other.right && terms == other.terms &&
         factors == other.factors && text == other.text;
}

Algebra::Algebra() {
  m_vNodes.reserve(256);
  // Zero is made first because Intern falls back on m_nZero when there is no room. As nodes are
  // shared, later code can compare an id with these three instead of looking at the number.
  m_nZero = Number(kZero);
  m_nOne = Number(kOne);
  m_nMinusOne = Number(kMinusOne);
}

// Returns the id of an equal node or stores a new one. Nodes with the same hash form a chain:
// m_vFirstWithHash names the newest, m_vNextWithHash leads from each to the one before, and -1
// ends it.
NodeId Algebra::Intern(Node node) {
  const std::uint64_t hash = HashOf(node);
  const auto found = m_vFirstWithHash.find(hash);
  NodeId first = -1;
  if (found != m_vFirstWithHash.end()) {
    first = found->second;
    for (NodeId id = first; id >= 0; id = m_vNextWithHash[static_cast<std::size_t>(id)]) {
      // Different nodes can share a hash, so the whole node is compared.
      if (m_vNodes[static_cast<std::size_t>(id)] == node) {
        return id;
      }
    }
  }
  // Tested only after the search, so nodes that exist are still found when the room is used up.
  if (m_vNodes.size() >= kMaxNodes) {
    Fail();
    return m_nZero;
  }
  const auto id = static_cast<NodeId>(m_vNodes.size());
  m_vNodes.push_back(std::move(node));
  // Has to grow in step with m_vNodes, since both are indexed by the id. The new node points to
  // the former head of its chain and then takes its place.
  m_vNextWithHash.push_back(first);
  m_vFirstWithHash[hash] = id;
  return id;
}

// Unwraps the result of fraction arithmetic. A value that did not fit marks the algebra as failed
// and goes on as 0.
Rational Algebra::Checked(std::optional<Rational> value) {
  if (!value) {
    Fail();
    return kZero;
  }
  return *value;
}

NodeId Algebra::Number(Rational value) {
  Node node;
  node.kind = Kind::kNumber;
  node.number = value;
  return Intern(std::move(node));
}

NodeId Algebra::Literal(std::string_view text, double value) {
  Node node;
  node.kind = Kind::kLiteral;
  node.text = text;
  node.value = value;
  return Intern(std::move(node));
}

NodeId Algebra::Variable() {
  Node node;
  node.kind = Kind::kVariable;
  return Intern(std::move(node));
}

NodeId Algebra::Pi() {
  Node node;
  node.kind = Kind::kPi;
  return Intern(std::move(node));
}

NodeId Algebra::E() {
  Node node;
  node.kind = Kind::kE;
  return Intern(std::move(node));
}

NodeId Algebra::Name(std::string_view text) {
  Node node;
  node.kind = Kind::kName;
  node.text = text;
  return Intern(std::move(node));
}

// Writes value only when it returns true; otherwise the caller's variable keeps what it held.
bool Algebra::IsNumber(NodeId id, Rational& value) const {
  const Node& node = (*this)[id];
  if (node.kind != Kind::kNumber) {
    return false;
  }
  value = node.number;
  return true;
}

bool Algebra::IsValue(NodeId id, Rational value) const {
  Rational actual;
  return IsNumber(id, actual) && actual == value;
}

// A sum counts as 1 whatever the signs of its terms, so Call does not turn sin(-x-1) round.
Rational Algebra::CoefficientOf(NodeId id) const {
  const Node& node = (*this)[id];
  if (node.kind == Kind::kProduct || node.kind == Kind::kNumber) {
    return node.number;
  }
  return kOne;
}

// The partner of CoefficientOf: the two multiplied give the node back. 3*x gives x, and 5 gives 1.
NodeId Algebra::WithoutCoefficient(NodeId id) {
  const Node& node = (*this)[id];
  if (node.kind == Kind::kNumber) {
    return m_nOne;
  }
  if (node.kind != Kind::kProduct || node.number.IsOne()) {
    return id;
  }
  // Copied before Product runs, because Product makes nodes and takes the list over.
  std::vector<Factor> factors = node.factors;
  return Product(std::move(factors), kOne);
}

// Writes any node as a coefficient times powers. What is not a product becomes its own single
// factor with exponent 1, and a number has no factors at all.
void Algebra::FactorsOf(NodeId id, Rational& coefficient, std::vector<Factor>& factors) {
  factors.clear();
  const Node& node = (*this)[id];
  if (node.kind == Kind::kNumber) {
    coefficient = node.number;
  } else if (node.kind == Kind::kProduct) {
    coefficient = node.number;
    factors = node.factors;
  } else {
    coefficient = kOne;
    factors.push_back({id, m_nOne});
  }
}

// A proof from the structure alone: true means that the node is nowhere below 0 where it has a
// value, false only that this was not shown.
bool Algebra::NeverNegative(NodeId id) const {
  const Node& node = (*this)[id];
  switch (node.kind) {
    case Kind::kNumber:
      return !node.number.IsNegative();
    case Kind::kLiteral:
      return node.value >= 0;
    case Kind::kPi:
    case Kind::kE:
      return true;
    case Kind::kVariable:
    case Kind::kName:
    case Kind::kRemainder:
      return false;
    case Kind::kCall:
      return node.function == function::kAbs || node.function == function::kSqrt ||
             node.function == function::kCosh;
    case Kind::kSum:
      if (node.number.IsNegative()) {
        return false;
      }
      // Enough, but not needed: x^2-2x+1 is never negative either, yet its term -2x makes the
      // answer false.
      for (const Term& term : node.terms) {
        if (term.coefficient.IsNegative() || !NeverNegative(term.node)) {
          return false;
        }
      }
      return true;
    case Kind::kProduct:
      if (node.number.IsNegative()) {
        return false;
      }
      for (const Factor& factor : node.factors) {
        Rational exponent;
        const bool numeric = IsNumber(factor.exponent, exponent);
        // A power with an exponent that is not whole has a base of 0 or more.
        const bool even = numeric && exponent.IsInteger() && exponent.num % 2 == 0;
        // x^2 passes by its even exponent and x^0.5 by its fractional one. x^3 or a power with a
        // symbolic exponent passes only if the base is itself never negative, as abs(x)^3 is.
        if (!even && !(numeric && !exponent.IsInteger()) && !NeverNegative(factor.base)) {
          return false;
        }
      }
      return true;
  }
  return false;
}

// Stricter than NeverNegative, as 0 has to be ruled out too. AddFactor relies on it before it
// spreads a fractional or symbolic exponent over a product.
bool Algebra::AlwaysPositive(NodeId id) const {
  const Node& node = (*this)[id];
  switch (node.kind) {
    case Kind::kNumber:
      return node.number.num > 0;
    case Kind::kLiteral:
      return node.value > 0;
    case Kind::kPi:
    case Kind::kE:
      return true;
    case Kind::kCall:
      return node.function == function::kCosh;
    case Kind::kSum:
      // The constant has to carry the sum above 0, since the terms may all be 0 at once: x^2+1
      // passes, x^2+abs(x) does not.
      if (node.number.num <= 0) {
        return false;
      }
      for (const Term& term : node.terms) {
        if (term.coefficient.IsNegative() || !NeverNegative(term.node)) {
          return false;
        }
      }
      return true;
    case Kind::kProduct:
      if (node.number.num <= 0) {
        return false;
      }
      for (const Factor& factor : node.factors) {
        // An even exponent is no help here, since x^2 is 0 at 0; each base must be positive.
        if (!AlwaysPositive(factor.base)) {
          return false;
        }
      }
      return true;
    case Kind::kVariable:
    case Kind::kName:
    case Kind::kRemainder:
      return false;
  }
  return false;
}

NodeId Algebra::Add(NodeId a, NodeId b) {
  // Only for the record of steps; Sum drops a zero term by itself.
  if (a == m_nZero || b == m_nZero) {
    Record(StepKind::kZeroTerm);
  }
  return Sum({{kOne, a}, {kOne, b}}, kZero);
}

NodeId Algebra::Subtract(NodeId a, NodeId b) {
  if (b == m_nZero) {
    Record(StepKind::kZeroTerm);
  }
  return Sum({{kOne, a}, {kMinusOne, b}}, kZero);
}

NodeId Algebra::Multiply(NodeId a, NodeId b) {
  if (a == m_nOne || b == m_nOne) {
    Record(StepKind::kFactorOne);
  }
  return Product({{a, m_nOne}, {b, m_nOne}}, kOne);
}

NodeId Algebra::Divide(NodeId a, NodeId b) {
  // Division is a product with a power of -1, so equal bases above and below meet in Product and
  // their exponents cancel.
  return Product({{a, m_nOne}, {Power(b, m_nMinusOne), m_nOne}}, kOne);
}

// Keeps a number in front of a sum as a product. It goes straight to Intern because Product would
// multiply 2*(x+1) out to 2*x+2.
NodeId Algebra::Held(Rational coefficient, NodeId sum) {
  if (coefficient.IsOne()) {
    return sum;
  }
  Node node;
  node.kind = Kind::kProduct;
  node.number = coefficient;
  node.factors = {{sum, m_nOne}};
  return Intern(std::move(node));
}

NodeId Algebra::Scale(Rational coefficient, NodeId a) {
  Rational value;
  if (IsNumber(a, value)) {
    return Number(Checked(tidy::Multiply(coefficient, value)));
  }
  return Product({{a, m_nOne}}, coefficient);
}

// Flattens the input, sorts it, merges like terms and then looks for squares that add up. For 2*x
// + 3*(x+1) the parts become 2 and 3 times x with a constant of 3, which gives 5*x+3.
NodeId Algebra::Sum(std::vector<Term> input, Rational constant) {
  std::vector<Term> terms;
  terms.reserve(input.size());
  // Counts the numbers other than 0 that met, only to tell whether a folding is worth recording.
  int numbers = constant.IsZero() ? 0 : 1;
  // Nested sums and scaled products are taken apart until every term is plain.
  std::vector<Term> pending(input.rbegin(), input.rend());
  // The list was filled in reverse, so taking from its end handles the terms in the order given.
  while (!pending.empty()) {
    const Term term = pending.back();
    pending.pop_back();
    if (term.coefficient.IsZero()) {
      continue;
    }
    const Node& node = (*this)[term.node];
    switch (node.kind) {
      case Kind::kNumber: {
        if (node.number.IsZero()) {
          break;
        }
        ++numbers;
        constant =
            Checked(tidy::Add(constant, Checked(tidy::Multiply(term.coefficient, node.number))));
        break;
      }
      case Kind::kSum: {
        const std::vector<Term> inner = node.terms;
        const Rational innerConstant = node.number;
        numbers += innerConstant.IsZero() ? 0 : 1;
        constant =
            Checked(tidy::Add(constant, Checked(tidy::Multiply(term.coefficient, innerConstant))));
        // Pushed in reverse for the same reason: the first inner term is to come off first.
        for (auto part = inner.rbegin(); part != inner.rend(); ++part) {
          pending.push_back(
              {Checked(tidy::Multiply(term.coefficient, part->coefficient)), part->node});
        }
        break;
      }
      case Kind::kProduct: {
        const Rational own = node.number;
        // A product without a number in front is plain and is kept, which is what ends the
        // splitting.
        if (own.IsOne()) {
          terms.push_back(term);
        } else {
          const NodeId rest = WithoutCoefficient(term.node);
          // The rest goes back on the list instead of into terms, because it may be a sum, as it
          // is for a node made by Held.
          pending.push_back({Checked(tidy::Multiply(term.coefficient, own)), rest});
        }
        break;
      }
      default:
        terms.push_back(term);
        break;
    }
  }
  if (numbers > 1) {
    Record(StepKind::kNumbersFolded);
  }
  // Sorting by id brings like terms side by side and gives one order for x+pi and pi+x, so that
  // both end up as the same node.
  std::stable_sort(terms.begin(), terms.end(),
                   [](const Term& a, const Term& b) { return a.node < b.node; });
  std::vector<Term> collected;
  collected.reserve(terms.size());
  for (const Term& term : terms) {
    if (!collected.empty() && collected.back().node == term.node) {
      Term& into = collected.back();
      const Rational sum = Checked(tidy::Add(into.coefficient, term.coefficient));
      // The three nodes serve only to show the step, so they are not built when nobody keeps a
      // journal.
      if (m_pJournal != nullptr) {
        const NodeId before = Quietly([&] { return Scale(into.coefficient, term.node); });
        const NodeId added = Quietly([&] { return Scale(term.coefficient, term.node); });
        const NodeId after = Quietly([&] { return Scale(sum, term.node); });
        Record(StepKind::kLikeTerms, before, added, after);
      }
      into.coefficient = sum;
      continue;
    }
    collected.push_back(term);
  }
  // Terms such as 3*x-3*x have merged to a coefficient of 0 and must not reach a stored node.
  std::erase_if(collected, [](const Term& term) { return term.coefficient.IsZero(); });
  // CollectSquares replaces one pair at a time. What it leaves may be like another term or hold a
  // further pair, so the sum is built anew.
  if (CollectSquares(collected, constant)) {
    return Sum(std::move(collected), constant);
  }
  if (collected.empty()) {
    return Number(constant);
  }
  // One term without a constant is no sum: it returns as the term itself or as a scaled product,
  // so the same expression does not get two forms.
  if (collected.size() == 1 && constant.IsZero()) {
    return Scale(collected.front().coefficient, collected.front().node);
  }
  Node node;
  node.kind = Kind::kSum;
  node.number = constant;
  node.terms = std::move(collected);
  return Intern(std::move(node));
}

// sin(u)^2*R + cos(u)^2*R = R, and cosh(u)^2*R - sinh(u)^2*R = R.
bool Algebra::CollectSquares(std::vector<Term>& terms, Rational& constant) {
  struct Pair {
    int square;
    int partner;
    bool opposite;  // the partner's coefficient is the negative of the square's
    StepKind step;
  };
  static constexpr Pair kPairs[] = {
      {function::kSin, function::kCos, false, StepKind::kPythagoras},
      {function::kCosh, function::kSinh, true, StepKind::kHyperbolicSquares},
  };
  const NodeId two = Integer(2);
  for (std::size_t i = 0; i < terms.size(); ++i) {
    Rational coefficient;
    std::vector<Factor> factors;
    FactorsOf(terms[i].node, coefficient, factors);
    for (std::size_t k = 0; k < factors.size(); ++k) {
      const Node& base = (*this)[factors[k].base];
      // Comparing with the id of 2 is enough, since equal numbers share a node.
      if (base.kind != Kind::kCall || factors[k].exponent != two) {
        continue;
      }
      for (const Pair& pair : kPairs) {
        if (base.function != pair.square) {
          continue;
        }
        const NodeId argument = base.left;
        // The other factors are the common part R. The partner term is built from R and the other
        // function's square, then looked for by its id.
        std::vector<Factor> rest = factors;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(k));
        std::vector<Factor> partnerFactors = rest;
        const NodeId partner = Quietly([&] {
          partnerFactors.push_back({Call(pair.partner, argument), two});
          return Product(std::move(partnerFactors), kOne);
        });
        const NodeId remaining = Quietly([&] { return Product(std::move(rest), kOne); });
        // The coefficients must match exactly. 3*sin(x)^2 + 3*cos(x)^2 leaves R = 1 and adds 3 to
        // the constant, while 2*sin(x)^2 + 3*cos(x)^2 stays as it is.
        const Rational wanted =
            pair.opposite ? Checked(tidy::Negate(terms[i].coefficient)) : terms[i].coefficient;
        for (std::size_t j = 0; j < terms.size(); ++j) {
          if (j == i || terms[j].node != partner || !(terms[j].coefficient == wanted)) {
            continue;
          }
          Record(pair.step, argument);
          const Rational kept = terms[i].coefficient;
          // The larger index goes first, because erasing the smaller one would move the other
          // term.
          terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(std::max(i, j)));
          terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(std::min(i, j)));
          Rational number;
          if (IsNumber(remaining, number)) {
            constant = Checked(tidy::Add(constant, Checked(tidy::Multiply(kept, number))));
          } else {
            terms.push_back({kept, remaining});
          }
          return true;
        }
      }
    }
  }
  return false;
}

// Multiplies factor into coefficient and notes what a reader would see happen. The common divisors
// serve those notes alone; Multiply computes the value.
void Algebra::MultiplyCoefficient(Rational& coefficient, Rational factor) {
  if (factor.IsOne()) {
    return;
  }
  // Which numbers cancelled, and which signs met, for the steps.
  const std::int64_t first = GreatestCommonDivisor(coefficient.num, factor.den);
  const std::int64_t second = GreatestCommonDivisor(factor.num, coefficient.den);
  // For 2/3 * 9/4 the divisors are 2 (from 2 and 4) and 3 (from 9 and 3), and the larger, 3, is
  // the one recorded.
  if (first > 1 || second > 1) {
    Record(StepKind::kCancel, Quietly([&] { return Integer(std::max(first, second)); }));
  } else if (!tidy::Absolute(coefficient).IsOne() && !tidy::Absolute(factor).IsOne()) {
    Record(StepKind::kNumbersFolded);
  }
  if (coefficient.IsNegative() && factor.IsNegative()) {
    Record(StepKind::kSignsFolded);
  }
  coefficient = Checked(tidy::Multiply(coefficient, factor));
}

// Takes one power apart: numbers go into the coefficient, the rest is appended to out as powers of
// plain bases. Equal bases may then stand in out more than once; Product merges them.
void Algebra::AddFactor(const Factor& factor, Rational& coefficient, std::vector<Factor>& out) {
  Rational exponent;
  const bool numeric = IsNumber(factor.exponent, exponent);
  if (numeric && exponent.IsZero()) {
    return;
  }
  const Node& base = (*this)[factor.base];
  switch (base.kind) {
    case Kind::kNumber: {
      const Rational value = base.number;
      if (value.IsOne()) {
        return;
      }
      std::optional<Rational> power;
      if (numeric && exponent.IsInteger()) {
        power = RaiseTo(value, exponent.num);
      } else if (numeric) {
        // The root comes first and the power after: 8^(2/3) is the cube root 2, squared, so 4.
        if (const std::optional<Rational> root = ExactRoot(value, exponent.den)) {
          power = RaiseTo(*root, exponent.num);
        }
      }
      // A power that is no fraction, such as 2^0.5, stays as a factor with a number for its base.
      if (!power) {
        out.push_back(factor);
        return;
      }
      MultiplyCoefficient(coefficient, *power);
      return;
    }
    case Kind::kProduct: {
      const Rational own = base.number;
      const std::vector<Factor> inner = base.factors;
      // A whole exponent may be spread over a product whatever the signs: (2*x*y^2)^3 gives 8, x^3
      // and y^6.
      if (numeric && exponent.IsInteger()) {
        const std::optional<Rational> scaled = RaiseTo(own, exponent.num);
        // If the number's power cannot be had the factor is kept whole, before anything has been
        // added to the coefficient or to out.
        if (!scaled) {
          out.push_back(factor);
          return;
        }
        MultiplyCoefficient(coefficient, *scaled);
        for (const Factor& part : inner) {
          const NodeId exponent = Quietly([&] { return Multiply(part.exponent, factor.exponent); });
          AddFactor({part.base, exponent}, coefficient, out);
        }
        return;
      }
      // Other exponents need positive bases: (x^2)^0.5 is not x for negative x, so it stays as it
      // stands.
      bool positive = own.num > 0;
      for (const Factor& part : inner) {
        positive = positive && AlwaysPositive(part.base);
      }
      if (positive) {
        // A positive base: (a*b)^c = a^c*b^c and (a^b)^c = a^(b*c) hold everywhere.
        AddFactor({Number(own), factor.exponent}, coefficient, out);
        for (const Factor& part : inner) {
          const NodeId exponent = Quietly([&] { return Multiply(part.exponent, factor.exponent); });
          AddFactor({part.base, exponent}, coefficient, out);
        }
        return;
      }
      if (own.num > 0 && !own.IsOne()) {
        // (c*a)^b = c^b*a^b for c > 0: both sides fail where a < 0.
        AddFactor({Number(own), factor.exponent}, coefficient, out);
        // Without the number in front the inner product has nothing more to split off, so this
        // call goes no deeper on that account.
        AddFactor({Product(inner, kOne), factor.exponent}, coefficient, out);
        return;
      }
      out.push_back(factor);
      return;
    }
    default:
      out.push_back(factor);
      return;
  }
}

// Works in rounds: sort, merge equal bases, fold numbers, rewrite neighbouring functions. A
// rewrite can make new equal bases or numbers, so the rounds repeat until nothing changes.
NodeId Algebra::Product(std::vector<Factor> input, Rational coefficient) {
  std::vector<Factor> factors;
  factors.reserve(input.size());
  for (const Factor& factor : input) {
    AddFactor(factor, coefficient, factors);
  }
  // Eight rounds at most; after that the factors are taken as they stand, so the loop ends even if
  // the rewrites kept going.
  for (int round = 0; round < 8; ++round) {
    // Equal bases must be neighbours for the merge, and one fixed order gives x*y and y*x the same
    // node.
    std::stable_sort(factors.begin(), factors.end(),
                     [](const Factor& a, const Factor& b) { return a.base < b.base; });
    std::vector<Factor> merged;
    merged.reserve(factors.size());
    bool again = false;
    for (const Factor& factor : factors) {
      if (!merged.empty() && merged.back().base == factor.base) {
        Factor& into = merged.back();
        // x^2*x^3 becomes x^5. Exponents are nodes, so symbolic ones add up in the same way.
        const NodeId sum = Quietly([&] { return Add(into.exponent, factor.exponent); });
        Rational before;
        Rational added;
        // A cancelling is recorded only if the exponents add to 0 and one of them was a negative
        // number, as in x*x^-1.
        const bool cancels =
            IsValue(sum, kZero) && ((IsNumber(into.exponent, before) && before.IsNegative()) ||
                                    (IsNumber(factor.exponent, added) && added.IsNegative()));
        if (cancels) {
          Record(StepKind::kCancel, factor.base);
        } else if (m_pJournal != nullptr) {
          const NodeId left = Quietly([&] { return Power(factor.base, into.exponent); });
          const NodeId right = Quietly([&] { return Power(factor.base, factor.exponent); });
          const NodeId result = Quietly([&] { return Power(factor.base, sum); });
          Record(StepKind::kLikeFactors, left, right, result);
        }
        into.exponent = sum;
        continue;
      }
      merged.push_back(factor);
    }
    factors.clear();
    for (const Factor& factor : merged) {
      if (IsValue(factor.exponent, kZero)) {
        again = true;
        continue;
      }
      // A merged exponent can make a number whole again (2^0.5*2^0.5).
      const Node& base = (*this)[factor.base];
      if (base.kind == Kind::kNumber || base.kind == Kind::kProduct) {
        const std::size_t before = factors.size();
        AddFactor(factor, coefficient, factors);
        // AddFactor left the factor alone only if exactly one was appended and it equals the one
        // passed in; whatever else it did calls for another round.
        again = again || factors.size() != before + 1 || !(factors.back() == factor);
      } else {
        factors.push_back(factor);
      }
    }
    // The call stands on the left so that it runs even when another round is already due.
    again = RewriteFactors(factors) || again;
    if (!again) {
      break;
    }
  }
  if (coefficient.IsZero()) {
    if (!factors.empty()) {
      Record(StepKind::kZeroFactor);
    }
    return m_nZero;
  }
  if (factors.empty()) {
    return Number(coefficient);
  }
  // A single factor with exponent 1 and no number in front is no product, so its base is returned:
  // x and 1*x are the same node.
  if (factors.size() == 1 && factors.front().exponent == m_nOne) {
    if (coefficient.IsOne()) {
      return factors.front().base;
    }
    const Node& base = (*this)[factors.front().base];
    // This happens only where the sum is the lone factor; 2*(x+1)*y stays a product.
    if (base.kind == Kind::kSum) {
      // A number times a sum is multiplied out, so that its terms meet their like terms.
      const std::vector<Term> inner = base.terms;
      const Rational constant = Checked(tidy::Multiply(coefficient, base.number));
      std::vector<Term> scaled;
      scaled.reserve(inner.size());
      for (const Term& term : inner) {
        scaled.push_back({Checked(tidy::Multiply(coefficient, term.coefficient)), term.node});
      }
      return Sum(std::move(scaled), constant);
    }
  }
  Node node;
  node.kind = Kind::kProduct;
  node.number = coefficient;
  node.factors = std::move(factors);
  return Intern(std::move(node));
}

// The rewrites between factors of one product; true when one was made.
bool Algebra::RewriteFactors(std::vector<Factor>& factors) {
  bool changed = false;
  for (Factor& factor : factors) {
    const Node& base = (*this)[factor.base];
    Rational exponent;
    // Both rewrites hold for even whole exponents only: abs(u)^3 is not u^3 for negative u.
    if (base.kind != Kind::kCall || !IsNumber(factor.exponent, exponent) || !exponent.IsInteger() ||
        exponent.num % 2 != 0) {
      continue;
    }
    if (base.function == function::kAbs) {
      // abs(u)^2 = u^2
      Record(StepKind::kAbsolute);
      factor.base = base.left;
      changed = true;
    } else if (base.function == function::kSqrt) {
      // sqrt(u)^2 = u where sqrt(u) is defined
      Record(StepKind::kSquareOfRoot);
      const NodeId inside = base.left;
      // Half the exponent passes to the inside: sqrt(u)^4 becomes u^2.
      factor = {inside, Integer(exponent.num / 2)};
      changed = true;
    }
  }
  // u^a*sqrt(u)^b = sqrt(u)^(2a+b), where both are defined.
  for (std::size_t i = 0; i < factors.size(); ++i) {
    const Node& root = (*this)[factors[i].base];
    Rational rootExponent;
    if (root.kind != Kind::kCall || root.function != function::kSqrt ||
        !IsNumber(factors[i].exponent, rootExponent) || !rootExponent.IsInteger()) {
      continue;
    }
    for (std::size_t j = 0; j < factors.size(); ++j) {
      Rational exponent;
      if (factors[j].base != root.left || !IsNumber(factors[j].exponent, exponent) ||
          !exponent.IsInteger()) {
        continue;
      }
      // x*sqrt(x) becomes sqrt(x)^3, from 2*1+1. That exponent is odd, so the loop above does not
      // split it again.
      factors[i].exponent = Integer(2 * exponent.num + rootExponent.num);
      factors.erase(factors.begin() + static_cast<std::ptrdiff_t>(j));
      Record(StepKind::kLikeFactors);
      // Returns at once, as the erase has moved the factors behind it. Product runs another round
      // for any further pair.
      return true;
    }
  }
  // Each call stands before its "|| changed", so it runs whatever happened earlier.
  changed = ContractQuotients(factors, function::kSin, function::kCos, function::kTan) || changed;
  changed =
      ContractQuotients(factors, function::kSinh, function::kCosh, function::kTanh) || changed;
  return changed;
}

// sin(u)/cos(u) = tan(u), tan(u)*cos(u) = sin(u), and the like, for whole exponents.
bool Algebra::ContractQuotients(std::vector<Factor>& factors, int sine, int cosine, int tangent) {
  // The pointer leads into factors and is good only until that list changes, so the exponents are
  // read out below before anything is erased.
  const auto find = [&](int function, NodeId argument) -> Factor* {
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
  // Reads the number without a test, which is allowed because find returns only factors with whole
  // numeric exponents.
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
    std::int64_t a = s != nullptr ? exponentOf(s) : 0;
    std::int64_t b = c != nullptr ? exponentOf(c) : 0;
    std::int64_t d = t != nullptr ? exponentOf(t) : 0;
    // s^a*c^b*t^d with t = s/c: moving k from s and c into t changes (a, b, d) by
    // (-k, +k, +k); the exponents are made to cancel as far as they can.
    std::int64_t shift = 0;
    // sin(u)^3/cos(u) has a = 3 and b = -1, so the shift is 1 and leaves sin(u)^2*tan(u).
    // tan(u)*cos(u) has b = d = 1, so the shift is -1 and leaves sin(u).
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
    // Nothing to exchange for this argument, but another factor may have a different one.
    if (shift == 0) {
      continue;
    }
    a -= shift;
    b += shift;
    d += shift;
    // Takes out the powers of all three functions of this argument, to be put back with their new
    // exponents. Those with symbolic or fractional exponents took no part and stay.
    std::erase_if(factors, [&](const Factor& factor) {
      const Node& node = (*this)[factor.base];
      return node.kind == Kind::kCall && node.left == argument &&
             (node.function == sine || node.function == cosine || node.function == tangent) &&
             (*this)[factor.exponent].kind == Kind::kNumber &&
             (*this)[factor.exponent].number.IsInteger();
    });
    const std::pair<int, std::int64_t> parts[] = {{sine, a}, {cosine, b}, {tangent, d}};
    for (const auto& [function, exponent] : parts) {
      if (exponent != 0) {
        factors.push_back({Call(function, argument), Integer(exponent)});
      }
    }
    Record(StepKind::kQuotientOfSines, argument);
    return true;
  }
  return false;
}

// Settles the exponents 0 and 1 and powers of e, and leaves the rest to Product with a single
// factor, which folds numbers and nested powers.
NodeId Algebra::Power(NodeId base, NodeId exponent) {
  Rational value;
  if (IsNumber(exponent, value)) {
    if (value.IsZero()) {
      Record(StepKind::kPowerZero);
      return m_nOne;
    }
    if (value.IsOne()) {
      Record(StepKind::kPowerOne);
      return base;
    }
  }
  const Node& node = (*this)[base];
  if (node.kind == Kind::kE) {
    const Node& power = (*this)[exponent];
    // Only a bare logarithm is undone here; e^(2*log(u)) has a product as its exponent and goes on
    // to Product. kLog is the natural logarithm, since Call maps kLn to it.
    if (power.kind == Kind::kCall && power.function == function::kLog) {
      Record(StepKind::kLogarithmOfPower);
      return power.left;
    }
  }
  return Product({{base, exponent}}, kOne);
}

// Tries exact values first, then inverse functions, then signs, and stores a call node only if
// none of them applies. Each shortcut returns a finished node.
NodeId Algebra::Call(int function, NodeId argument) {
  if (function == function::kLn) {
    function = function::kLog;
  }
  // sec, cosec and the like are not stored as calls but as powers of -1, so sec(u)*cos(u) cancels
  // in Product like any other pair of equal bases.
  if (const int reciprocal = ReciprocalOf(function); reciprocal >= 0) {
    return Power(Call(reciprocal, argument), m_nMinusOne);
  }
  Rational value;
  if (IsNumber(argument, value)) {
    if (value.IsZero() && ZeroAtZero(function)) {
      return m_nZero;
    }
    if (value.IsZero() && (function == function::kCos || function == function::kCosh)) {
      return m_nOne;
    }
    if (value.IsOne() && (function == function::kLog || function == function::kLog10 ||
                          function == function::kAcos)) {
      return m_nZero;
    }
    if (function == function::kLog10 && value == Rational{10, 1}) {
      return m_nOne;
    }
    // log(1/8) becomes -log(8), so logarithms of a number and of its reciprocal meet as like
    // terms.
    if ((function == function::kLog || function == function::kLog10) && value.num == 1 &&
        value.den > 1) {
      return Negate(Call(function, Integer(value.den)));
    }
    if (function == function::kSign) {
      return Integer(value.IsNegative() ? -1 : 1);
    }
    if (function == function::kAbs) {
      return Number(tidy::Absolute(value));
    }
    if (function == function::kSqrt && value.num > 0) {
      // sqrt(9/4) gives 3/2, while sqrt(2) has no exact root and goes on to be stored as a call.
      if (const std::optional<Rational> root = ExactRoot(value, 2)) {
        return Number(*root);
      }
    }
  }
  const Node& node = (*this)[argument];
  if (node.kind == Kind::kCall) {
    const int inverse = node.function;
    const NodeId inside = node.left;
    if (const NodeId composed = CallOfInverse(function, inverse, inside); composed >= 0) {
      Record(StepKind::kInverseFunction, Quietly([&] { return Call(inverse, inside); }));
      return composed;
    }
  }
  if (function == function::kLog && node.kind == Kind::kE) {
    return m_nOne;
  }
  // e^u is stored as a product with the one factor e, so this is the form in which log(e^u)
  // arrives.
  if (function == function::kLog && node.kind == Kind::kProduct && node.number.IsOne() &&
      node.factors.size() == 1 && (*this)[node.factors.front().base].kind == Kind::kE) {
    Record(StepKind::kLogarithmOfPower);
    return node.factors.front().exponent;
  }
  // sin(-2*x) becomes -sin(2*x) and cos(-2*x) becomes cos(2*x), so calls that differ only in sign
  // share a node.
  if (CoefficientOf(argument).IsNegative() && (IsOdd(function) || IsEven(function))) {
    return CallOfNegative(function, argument);
  }
  if (function == function::kAbs) {
    return Absolute(argument);
  }
  // A positive factor does not change a sign, so sign(3*x) becomes sign(x).
  if (function == function::kSign && CoefficientOf(argument).num > 0 &&
      !CoefficientOf(argument).IsOne()) {
    return Call(function, WithoutCoefficient(argument));
  }
  Node call;
  call.kind = Kind::kCall;
  call.function = function;
  call.left = argument;
  return Intern(std::move(call));
}

// A function of an inverse function, as an algebraic form of the inside u: sin(asin(u))
// is u, cos(asin(u)) is (1-u^2)^0.5; -1 when there is none. A root that can be 0 where
// the call has a value is written as a power, since sqrt(0) has none; where the result
// would divide by such a root the call stays (tan(asin(u)) at u = 1).
NodeId Algebra::CallOfInverse(int function, int inverse, NodeId u) {
  // The building blocks are lambdas, so nodes are made only for the case chosen and a pair without
  // a form makes none.
  const auto square = [&] { return Power(u, Integer(2)); };
  const auto half = [&](NodeId base) { return Power(base, Number(Rational{1, 2})); };
  const auto root = [&](NodeId base) { return Call(function::kSqrt, base); };
  const auto oneMinusSquare = [&] { return Subtract(m_nOne, square()); };
  const auto squarePlusOne = [&] { return Add(square(), m_nOne); };
  const auto squareMinusOne = [&] { return Subtract(square(), m_nOne); };
  // One key for the pair of functions. It tells pairs apart as long as function numbers stay below
  // 100.
  switch (function * 100 + inverse) {
    case function::kSin * 100 + function::kAsin:
    case function::kCos * 100 + function::kAcos:
    case function::kTan * 100 + function::kAtan:
    case function::kSinh * 100 + function::kAsinh:
    case function::kCosh * 100 + function::kAcosh:
    case function::kTanh * 100 + function::kAtanh:
      return u;
    case function::kCos * 100 + function::kAsin:
    case function::kSin * 100 + function::kAcos:
      return half(oneMinusSquare());
    case function::kSin * 100 + function::kAtan:
    case function::kTanh * 100 + function::kAsinh:
      return Divide(u, root(squarePlusOne()));
    case function::kCos * 100 + function::kAtan:
      return Power(root(squarePlusOne()), m_nMinusOne);
    case function::kCosh * 100 + function::kAsinh:
      // u^2+1 is at least 1, so this root has a value for every u.
      return root(squarePlusOne());
    case function::kSinh * 100 + function::kAcosh:
      return root(squareMinusOne());
    case function::kTanh * 100 + function::kAcosh:
      return Divide(root(squareMinusOne()), u);
    case function::kSinh * 100 + function::kAtanh:
      return Divide(u, root(oneMinusSquare()));
    case function::kCosh * 100 + function::kAtanh:
      return Power(root(oneMinusSquare()), m_nMinusOne);
    default:
      return -1;
  }
}

// Expects an argument whose coefficient is negative. The negated one is positive, so the inner
// Call does not come back here with it.
NodeId Algebra::CallOfNegative(int function, NodeId argument) {
  const NodeId positive = Negate(argument);
  if (IsOdd(function)) {
    Record(StepKind::kOddFunction, Call(function, positive));
    return Negate(Call(function, positive));
  }
  Record(StepKind::kEvenFunction, Call(function, positive));
  return Call(function, positive);
}

// Gives the argument itself where it cannot be negative, moves a number out in front, and only
// then stores a call.
NodeId Algebra::Absolute(NodeId argument) {
  const Node& node = (*this)[argument];
  if (node.kind == Kind::kCall && node.function == function::kAbs) {
    return argument;
  }
  if (NeverNegative(argument)) {
    Record(StepKind::kAbsolute);
    return argument;
  }
  const Rational coefficient = CoefficientOf(argument);
  if (!coefficient.IsOne()) {
    // abs(3*x) becomes 3*abs(x). The inner argument has coefficient 1, so the recursion does not
    // take this branch twice.
    return Scale(tidy::Absolute(coefficient), Absolute(WithoutCoefficient(argument)));
  }
  Node call;
  call.kind = Kind::kCall;
  call.function = function::kAbs;
  call.left = argument;
  return Intern(std::move(call));
}

// Folds only two whole numbers for which the operator reports success with 0; anything else is
// kept as a node with both sides.
NodeId Algebra::Remainder(NodeId a, NodeId b) {
  Rational left;
  Rational right;
  double value = 0;
  if (IsNumber(a, left) && IsNumber(b, right) && left.IsInteger() && right.IsInteger() &&
      ApplyOperator(Operator::kRemainder, left.Value(), right.Value(), value) == 0 &&
      std::trunc(value) == value && std::abs(value) < 1e15) {
    Record(StepKind::kNumbersFolded);
    return Integer(static_cast<std::int64_t>(value));
  }
  Node node;
  node.kind = Kind::kRemainder;
  node.left = a;
  node.right = b;
  return Intern(std::move(node));
}

}  // namespace dervala::tidy
