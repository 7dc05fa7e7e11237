/*
 * Rewrites an expression into several equal forms and keeps the one whose written text is
 * shortest. Best works from the parts up: Rebuild puts the best form of each part in place, then
 * Shortest tries the rewrites on the result and measures them through the writer. Results are
 * remembered by node id, one memo for each public method. Steps are captured by swapping journals
 * in the shared algebra, so those of rejected forms are dropped and those of remembered forms are
 * replayed. Between rewrites a sum is a flat list of items, made by ItemsOf and turned back by
 * SumOf.
 */
#include "tidy_forms.h"

#include <algorithm>
#include <utility>

namespace dervala::tidy {

namespace {

// A sum multiplied out into more terms than this stays as it is: the form would be long,
// and the work grows with the product of the sums' sizes.
constexpr std::size_t kMaxExpandedTerms = 200;
// Denominators up to this count as small, both for a number taken out of a sum and for one put
// under it: 1/2 and 1/3 share 6 and pass, while 0.479426 is 239713/500000 and does not.
constexpr std::int64_t kMaxCommonNumberDenominator = 100;
// Collecting terms is tried around this many of the bases that terms share.
constexpr std::size_t kMaxCollectedBases = 3;
// Powers of sums up to this exponent are multiplied out.
constexpr std::int64_t kMaxExpandedPower = 6;

// A sum's terms as coefficients and factors, its constant as a term of no factors.
struct Item {
  Rational coefficient;
  std::vector<Factor> factors;
};

// Takes a sum apart so that terms can be compared factor by factor. The order of the terms is kept
// and a constant comes last; a zero constant gives no item, so the number of items is the number
// of written terms.
std::vector<Item> ItemsOf(Algebra& algebra, NodeId sum) {
  const Node node = algebra[sum];
  std::vector<Item> items;
  for (const Term& term : node.terms) {
    Item item;
    // Receives the number FactorsOf splits off and is then dropped: the coefficient comes from the
    // term itself, which relies on the term's node having no number of its own.
    Rational one;
    algebra.FactorsOf(term.node, one, item.factors);
    item.coefficient = term.coefficient;
    items.push_back(std::move(item));
  }
  if (!node.number.IsZero()) {
    items.push_back({node.number, {}});
  }
  return items;
}

// The way back from ItemsOf. The constant is passed as zero because it is already among the items,
// as a product of no factors times its coefficient. An empty list gives the sum of nothing, which
// Collect may pass.
NodeId SumOf(Algebra& algebra, const std::vector<Item>& items) {
  std::vector<Term> terms;
  terms.reserve(items.size());
  for (const Item& item : items) {
    terms.push_back({item.coefficient, algebra.Product(item.factors, kOne)});
  }
  return algebra.Sum(std::move(terms), kZero);
}

// The names and numbers in a text.
std::size_t Tokens(const std::string& text) {
  // Counts the starts of runs of lower case letters, digits and points, so ln and 0.25 are one
  // each: x^x*(ln(x)+1) has 5, x^x+x^x*ln(x) has 6. Other characters end a run.
  std::size_t count = 0;
  bool inside = false;
  for (const char c : text) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
    count += word && !inside ? 1 : 0;
    inside = word;
  }
  return count;
}

// Compares node ids only and ignores the exponent. The pointer leads into the caller's vector and
// holds until that vector changes; null means the base is not there.
const Factor* FindBase(const std::vector<Factor>& factors, NodeId base) {
  for (const Factor& factor : factors) {
    if (factor.base == base) {
      return &factor;
    }
  }
  return nullptr;
}

// The numbers' common part: gcd of numerators over lcm of denominators while that is small,
// else the first number when the others are small multiples of it (0.479426*a+0.958852*b);
// negative when every number is.
Rational CommonNumber(const std::vector<Item>& items) {
  // Zero is the neutral start for a gcd: the first number's numerator replaces it. For 2/3 and 4/5
  // the loop ends with 2 over 15, which leaves 5 and 6.
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
  bool negative = true;
  bool small = true;
  for (const Item& item : items) {
    numerator = GreatestCommonDivisor(numerator, item.coefficient.num);
    const std::optional<std::int64_t> multiple =
        LeastCommonMultiple(denominator, item.coefficient.den);
    // Once false this stays false, and the denominator keeps its last small value. A missing
    // multiple, when the arithmetic does not fit, counts as too large.
    small = small && multiple && *multiple <= kMaxCommonNumberDenominator;
    denominator = small ? *multiple : denominator;
    negative = negative && item.coefficient.IsNegative();
  }
  if (small) {
    return MakeRational(negative ? -numerator : numerator, denominator).value_or(kOne);
  }
  // Taken without its sign, since the sign of the result is decided by `negative` alone.
  const Rational first = Absolute(items.front().coefficient);
  // The least common multiple of the ratios' denominators, so that dividing by it leaves whole
  // numbers. For 0.3001 and 0.15005 the ratios are 1 and 1/2, this becomes 2, and the result
  // 0.15005 leaves 2 and 1.
  std::int64_t under = 1;
  for (const Item& item : items) {
    const std::optional<Rational> ratio = Divide(item.coefficient, first);
    const std::optional<std::int64_t> multiple =
        ratio ? LeastCommonMultiple(under, ratio->den) : std::nullopt;
    if (!multiple || *multiple > kMaxCommonNumberDenominator) {
      return kOne;
    }
    under = *multiple;
  }
  const std::optional<Rational> content = Divide(first, Rational{under, 1});
  if (!content) {
    return kOne;
  }
  return negative ? Negate(*content).value_or(kOne) : *content;
}

}  // namespace

