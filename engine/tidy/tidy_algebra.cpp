/*
 * Builds expressions bottom-up in normal form. Add, Subtract, Multiply, Divide and Power turn
 * their operands into term or factor lists, Sum and Product flatten, sort and merge those lists,
 * and Intern stores what is left or returns the id of an equal node. Sum and Product call each
 * other: a lone term becomes a scaled product, and a number times a sum becomes a sum again.
 * Interning can move the node storage, so a reference from operator[] holds only until the next
 * node is made. Overflow or too many nodes sets a flag and work goes on with zeros, so a result
 * counts only while Failed() is false.
 */
#include "tidy_algebra.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "differentiate/differentiate.h"

namespace dervala::tidy {

namespace {

// The shifted running hash makes the outcome depend on the order of the values, so that a % b and
// b % a tend to hash apart.
std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) {
  hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
  return hash;
}

// Reads only fields that operator== compares: a field hashed but not compared would put equal
// nodes in different chains, and Intern would store both. A collision costs just a longer walk, as
// Intern compares nodes in full.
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

}  // namespace

// The double `value` is left out here and in HashOf. Literals are told apart by their text alone,
// and a second literal with the same text gets the first one's node and value.
bool Node::operator==(const Node& other) const {
  return kind == other.kind && function == other.function && number == other.number &&
         left == other.left && right == other.right && terms == other.terms &&
         factors == other.factors && text == other.text;
}

// These three must exist before anything else is built: Intern returns m_nZero when the nodes run
// out, and the rest of the class tests for zero and one by comparing ids with them.
Algebra::Algebra() {
  m_vNodes.reserve(256);
  m_nZero = Number(kZero);
  m_nOne = Number(kOne);
  m_nMinusOne = Number(kMinusOne);
}

// Ids are positions in m_vNodes, and nodes are not changed or removed once stored, so an id stays
// valid for the life of the algebra.
NodeId Algebra::Intern(Node node) {
  const std::uint64_t hash = HashOf(node);
  const auto found = m_vFirstWithHash.find(hash);
  NodeId first = -1;
  if (found != m_vFirstWithHash.end()) {
    first = found->second;
    // Nodes with the same hash form a chain through m_vNextWithHash that ends at -1. The map holds
    // the newest of them.
    for (NodeId id = first; id >= 0; id = m_vNextWithHash[static_cast<std::size_t>(id)]) {
      if (m_vNodes[static_cast<std::size_t>(id)] == node) {
        return id;
      }
    }
  }
  // Checked after the search, so that a node that already exists is still found when the storage
  // is full. Only a new one fails.
  if (m_vNodes.size() >= kMaxNodes) {
    Fail();
    return m_nZero;
  }
  const auto id = static_cast<NodeId>(m_vNodes.size());
  // Both vectors grow together, so that one id indexes the node and its chain link. The new node
  // goes to the front of its chain, with the former head as its next.
  m_vNodes.push_back(std::move(node));
  m_vNextWithHash.push_back(first);
  m_vFirstWithHash[hash] = id;
  return id;
}

// The zero returned for an empty value only lets the caller carry on; the failure flag is what
// says that the result is not usable.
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

// `value` is written only on true, so callers must test the result before reading it. A literal
// gives false even though it has a double, which keeps it out of the exact folding.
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

// Splits a node together with WithoutCoefficient: 6*x^2 gives 6 and x^2, and the number 5 gives 5
// and 1. A sum such as 2*x+4 gives 1, as no common factor is looked for.
Rational Algebra::CoefficientOf(NodeId id) const {
  const Node& node = (*this)[id];
  if (node.kind == Kind::kProduct || node.kind == Kind::kNumber) {
    return node.number;
  }
  return kOne;
}

NodeId Algebra::WithoutCoefficient(NodeId id) {
  const Node& node = (*this)[id];
  if (node.kind == Kind::kNumber) {
    return m_nOne;
  }
  if (node.kind != Kind::kProduct || node.number.IsOne()) {
    return id;
  }
  // A copy, because Product makes nodes and `node` may then refer to storage that has moved. A
  // single factor of exponent 1 comes back as its bare base, so 2*x gives the id of x itself.
  std::vector<Factor> factors = node.factors;
  return Product(std::move(factors), kOne);
}

// The factors are copied out, so the caller may go on making nodes while using them. For 6*x^2
// this gives 6 and the one factor x^2.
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

// A test on the form of the node: false means only that the sign could not be shown. x^2-2*x+1
// gives false because of its negative coefficient, though it is a square.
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
      return EntryOf(node.function).values != ValueSign::kAny;
    case Kind::kSum:
      if (node.number.IsNegative()) {
        return false;
      }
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
        // A factor passes by an even exponent, by a fractional one, or by its base. So x^2 and
        // x^(1/2) pass, while x^3 and x^y depend on x and fail.
        if (!even && !(numeric && !exponent.IsInteger()) && !NeverNegative(factor.base)) {
          return false;
        }
      }
      return true;
  }
  return false;
}

