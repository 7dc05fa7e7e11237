/*
 * Reads an algebra node as one polynomial over another, with exact fractions as coefficients, and
 * divides polynomials and bounds their roots. RationalReader works up from numbers and x through
 * sums and products, doing its sums in an Arithmetic object whose flag falls at the first
 * overflow. A result counts only while that flag stands, so it is tested before a form is handed
 * on. Common factors are not cancelled: (x^2-1)/(x-1) keeps degree 2 over degree 1.
 */
#include "tree_rational.h"

#include <algorithm>
#include <cmath>

namespace dervala::tree {

namespace {

using tidy::Kind;
using tidy::Node;

// Arithmetic that gives up, leaving `fits` false, when a coefficient overflows.
class Arithmetic {
 public:
  // Once false it stays false, so one test after several operations covers them all.
  bool fits = true;

  // A zero takes the place of a value that did not fit, so the calculation can run on to the next
  // test of the flag.
  Rational Of(std::optional<Rational> value) {
    if (!value) {
      fits = false;
      return tidy::kZero;
    }
    return *value;
  }

  // Restores the rule that the highest coefficient is not 0, on which Degree and each use of
  // back() as the leading coefficient depend.
  Polynomial Trimmed(Polynomial p) {
    while (!p.empty() && p.back().IsZero()) {
      p.pop_back();
    }
    return p;
  }

  Polynomial Sum(const Polynomial& a, const Polynomial& b) {
    Polynomial sum(std::max(a.size(), b.size()), tidy::kZero);
    for (std::size_t k = 0; k < sum.size(); ++k) {
      const Rational left = k < a.size() ? a[k] : tidy::kZero;
      const Rational right = k < b.size() ? b[k] : tidy::kZero;
      sum[k] = Of(tidy::Add(left, right));
    }
    return Trimmed(std::move(sum));
  }

  Polynomial Product(const Polynomial& a, const Polynomial& b) {
    // The size less one is the degree, so this lets degree 48 through and refuses 49. The tests
    // for empty come first because the sizes are unsigned and 0+0-1 would wrap. A product with 0
    // is a proper 0; only one too long clears the flag.
    if (a.empty() || b.empty() || a.size() + b.size() - 1 > kMaxDegree + 1) {
      fits = fits && (a.empty() || b.empty());
      return {};
    }
    Polynomial product(a.size() + b.size() - 1, tidy::kZero);
    for (std::size_t i = 0; i < a.size(); ++i) {
      for (std::size_t j = 0; j < b.size(); ++j) {
        product[i + j] = Of(tidy::Add(product[i + j], Of(tidy::Multiply(a[i], b[j]))));
      }
    }
    return Trimmed(std::move(product));
  }

