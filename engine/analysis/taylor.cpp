/*
 * Builds the Taylor polynomial of a function around a point from the texts of its successive
 * derivatives, and puts the result or its failure into words. TaylorAt forms the texts, evaluates
 * each at the point with a rounding bound, tests it for breaks through TangentAt, and divides by
 * the factorial. Values close enough to a simple fraction are carried on as integers, so
 * coefficients can be written exactly. A failure leaves the terms reached so far in place, and
 * TaylorFailureText compares their count with the failed order to choose its wording.
 * ExplainTaylor therefore needs the polynomial just as TaylorAt returned it.
 */
#include "taylor.h"

#include <cmath>
#include <limits>
#include <numeric>

#include "context/context.h"
#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"
#include "language/language.h"
#include "tangent.h"

namespace dervala {

namespace {

// Values are taken for fractions of a denominator up to this, and only where their
// rounding bound is this small: then a value that is no such fraction lies within it of
// one only by a chance of about one in a billion.
constexpr double kLargestDenominator = 10'000;
constexpr double kSurest = 1e-12;
// With denominators up to 10,000 this holds numerators to about 1e16, which fits a 64-bit integer.
constexpr double kLargestFraction = 1e12;

// Exact up to 20!, the largest factorial a signed 64-bit integer holds. TaylorAt also multiplies
// it by a fraction's denominator; with one of 10,000 that product fits up to k = 17.
std::int64_t Factorial(int k) {
  std::int64_t product = 1;
  for (int j = 2; j <= k; ++j) {
    product *= j;
  }
  return product;
}

// The fraction of the smallest denominator within the value's rounding, from its
// continued fraction.
std::optional<Fraction> NearFraction(double value, double error) {
  // The floor of four epsilons allows for the rounding of the value and of p / q even when the
  // bound passed in is 0.
  const double tolerance =
      std::max(error, 4 * std::numeric_limits<double>::epsilon() * std::fabs(value));
  if (!std::isfinite(value) || std::fabs(value) > kLargestFraction ||
      tolerance > kSurest * std::max(1.0, std::fabs(value))) {
    return std::nullopt;
  }
  // p1/q1 is the latest convergent and p0/q0 the one before; 1/0 and 0/1 start the recurrence. For
  // 2.5 the first step gives 2/1 and leaves 0.5, so rest becomes 2 and the next step gives
  // (2*2+1)/(2*1+0) = 5/2.
  double rest = value;
  double p0 = 0;
  double q0 = 1;
  double p1 = 1;
  double q1 = 0;
  for (int step = 0; step < 64; ++step) {
    // Rounding down, also for negative values, keeps the remainder at 0 or above and the
    // denominator positive, so the sign stays in the numerator: -0.5 gives -1/1, then -1/2.
    const double whole = std::floor(rest);
    const double p = whole * p1 + p0;
    const double q = whole * q1 + q0;
    if (q > kLargestDenominator) {
      break;
    }
    if (std::fabs(value - p / q) <= tolerance) {
      return Fraction{static_cast<std::int64_t>(p), static_cast<std::int64_t>(q)};
    }
    const double part = rest - whole;
    // The expansion has ended, and going on would divide by zero.
    if (part == 0) {
      break;
    }
    rest = 1 / part;
    p0 = p1;
    q0 = q1;
    p1 = p;
    q1 = q;
  }
  return std::nullopt;
}

// Expects a positive denominator; the sign stays with the numerator. Zero becomes 0/1, since
// gcd(0, d) is d.
Fraction Reduced(std::int64_t numerator, std::int64_t denominator) {
  const std::int64_t common = std::gcd(numerator, denominator);
  return {numerator / common, denominator / common};
}

// The power of (x - a): "x", "(x-1)^2", "(x+0.5)^3".
std::string PowerText(double a, int k) {
  std::string base = "x";
  if (a != 0) {
    base = "(x" + std::string(a < 0 ? "+" : "-") + PlainDecimal(std::fabs(a)) + ")";
  }
  return k == 1 ? base : base + "^" + std::to_string(k);
}

// One term without its sign, and whether it is negative.
std::string TermText(const TaylorTerm& term, double a, bool first, bool& negative) {
  // An exact coefficient puts its numerator before the power and its denominator after it, leaving
  // out a 1 in either place: 3/4 at order 2 gives "3*x^2/4", and 1/2 gives "x^2/2".
  if (term.exactCoefficient) {
    const Fraction c = *term.exactCoefficient;
    negative = c.numerator < 0;
    const std::int64_t size = negative ? -c.numerator : c.numerator;
    const std::string over = c.denominator == 1 ? "" : "/" + std::to_string(c.denominator);
    if (term.order == 0) {
      return std::to_string(size) + over;
    }
    std::string power = PowerText(a, term.order);
    // A leading sign binds tighter than "^": the negative of x^2 is -(x^2).
    if (first && negative && size == 1 && term.order > 1) {
      // Other terms do without this: after a first term the minus is a subtraction, and with a
      // larger numerator it belongs to the number, as in -3*x^2.
      power = "(" + power + ")";
    }
    return (size == 1 ? power : std::to_string(size) + "*" + power) + over;
  }
  negative = term.coefficient < 0;
  const std::string size = PlainDecimal(std::fabs(term.coefficient));
  return term.order == 0 ? size : size + "*" + PowerText(a, term.order);
}

// Zero terms are dropped, and the text still being empty marks the first term written, which takes
// no plus. Coefficients 1, 0, -1/2 at a = 0 give "1-x^2/2"; if all are zero the result is "0".
std::string PolynomialText(const std::vector<TaylorTerm>& terms, double a) {
  std::string text;
  for (const TaylorTerm& term : terms) {
    if (term.coefficient == 0) {
      continue;
    }
    bool negative = false;
    const std::string written = TermText(term, a, text.empty(), negative);
    text += negative ? "-" : text.empty() ? "" : "+";
    text += written;
  }
  return text.empty() ? "0" : text;
}

// The digits are strings because each takes several bytes in UTF-8. The order must not be
// negative, as a minus sign would index outside the table.
std::string Superscript(int order) {
  static constexpr std::string_view kDigits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string digits;
  for (const char c : std::to_string(order)) {
    digits += kDigits[c - '0'];
  }
  return digits;
}

}  // namespace

// Primes up to the fourth derivative, then the order in raised brackets; order must be 0 or more.
std::string DerivativeName(int order) {
  static constexpr std::string_view kPrimes[] = {"", "′", "″", "‴", "⁗"};
  if (order < 5) {
    return "f" + std::string(kPrimes[order]);
  }
  return "f⁽" + Superscript(order) + "⁾";
}

// Rewrites the shortest round-trip form without an exponent by moving the decimal point through
// its digits, so no precision is lost. Negative zero is written as zero.
std::string PlainDecimal(double value) {
  const std::string shortest = RoundTripNumber(value == 0 ? 0.0 : value);
  const std::size_t e = shortest.find('e');
  if (e == std::string::npos) {
    return shortest;
  }
  std::string mantissa = shortest.substr(0, e);
  const int exponent = std::stoi(shortest.substr(e + 1));
  const bool negative = mantissa.front() == '-';
  if (negative) {
    mantissa.erase(0, 1);
  }
  const std::size_t point = mantissa.find('.');
  std::string digits = mantissa;
  int before = static_cast<int>(mantissa.size());
  if (point != std::string::npos) {
    digits.erase(point, 1);
    before = static_cast<int>(point);
  }
  // Now the number of digits left of the point, possibly negative. "1.5e-7" has digits "15" and 1
  // - 7 = -6, giving "0.", six zeros and "15"; "1.5e+3" has 4, so two zeros are appended: 1500.
  before += exponent;
  std::string plain;
  if (before <= 0) {
    plain = "0." + std::string(static_cast<std::size_t>(-before), '0') + digits;
  } else if (before >= static_cast<int>(digits.size())) {
    plain = digits + std::string(static_cast<std::size_t>(before) - digits.size(), '0');
  } else {
    plain = digits.substr(0, static_cast<std::size_t>(before)) + "." +
            digits.substr(static_cast<std::size_t>(before));
  }
  return (negative ? "-" : "") + plain;
}

// Entry k of texts is the k-th derivative, with the function itself at 0; the loops below rely on
// that order.
TaylorPolynomial TaylorAt(const TaylorRequest& request) {
  TaylorPolynomial taylor;
  std::vector<std::string> texts{std::string(request.function)};
  if (request.order > 0) {
    std::vector<std::string> earlier;
    CalculatedDerivative last =
        CalculateAndDifferentiate(request.function, {.order = request.order, .earlier = &earlier});
    // Added before the failure check, so that the size of texts is then the order of the
    // derivative that could not be formed: with f and f′ present it is 2.
    texts.insert(texts.end(), earlier.begin(), earlier.end());
    if (last.failure < 0) {
      taylor.failure = last.failure;
      taylor.failedOrder = static_cast<int>(texts.size());
      return taylor;
    }
    texts.push_back(std::move(last.derivative));
  }
  std::vector<PointEvaluator> evaluators;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    evaluators.emplace_back(texts[k], 32);
    // Every text is checked before the first evaluation, so this failure comes without terms.
    if (evaluators.back().MayBeTooLong()) {
      taylor.failure = kTooLong;
      return taylor;
    }
  }
  for (int k = 0; k <= request.order; ++k) {
    TaylorTerm& term = taylor.terms.emplace_back();
    term.order = k;
    term.derivative = texts[static_cast<std::size_t>(k)];
    RoundingBound bound;
    int code =
        evaluators[static_cast<std::size_t>(k)].EvaluateWithError(request.at, term.value, bound);
    if (code == 0 && !std::isfinite(term.value)) {
      code = kNotFinite;
    }
    // A derivative that jumps, has a pole or a corner at a has no Taylor polynomial there,
    // whatever the text of the next one says at a (abs(x) at 0: sign(0) is 1).
    if (code == 0 && k < request.order) {
      Tangent tangent;
      const int continuity = TangentAt(texts[static_cast<std::size_t>(k)],
                                       texts[static_cast<std::size_t>(k) + 1], request.at, tangent);
      // Other failures of TangentAt are passed over here: if the next derivative has no value at
      // the point, the next round finds that itself. The highest order is not tested, having no
      // following text to serve as its derivative.
      if (continuity == kTangentJump || continuity == kTangentPole ||
          continuity == kTangentCorner) {
        code = continuity;
      }
    }
    if (code < 0) {
      taylor.failure = code;
      taylor.failedOrder = k;
      // Dropping the unfinished term makes the number of terms equal failedOrder, by which
      // TaylorFailureText recognises a derivative that exists but failed at the point.
      taylor.terms.pop_back();
      return taylor;
    }
    // A NaN bound would make every comparison in NearFraction fail; with 0 its own minimum
    // tolerance applies.
    term.error = std::isnan(bound.error) ? 0 : bound.error;
    const std::int64_t factorial = Factorial(k);
    term.coefficient = term.value / static_cast<double>(factorial);
    term.exactValue = NearFraction(term.value, term.error);
    if (term.exactValue) {
      term.exactCoefficient =
          Reduced(term.exactValue->numerator, term.exactValue->denominator * factorial);
      // Taken again from the fraction, so that rounding noise vanishes: a value of 1e-17 with an
      // error of 1e-16 becomes 0/1, and PolynomialText leaves the term out.
      term.coefficient = static_cast<double>(term.exactCoefficient->numerator) /
                         static_cast<double>(term.exactCoefficient->denominator);
    }
  }
  taylor.text = PolynomialText(taylor.terms, request.at);
  if (taylor.text.size() > kMaxExpressionLength) {
    taylor.failure = kTooLong;
    // No single derivative is to blame, which -1 tells TaylorFailureText; the terms stay available
    // for the explanation.
    taylor.failedOrder = -1;
    taylor.text.clear();
  }
  return taylor;
}