// Stricter than NeverNegative, and AddFactor relies on it to split powers of products. False again
// means only that it could not be shown.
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
      return EntryOf(node.function).values == ValueSign::kPositive;
    case Kind::kSum:
      // The constant itself must be above 0, since the terms may all be 0 at once: x^2+1 passes,
      // x^2 plus another square does not.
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
        // The exponent is not looked at, because a positive base stays positive under any real
        // power. x^2 fails here, as it is 0 at x = 0.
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

// Division has no node kind of its own. The divisor becomes a power of -1, so that Product can
// merge it with equal bases in the dividend.
NodeId Algebra::Divide(NodeId a, NodeId b) {
  return Product({{a, m_nOne}, {Power(b, m_nMinusOne), m_nOne}}, kOne);
}

// Goes straight to Intern, because Product would turn 2*(x+2) into 2*x+4. The operand is not
// checked or normalized here.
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

// Works in three stages: flatten into plain terms and one constant, sort and merge equal nodes,
// then choose the smallest node that holds the rest. Terms with coefficient 0 drop out on the way.
NodeId Algebra::Sum(std::vector<Term> input, Rational constant) {
  std::vector<Term> terms;
  terms.reserve(input.size());
  // Counts the numbers other than 0 that meet in the constant, so that a fold is recorded for
  // x+2+3 but not for x+2.
  int numbers = constant.IsZero() ? 0 : 1;
  // Nested sums and scaled products are taken apart until every term is plain.
  std::vector<Term> pending(input.rbegin(), input.rend());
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
        for (auto part = inner.rbegin(); part != inner.rend(); ++part) {
          pending.push_back(
              {Checked(tidy::Multiply(term.coefficient, part->coefficient)), part->node});
        }
        break;
      }
      case Kind::kProduct: {
        // Copied before WithoutCoefficient, which can make nodes and leave `node` dangling.
        const Rational own = node.number;
        if (own.IsOne()) {
          terms.push_back(term);
        } else {
          const NodeId rest = WithoutCoefficient(term.node);
          // Goes back on the stack because the rest may itself be a sum. For a held 2*(x+2), the
          // rest x+2 is pushed with coefficient 2, and the next turn yields 2*x and the constant
          // 4.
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
  // Sorting by id brings equal terms side by side for the merge and gives x+y and y+x the same
  // term list, hence the same node.
  std::stable_sort(terms.begin(), terms.end(),
                   [](const Term& a, const Term& b) { return a.node < b.node; });
  std::vector<Term> collected;
  collected.reserve(terms.size());
  for (const Term& term : terms) {
    if (!collected.empty() && collected.back().node == term.node) {
      Term& into = collected.back();
      const Rational sum = Checked(tidy::Add(into.coefficient, term.coefficient));
      // The three nodes serve only to show the step, so they are not made without a journal; they
      // would count towards kMaxNodes.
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
  // Zeros go only after the merge, since a later equal term may still add to them: x-x+x passes
  // through 0 and ends as x.
  std::erase_if(collected, [](const Term& term) { return term.coefficient.IsZero(); });
  // Rewritten terms may again be nested or alike, so they go through the whole of Sum once more.
  if (CollectSquares(collected, constant)) {
    return Sum(std::move(collected), constant);
  }
  if (collected.empty()) {
    return Number(constant);
  }
  // Without this, x+0 would be a sum node different from x, and comparing ids would no longer tell
  // that they are equal. A stored sum has two terms or more, or one term and a constant other than
  // 0.
  if (collected.size() == 1 && constant.IsZero()) {
    return Scale(collected.front().coefficient, collected.front().node);
  }
  Node node;
  node.kind = Kind::kSum;
  node.number = constant;
  node.terms = std::move(collected);
  return Intern(std::move(node));
}

void Algebra::MultiplyCoefficient(Rational& coefficient, Rational factor) {
  if (factor.IsOne()) {
    return;
  }
  // Which numbers cancelled, and which signs met, for the steps.
  const std::int64_t first = GreatestCommonDivisor(coefficient.num, factor.den);
  const std::int64_t second = GreatestCommonDivisor(factor.num, coefficient.den);
  if (first > 1 || second > 1) {
    // Only the larger common divisor is shown when both pairs share one. For 4/3 times 9/8 they
    // are 4 and 3, so "cancel 4" is recorded and the coefficient becomes 3/2.
    Record(StepKind::kCancel, Quietly([&] { return Integer(std::max(first, second)); }));
  } else if (!tidy::Absolute(coefficient).IsOne() && !tidy::Absolute(factor).IsOne()) {
    Record(StepKind::kNumbersFolded);
  }
  if (coefficient.IsNegative() && factor.IsNegative()) {
    Record(StepKind::kSignsFolded);
  }
  coefficient = Checked(tidy::Multiply(coefficient, factor));
}

// Folds one factor into the coefficient as far as is exact and appends what remains to `out`,
// which may be nothing, one factor or several. It does not merge equal bases; Product does that
// afterwards.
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
        // A fractional power folds only if the root is exact: 8^(2/3) takes the cube root 2 and
        // squares it to 4, while 2^(1/2) stays a factor. A symbolic exponent, as in 2^x, leaves
        // `power` empty as well.
        if (const std::optional<Rational> root = ExactRoot(value, exponent.den)) {
          power = RaiseTo(*root, exponent.num);
        }
      }
      if (!power) {
        out.push_back(factor);
        return;
      }
      MultiplyCoefficient(coefficient, *power);
      return;
    }
    case Kind::kProduct: {
      // Both are copied because the multiplications and recursive calls below make nodes, after
      // which `base` may dangle.
      const Rational own = base.number;
      const std::vector<Factor> inner = base.factors;
      // A whole exponent distributes whatever the signs: (2*x^3)^2 puts 4 into the coefficient and
      // adds x^6. The parts recurse, since their bases can be numbers or products that now fold
      // too.
      if (numeric && exponent.IsInteger()) {
        const std::optional<Rational> scaled = RaiseTo(own, exponent.num);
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
      Rational odd;
      if (!numeric && own.IsOne() && inner.size() == 1 && IsNumber(inner.front().exponent, odd) &&
          odd.IsInteger() && odd.num % 2 != 0) {
        // (a^n)^b = a^(n*b) for an odd n: where a < 0 both sides need a whole b.
        const NodeId exponent =
            Quietly([&] { return Multiply(inner.front().exponent, factor.exponent); });
        AddFactor({inner.front().base, exponent}, coefficient, out);
        return;
      }
      // For (4*x)^(1/2), the first call folds 4^(1/2) into the coefficient as 2 and the second
      // adds x^(1/2). The second call sees a coefficient of 1, so it does not come back to this
      // branch. A negative coefficient stays inside the power.
      if (own.num > 0 && !own.IsOne()) {
        // (c*a)^b = c^b*a^b for c > 0: both sides fail where a < 0.
        AddFactor({Number(own), factor.exponent}, coefficient, out);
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

// Folds each factor, then repeats sorting, merging and rewriting until a round changes nothing,
// because one rewrite can make another possible.
NodeId Algebra::Product(std::vector<Factor> input, Rational coefficient) {
  std::vector<Factor> factors;
  factors.reserve(input.size());
  for (const Factor& factor : input) {
    AddFactor(factor, coefficient, factors);
  }
  // The limit bounds the work even if the rewrites keep reporting a change.
  for (int round = 0; round < 8; ++round) {
    std::stable_sort(factors.begin(), factors.end(),
                     [](const Factor& a, const Factor& b) { return a.base < b.base; });
    std::vector<Factor> merged;
    merged.reserve(factors.size());
    bool again = false;
    for (const Factor& factor : factors) {
      if (!merged.empty() && merged.back().base == factor.base) {
        Factor& into = merged.back();
        const NodeId sum = Quietly([&] { return Add(into.exponent, factor.exponent); });
        Rational before;
        Rational added;
        // x^2*x^-2 is recorded as cancelling x. With exponents a and -a the sum is 0 too, but
        // neither is a negative number, so that is recorded as like factors with the result 1.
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
        // Another round is due unless AddFactor gave back exactly the factor it was handed. The
        // size is compared first, so back() is read only when something was appended.
        again = again || factors.size() != before + 1 || !(factors.back() == factor);
      } else {
        factors.push_back(factor);
      }
    }
    // RewriteFactors stands first so that it runs in every round; the other way round, || would
    // skip it once `again` is true.
    again = RewriteFactors(factors) || again;
    if (!again) {
      break;
    }
  }
  // An overflow in Checked also leaves 0 here, so a zero result has to be read together with
  // Failed().
  if (coefficient.IsZero()) {
    if (!factors.empty()) {
      Record(StepKind::kZeroFactor);
    }
    return m_nZero;
  }
  if (factors.empty()) {
    return Number(coefficient);
  }
  // A lone base with coefficient 1 is returned under its own id, so that x*1 and x compare equal.
  if (factors.size() == 1 && factors.front().exponent == m_nOne) {
    if (coefficient.IsOne()) {
      return factors.front().base;
    }
    const Node& base = (*this)[factors.front().base];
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

// Handles the exponents 0 and 1 and e^log(u) itself, and leaves the rest to Product. An exponent
// of 0 gives 1 without a look at the base.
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
    // Only an exponent that is the bare log call matches; with a coefficient, as in e^(2*log(u)),
    // it is a product node and goes on to Product.
    if (power.kind == Kind::kCall && power.function == Function::kLog) {
      Record(StepKind::kPowerOfLogarithm);
      return power.left;
    }
  }
  return Product({{base, exponent}}, kOne);
}

// Folds only whole operands with a whole result: 7 % 3 becomes the number 1. Below 1e15 a double
// holds whole numbers exactly, so the cast loses nothing. If ApplyOperator reports an error, the
// remainder is kept as a node.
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