  Polynomial Scaled(const Polynomial& a, Rational factor) {
    Polynomial scaled;
    for (const Rational& c : a) {
      scaled.push_back(Of(tidy::Multiply(c, factor)));
    }
    return Trimmed(std::move(scaled));
  }
};

RationalForm Constant(Rational value) {
  return {value.IsZero() ? Polynomial{} : Polynomial{value}, {tidy::kOne}};
}

}  // namespace

int Degree(const Polynomial& p) { return static_cast<int>(p.size()) - 1; }

std::optional<RationalForm> RationalReader::Read(NodeId id) {
  if (const auto found = m_vRead.find(id); found != m_vRead.end()) {
    return found->second;
  }
  std::optional<RationalForm> form = ReadNow(id);
  // A failure is remembered too, so a part that is no rational function is not read again.
  m_vRead.emplace(id, form);
  return form;
}

std::optional<RationalForm> RationalReader::ReadNow(NodeId id) {
  // A copy: reading the parts makes no nodes, but the caller's algebra may grow meanwhile.
  const Node node = m_algebra[id];
  Arithmetic arithmetic;
  switch (node.kind) {
    case Kind::kNumber:
      return Constant(node.number);
    case Kind::kVariable:
      return RationalForm{{tidy::kZero, tidy::kOne}, {tidy::kOne}};
    case Kind::kSum: {
      RationalForm sum = Constant(node.number);
      for (const tidy::Term& term : node.terms) {
        const std::optional<RationalForm> part = Read(term.node);
        if (!part) {
          return std::nullopt;
        }
        const Polynomial top = arithmetic.Scaled(part->numerator, term.coefficient);
        // Equal denominators are kept instead of multiplied, or the degree would climb towards the
        // limit with each such term.
        if (part->denominator == sum.denominator) {
          sum.numerator = arithmetic.Sum(sum.numerator, top);
        } else {
          // The numerator has to come first, as it needs the denominator from before this term.
          sum.numerator = arithmetic.Sum(arithmetic.Product(sum.numerator, part->denominator),
                                         arithmetic.Product(top, sum.denominator));
          sum.denominator = arithmetic.Product(sum.denominator, part->denominator);
        }
        if (!arithmetic.fits) {
          return std::nullopt;
        }
      }
      return sum;
    }
    case Kind::kProduct: {
      RationalForm product = Constant(node.number);
      for (const tidy::Factor& factor : node.factors) {
        Rational exponent;
        // Bounds the multiplications below as well as the degree; a power with x in its exponent
        // ends here too.
        if (!m_algebra.IsNumber(factor.exponent, exponent) || !exponent.IsInteger() ||
            std::abs(exponent.num) > static_cast<std::int64_t>(kMaxDegree)) {
          return std::nullopt;
        }
        const std::optional<RationalForm> base = Read(factor.base);
        if (!base) {
          return std::nullopt;
        }
        RationalForm power = Constant(tidy::kOne);
        for (std::int64_t k = 0; k < std::abs(exponent.num) && arithmetic.fits; ++k) {
          power.numerator = arithmetic.Product(power.numerator, base->numerator);
          power.denominator = arithmetic.Product(power.denominator, base->denominator);
        }
        // A negative power turns the fraction over. If the base was 0 its empty numerator is now
        // the denominator, which the test for an empty denominator below refuses.
        if (exponent.IsNegative()) {
          std::swap(power.numerator, power.denominator);
        }
        product.numerator = arithmetic.Product(product.numerator, power.numerator);
        product.denominator = arithmetic.Product(product.denominator, power.denominator);
        if (!arithmetic.fits || product.denominator.empty()) {
          return std::nullopt;
        }
      }
      return product;
    }
    // These have no fraction as their value, so even pi*x is not read as a polynomial.
    case Kind::kLiteral:
    case Kind::kPi:
    case Kind::kE:
    case Kind::kName:
    case Kind::kCall:
    case Kind::kRemainder:
      break;
  }
  return std::nullopt;
}

double RootBound(const Polynomial& p) {
  // A constant returns early; for 0 there would be no leading coefficient to divide by.
  if (p.size() < 2) {
    return 0;
  }
  const double leading = std::fabs(p.back().Value());
  const int degree = Degree(p);
  double cauchy = 0;
  double fujiwara = 0;
  // For x^2-100 the only share is 100: Cauchy gives 1+100 = 101, Fujiwara 2*sqrt(50), about 14.1,
  // and the roots are at ±10.
  for (int k = 0; k < degree; ++k) {
    const double share = std::fabs(p[static_cast<std::size_t>(k)].Value()) / leading;
    cauchy = std::max(cauchy, share);
    // Fujiwara's bound takes the (n-k)th root of each share, half the constant's.
    fujiwara = std::max(fujiwara, std::pow(k == 0 ? share / 2 : share, 1.0 / (degree - k)));
  }
  // Both hold; Fujiwara's is far tighter for (x-1000)^4, whose shares reach 1e12.
  return std::min(1 + cauchy, 2 * fujiwara);
}

// Long division from the highest power down. For x^2+1 by x-1 the first factor 1 leaves x+1, the
// second leaves 2, so the quotient is x+1 and the remainder 2. Neither output may be the same
// object as q, since both are written before q is read. After false they hold unfinished work.
bool Divide(const Polynomial& p, const Polynomial& q, Polynomial& quotient, Polynomial& remainder) {
  Arithmetic arithmetic;
  remainder = p;
  quotient.clear();
  if (q.empty()) {
    return false;
  }
  const int shift = Degree(p) - Degree(q);
  if (shift < 0) {
    return true;
  }
  quotient.assign(static_cast<std::size_t>(shift) + 1, tidy::kZero);
  for (int k = shift; k >= 0 && arithmetic.fits; --k) {
    const std::size_t top = static_cast<std::size_t>(k) + q.size() - 1;
    // Trimming may have shortened the remainder by more than one power; the quotient's coefficient
    // here then stays 0.
    if (top >= remainder.size()) {
      continue;
    }
    const Rational factor = arithmetic.Of(tidy::Divide(remainder[top], q.back()));
    quotient[static_cast<std::size_t>(k)] = factor;
    for (std::size_t j = 0; j < q.size(); ++j) {
      const Rational taken = arithmetic.Of(tidy::Multiply(factor, q[j]));
      Rational& at = remainder[static_cast<std::size_t>(k) + j];
      at = arithmetic.Of(tidy::Add(at, arithmetic.Of(tidy::Negate(taken))));
    }
    remainder = arithmetic.Trimmed(std::move(remainder));
  }
  quotient = arithmetic.Trimmed(std::move(quotient));
  return arithmetic.fits;
}

}  // namespace dervala::tree