// Runs `compute` once for an id and replays its steps on later calls, so the journal reads the
// same whether the result was computed or remembered. The computation must not ask the same memo
// for the same id, since the entry is added only at the end.
template <class Compute>
NodeId FormChooser::Remembered(Memo& memo, NodeId id, Compute compute) {
  if (const auto found = memo.find(id); found != memo.end()) {
    for (const Step& step : found->second.steps) {
      m_algebra.Record(step);
    }
    return found->second.node;
  }
  // The steps go to a list of their own first, even if the caller keeps no journal at the moment,
  // so that a later caller who does can still have them. Nested calls put back this list before
  // they replay theirs, which keeps the order of steps.
  std::vector<Step> steps;
  std::vector<Step>* outer = m_algebra.SetJournal(&steps);
  const NodeId result = compute();
  m_algebra.SetJournal(outer);
  for (const Step& step : steps) {
    m_algebra.Record(step);
  }
  // Added by a fresh call and not through the iterator from above, because the computation may
  // itself have added entries to this memo.
  memo.emplace(id, Chosen{result, std::move(steps)});
  return result;
}

// Goes down to the parts through Rebuild before comparing forms of the whole. The chosen form is
// not put through Best again.
NodeId FormChooser::Best(NodeId id) {
  return Remembered(m_vBest, id, [&] { return Shortest(Rebuild(id)); });
}

NodeId FormChooser::Expand(NodeId id) {
  return Remembered(m_vExpanded, id, [&] { return ExpandNow(id); });
}

NodeId FormChooser::FactorOut(NodeId id) {
  return Remembered(m_vFactored, id, [&] { return FactorOutNow(id); });
}

NodeId FormChooser::Together(NodeId id) {
  return Remembered(m_vTogether, id, [&] { return TogetherNow(id); });
}

NodeId FormChooser::Rebuild(NodeId id) {
  // A copy, so the lists walked below are independent of the nodes that the recursive calls add to
  // the algebra.
  const Node node = m_algebra[id];
  switch (node.kind) {
    case Kind::kSum: {
      std::vector<Term> terms;
      for (const Term& term : node.terms) {
        terms.push_back({term.coefficient, Best(term.node)});
      }
      return m_algebra.Sum(std::move(terms), node.number);
    }
    case Kind::kProduct: {
      std::vector<Factor> factors;
      for (const Factor& factor : node.factors) {
        const NodeId base = Best(factor.base);
        factors.push_back({base, Best(factor.exponent)});
      }
      return m_algebra.Product(std::move(factors), node.number);
    }
    case Kind::kCall:
      return m_algebra.Call(node.function, Best(node.left));
    case Kind::kRemainder: {
      // Done in a statement of its own: C++ leaves the order in which arguments are evaluated
      // open, and the steps of the left side must come before those of the right.
      const NodeId left = Best(node.left);
      return m_algebra.Remainder(left, Best(node.right));
    }
    default:
      return id;
  }
}