std::string TaylorFailureText(const TaylorPolynomial& taylor, double at) {
  // The order may be -1, which DerivativeName cannot take.
  const std::string name = DerivativeName(std::max(taylor.failedOrder, 0));
  const std::string point = RoundTripNumber(at);
  switch (taylor.failure) {
    case kTangentJump:
      return "No Taylor polynomial at x = " + point + ": " + name + " jumps there";
    case kTangentPole:
      return "No Taylor polynomial at x = " + point + ": " + name + " has a pole there";
    case kTangentCorner:
      return "No Taylor polynomial at x = " + point + ": " + name + " has a corner there";
    default:
      break;
  }
  // A derivative that could not be formed says why; one without a value at a says where.
  if (taylor.failedOrder < 0 || taylor.failedOrder != static_cast<int>(taylor.terms.size())) {
    return ErrorText(taylor.failure);
  }
  return name + "(" + point + "): " + TangentErrorText(taylor.failure);
}

// Gives a line for each finished term, even after a failure, then the polynomial or the reason
// there is none.
std::string ExplainTaylor(const TaylorPolynomial& taylor, double at) {
  const std::string point = RoundTripNumber(at);
  std::string text;
  for (const TaylorTerm& term : taylor.terms) {
    const std::string name = DerivativeName(term.order);
    text += name + "(x) = " + term.derivative + "; " + name + "(" + point +
            ") = " + RoundTripNumber(term.value == 0 ? 0.0 : term.value);
    if (term.exactValue && term.exactValue->denominator != 1) {
      text += " = " + std::to_string(term.exactValue->numerator) + "/" +
              std::to_string(term.exactValue->denominator);
    }
    // Orders 0 and 1 divide by 1, so the step is left unsaid.
    if (term.order > 1) {
      text += ", divided by " + std::to_string(term.order) +
              "! = " + std::to_string(Factorial(term.order));
    }
    text += ": coefficient ";
    if (term.exactCoefficient) {
      text += std::to_string(term.exactCoefficient->numerator) +
              (term.exactCoefficient->denominator == 1
                   ? std::string()
                   : "/" + std::to_string(term.exactCoefficient->denominator));
    } else {
      text += RoundTripNumber(term.coefficient == 0 ? 0.0 : term.coefficient);
    }
    text += "\r\n";
  }
  if (taylor.failure == 0) {
    // Without a failure there is a term for each order from 0, zeros included, so the degree shown
    // is the one requested.
    text += "T" + std::to_string(static_cast<int>(taylor.terms.size()) - 1) +
            "(x) = " + taylor.text + "\r\n";
  } else {
    text += TaylorFailureText(taylor, at) + "\r\n";
  }
  return text;
}

}  // namespace dervala