// Expects a node whose parts are already in their best form. Its kind decides which rewrites are
// tried, and that kind can differ from the original node's after rebuilding.
NodeId FormChooser::Shortest(NodeId rebuilt) {
  struct Candidate {
    NodeId node;
    std::vector<Step> steps;
  };
  std::vector<Candidate> candidates;
  // Runs one rewrite with a private journal and puts the outer one back, so a candidate carries
  // exactly the steps that led to it.
  const auto attempt = [&](auto make) {
    Candidate candidate;
    std::vector<Step>* outer = m_algebra.SetJournal(&candidate.steps);
    candidate.node = make();
    m_algebra.SetJournal(outer);
    candidates.push_back(std::move(candidate));
  };
  // The sums among a product's factors rewritten, each by `rewrite`.
  const auto withSums = [&](NodeId product, auto rewrite) {
    const Node node = m_algebra[product];
    std::vector<Factor> factors = node.factors;
    // Without a change the product's own id is returned, which saves rebuilding it and leaves a
    // candidate equal to the first.
    bool changed = false;
    for (Factor& factor : factors) {
      if (m_algebra[factor.base].kind == Kind::kSum) {
        const NodeId rewritten = rewrite(factor.base);
        changed = changed || rewritten != factor.base;
        factor.base = rewritten;
      }
    }
    return changed ? m_algebra.Product(std::move(factors), node.number) : product;
  };
  // The unchanged form goes first and so wins ties, since a later candidate must be strictly
  // smaller to replace it.
  attempt([&] { return rebuilt; });
  switch (m_algebra[rebuilt].kind) {
    case Kind::kSum:
      attempt([&] { return Expand(rebuilt); });
      attempt([&] { return FactorOut(rebuilt); });
      // Multiplying out can bring to light a common factor that the terms did not show before:
      // x*(y+1)-x expands to x*y, and in other sums a factor inside a bracket becomes shared by
      // the terms.
      attempt([&] { return FactorOut(Expand(rebuilt)); });
      attempt([&] { return Together(rebuilt); });
      for (const NodeId base : SharedBases(rebuilt)) {
        attempt([&] { return Collect(rebuilt, base); });
      }
      break;
    case Kind::kProduct:
      attempt([&] { return Expand(rebuilt); });
      attempt(
          [&] { return withSums(rebuilt, [&](NodeId sum) { return FactorOut(Expand(sum)); }); });
      attempt([&] { return withSums(rebuilt, [&](NodeId sum) { return Together(sum); }); });
      attempt([&] { return WithCallsTogether(rebuilt); });
      break;
    default:
      break;
  }
  // After a failure in the algebra the candidates are not measured, and no steps are passed on
  // from them.
  if (m_algebra.Failed()) {
    return rebuilt;
  }
  // The shortest; of two as short, the one with fewer names and numbers, which has
  // taken out what the other repeats (x^x*(ln(x)+1) before x^x+x^x*ln(x)).
  const auto measure = [&](const Candidate& candidate) {
    const std::string& text = m_writer.Text(candidate.node);
    return std::make_pair(text.size(), Tokens(text));
  };
  const Candidate* best = &candidates.front();
  auto bestMeasure = measure(*best);
  // No candidates are added from here on, so the pointer into the vector stays good.
  for (const Candidate& candidate : candidates) {
    const auto candidateMeasure = measure(candidate);
    if (candidateMeasure < bestMeasure) {
      best = &candidate;
      bestMeasure = candidateMeasure;
    }
  }
  // The outer journal is active again here and receives the winner's steps only.
  for (const Step& step : best->steps) {
    m_algebra.Record(step);
  }
  return best->node;
}

// The bases that some terms of a sum share and others lack, most shared first.
std::vector<NodeId> FormChooser::SharedBases(NodeId sum) {
  // A list and not a map, so bases stay in the order they are first met and the result does not
  // depend on hashing.
  std::vector<std::pair<NodeId, int>> counts;
  const std::vector<Item> items = ItemsOf(m_algebra, sum);
  for (const Item& item : items) {
    for (const Factor& factor : item.factors) {
      const auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& entry) {
        return entry.first == factor.base;
      });
      if (found == counts.end()) {
        counts.emplace_back(factor.base, 1);
      } else {
        ++found->second;
      }
    }
  }
  // A base in one term gives nothing to collect, and one in every term is already FactorOut's
  // work. In x^x+x^x*ln(x)+3 the base x counts 2 of 3 items and stays, while ln(x) counts 1 and
  // goes.
  std::erase_if(counts, [&](const auto& entry) {
    return entry.second < 2 || static_cast<std::size_t>(entry.second) == items.size();
  });
  // Stable, so bases shared equally often keep their order of appearance and the limit below cuts
  // off the same ones each time.
  std::stable_sort(counts.begin(), counts.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<NodeId> bases;
  for (std::size_t k = 0; k < counts.size() && k < kMaxCollectedBases; ++k) {
    bases.push_back(counts[k].first);
  }
  return bases;
}

// The terms that have `base` with their common factors taken out, the others beside them:
// x^x+x^x*ln(x)+3 is x^x*(ln(x)+1)+3.
NodeId FormChooser::Collect(NodeId sum, NodeId base) {
  std::vector<Item> with;
  std::vector<Item> without;
  for (Item& item : ItemsOf(m_algebra, sum)) {
    (FindBase(item.factors, base) != nullptr ? with : without).push_back(std::move(item));
  }
  // Only this part is factored. FactorOut takes out whatever all these terms share, which can be
  // more than `base`.
  const NodeId factored = FactorOut(SumOf(m_algebra, with));
  return m_algebra.Add(factored, SumOf(m_algebra, without));
}

// The calls among a product's factors with their insides over a common denominator: in
// e/(x^2*abs(e/x)*sqrt(e^2/x^2+1)) the root's inside is (x^2+e^2)/x^2, whose x^2 cancels.
NodeId FormChooser::WithCallsTogether(NodeId product) {
  const Node node = m_algebra[product];
  std::vector<Factor> factors = node.factors;
  bool changed = false;
  for (Factor& factor : factors) {
    const Node base = m_algebra[factor.base];
    // Together leaves anything but a sum as it is, so other insides are passed over early.
    if (base.kind != Kind::kCall || m_algebra[base.left].kind != Kind::kSum) {
      continue;
    }
    const NodeId inside = Together(base.left);
    if (inside != base.left) {
      // Built through Call and not as a bare node, so that the rules for the function see the new
      // inside, such as the root's rule for even powers in a denominator.
      factor.base = m_algebra.Call(base.function, inside);
      changed = true;
    }
  }
  return changed ? m_algebra.Product(std::move(factors), node.number) : product;
}

// A sum is expanded term by term. For a product, `products` holds the partial results and grows by
// each sum factor: (x+1)*(x+2) goes from 1 item to 2 and then 4, which SumOf collects into
// x^2+3*x+2. Other kinds come back unchanged.
NodeId FormChooser::ExpandNow(NodeId id) {
  const Node node = m_algebra[id];
  if (node.kind == Kind::kSum) {
    std::vector<Term> terms;
    for (const Term& term : node.terms) {
      terms.push_back({term.coefficient, Expand(term.node)});
    }
    return m_algebra.Sum(std::move(terms), node.number);
  }
  if (node.kind != Kind::kProduct) {
    return id;
  }
  // Starts with the product's number as the single partial result, so it is multiplied into each
  // term.
  std::vector<Item> products{{node.number, {}}};
  // Quotients stay quotients: the numerator is multiplied out over the denominator.
  std::vector<Factor> denominator;
  bool distributed = false;
  for (const Factor& factor : node.factors) {
    Rational power;
    if (m_algebra.IsNumber(factor.exponent, power) && power.IsNegative()) {
      denominator.push_back(factor);
      continue;
    }
    const bool expandable = m_algebra[factor.base].kind == Kind::kSum &&
                            m_algebra.IsNumber(factor.exponent, power) && power.IsInteger() &&
                            power.num >= 1 && power.num <= kMaxExpandedPower;
    const NodeId base = expandable ? Expand(factor.base) : factor.base;
    // The base can stop being a sum when its own expansion cancels terms. It is then an ordinary
    // factor, added to each partial product with its exponent.
    if (!expandable || m_algebra[base].kind != Kind::kSum) {
      for (Item& product : products) {
        product.factors.push_back({base, factor.exponent});
      }
      continue;
    }
    const std::vector<Item> terms = ItemsOf(m_algebra, base);
    for (std::int64_t k = 0; k < power.num; ++k) {
      // Tested before the work is done, and on the count before like terms are collected: a sum of
      // three terms to the fifth power would make 243 and is left alone, the fourth makes 81.
      if (products.size() * terms.size() > kMaxExpandedTerms) {
        return id;
      }
      std::vector<Item> next;
      next.reserve(products.size() * terms.size());
      for (const Item& product : products) {
        for (const Item& term : terms) {
          Item item = product;
          const std::optional<Rational> coefficient =
              Multiply(product.coefficient, term.coefficient);
          if (!coefficient) {
            return id;
          }
          item.coefficient = *coefficient;
          // The lists are simply joined, so a base can occur twice in an item; SumOf hands them to
          // Product for merging.
          item.factors.insert(item.factors.end(), term.factors.begin(), term.factors.end());
          next.push_back(std::move(item));
        }
      }
      products = std::move(next);
    }
    distributed = true;
  }
  // Nothing was multiplied out, so the original id is returned and no step is recorded.
  if (!distributed) {
    return id;
  }
  // Recorded before the terms are collected, so that steps from collecting them follow it.
  m_algebra.Record(StepKind::kMultipliedOut);
  const NodeId multiplied = SumOf(m_algebra, products);
  if (denominator.empty()) {
    return multiplied;
  }
  // The number is already inside the numerator, hence the plain one as the product's coefficient
  // below.
  denominator.push_back({multiplied, m_algebra.Integer(1)});
  return m_algebra.Product(std::move(denominator), kOne);
}

// An exponent as a number and the rest: x-1 is -1 and x, 2 is 2 and nothing (-1).
void FormChooser::SplitExponent(NodeId exponent, Rational& number, NodeId& rest) {
  const Node node = m_algebra[exponent];
  if (node.kind == Kind::kNumber) {
    number = node.number;
    rest = -1;
  } else if (node.kind == Kind::kSum) {
    number = node.number;
    // Made quietly, as it serves only for comparing. Equal rests get equal ids, so x-1 and x-2
    // both give x and differ by their numbers alone.
    rest = m_algebra.Quietly([&] { return m_algebra.Sum(node.terms, kZero); });
  } else {
    number = kZero;
    rest = exponent;
  }
}

NodeId FormChooser::FactorOutNow(NodeId id) {
  if (m_algebra[id].kind != Kind::kSum) {
    return id;
  }
  std::vector<Item> items = ItemsOf(m_algebra, id);
  const Rational content = CommonNumber(items);
  // The bases every term has, each to the smallest power shared, also where exponents differ by
  // a number only (x^(x-2) beside x^(x-1)).
  std::vector<Factor> common;
  // A base shared by all terms must be in the first one, so its factors are the only candidates. A
  // constant has no factors, so a sum with one can give up a number but no base.
  for (const Factor& factor : items.front().factors) {
    Rational shared;
    NodeId rest = -1;
    SplitExponent(factor.exponent, shared, rest);
    // The id of the smallest exponent so far goes along with its number, so the exponent need not
    // be put together again from the two parts.
    NodeId exponent = factor.exponent;
    bool everywhere = true;
    for (std::size_t k = 1; k < items.size() && everywhere; ++k) {
      const Factor* other = FindBase(items[k].factors, factor.base);
      Rational value;
      NodeId otherRest = -1;
      if (other == nullptr) {
        everywhere = false;
        continue;
      }
      SplitExponent(other->exponent, value, otherRest);
      // Exponents with different rests, such as x and y, have no known order, so no smaller one
      // can be picked.
      if (otherRest != rest) {
        // With a symbolic rest the number may be negative: of x^(x-2)*y and x^(x-1) the first has
        // the smaller exponent, and y+x is left.
        everywhere = false;
      } else if (rest >= 0) {
        if (Less(value, shared)) {
          shared = value;
          exponent = other->exponent;
        }
      } else {
        // Only positive powers: taking out 1/x is a common denominator's work.
        everywhere = !value.IsNegative() && !shared.IsNegative();
        if (Less(value, shared)) {
          shared = value;
          exponent = other->exponent;
        }
      }
    }
    if (everywhere) {
      common.push_back({factor.base, exponent});
    }
  }
  // A content of -1 goes on from here, so -x-y becomes -(x+y).
  if (common.empty() && content.IsOne()) {
    return id;
  }
  // What is left of each term is plain arithmetic, no step of its own.
  const auto [factored, taken] = m_algebra.Quietly([&] {
    for (Item& item : items) {
      item.coefficient = Divide(item.coefficient, content).value_or(item.coefficient);
      for (const Factor& shared : common) {
        // A term that equals the common part ends with exponents of zero and leaves its
        // coefficient: x^3+x^2 gives x^2 times x+1.
        for (Factor& factor : item.factors) {
          if (factor.base == shared.base) {
            factor.exponent = m_algebra.Subtract(factor.exponent, shared.exponent);
          }
        }
      }
    }
    const NodeId inner = SumOf(m_algebra, items);
    // Made for the step's text, and before `common` receives the inner sum and is moved away.
    const NodeId shared = m_algebra.Product(common, content);
    if (common.empty()) {
      return std::make_pair(m_algebra.Held(content, inner), shared);
    }
    common.push_back({inner, m_algebra.Integer(1)});
    return std::make_pair(m_algebra.Product(std::move(common), content), shared);
  });
  m_algebra.Record(StepKind::kCommonFactor, taken);
  return factored;
}

// Works in two passes over the items: the first finds the common denominator, the second gives
// each numerator what its own denominator lacks. For 1/x+1/x^2+1/2 the first finds x^2 and 2, the
// second 2*x, 2 and x^2, so the result is (x^2+2*x+2)/(2*x^2).
NodeId FormChooser::TogetherNow(NodeId id) {
  if (m_algebra[id].kind != Kind::kSum) {
    return id;
  }
  const std::vector<Item> items = ItemsOf(m_algebra, id);
  // The common denominator: each base to the highest power any term divides by, and the
  // least common multiple of the numbers' denominators.
  std::vector<std::pair<NodeId, Rational>> denominator;
  std::int64_t numbers = 1;
  for (const Item& item : items) {
    const std::optional<std::int64_t> multiple = LeastCommonMultiple(numbers, item.coefficient.den);
    if (!multiple) {
      return id;
    }
    numbers = *multiple;
    for (const Factor& factor : item.factors) {
      Rational exponent;
      // Exponents that are not numbers, as in x^(-n), do not count as denominators and stay in the
      // numerator.
      if (!m_algebra.IsNumber(factor.exponent, exponent) || !exponent.IsNegative()) {
        continue;
      }
      const Rational power = Absolute(exponent);
      const auto found =
          std::find_if(denominator.begin(), denominator.end(),
                       [&](const auto& entry) { return entry.first == factor.base; });
      if (found == denominator.end()) {
        denominator.emplace_back(factor.base, power);
      } else if (Less(found->second, power)) {
        found->second = power;
      }
    }
  }
  // Numbers' denominators join the common one only while they are small: 1/2+1/x is
  // (x+2)/(2*x), but a decimal such as 0.414095 stays in its term.
  if (numbers > kMaxCommonNumberDenominator) {
    numbers = 1;
  }
  // No term is a quotient, so there is nothing to bring together.
  if (denominator.empty() && numbers == 1) {
    return id;
  }
  std::vector<Item> numerator;
  for (const Item& item : items) {
    Item scaled;
    const std::optional<Rational> coefficient = Multiply(item.coefficient, Rational{numbers, 1});
    if (!coefficient) {
      return id;
    }
    scaled.coefficient = *coefficient;
    for (const Factor& factor : item.factors) {
      Rational exponent;
      if (!m_algebra.IsNumber(factor.exponent, exponent) || !exponent.IsNegative()) {
        scaled.factors.push_back(factor);
      }
    }
    // Each denominator base is visited for each item, also where the item lacks it, since such a
    // term must be multiplied by its full power.
    for (const auto& [base, power] : denominator) {
      Rational own = kZero;
      if (const Factor* factor = FindBase(item.factors, base)) {
        Rational exponent;
        if (m_algebra.IsNumber(factor->exponent, exponent) && exponent.IsNegative()) {
          own = Absolute(exponent);
        }
      }
      // Never negative, because `power` is the largest any item divides by: 1/x beside 1/x^2 lacks
      // one x, and 1/x^2 lacks none.
      const std::optional<Rational> missing = Add(power, Negate(own).value_or(kZero));
      if (!missing) {
        return id;
      }
      if (!missing->IsZero()) {
        scaled.factors.push_back({base, m_algebra.Number(*missing)});
      }
    }
    numerator.push_back(std::move(scaled));
  }
  m_algebra.Record(StepKind::kCommonDenominator);
  // The numerator is multiplied out to let terms cancel and then factored, so that a base it
  // shares with the denominator stands as a factor. Both rewrites record their own steps after the
  // one above.
  std::vector<Factor> quotient{
      {FactorOut(Expand(SumOf(m_algebra, numerator))), m_algebra.Integer(1)}};
  for (const auto& [base, power] : denominator) {
    quotient.push_back({base, m_algebra.Number(Negate(power).value_or(kZero))});
  }
  return m_algebra.Product(std::move(quotient), Rational{1, numbers});
}

}  // namespace dervala::tidy
