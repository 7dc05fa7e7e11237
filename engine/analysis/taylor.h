#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Taylor polynomials: T_N(x) = Σ f⁽ᵏ⁾(a)(x - a)ᵏ/k! for k from 0 to N, each f⁽ᵏ⁾ the exact
// derivative that diff --order forms, evaluated at a as the plot evaluates it.
namespace dervala {

inline constexpr int kMaxTaylorOrder = 8;

struct TaylorRequest {
  std::string_view function;
  double at = 0;
  int order = 0;  // 0 to kMaxTaylorOrder
};

// A fraction p/q, q > 0, in lowest terms.
struct Fraction {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
};

struct TaylorTerm {
  int order = 0;
  std::string derivative;  // the text of f⁽ᵏ⁾ (f itself for k = 0)
  double value = 0;        // f⁽ᵏ⁾(a)
  double error = 0;        // how far rounding may have moved it
  // The value as a fraction of a small denominator, where it lies within its rounding of
  // one (cos(0) is 1, the third derivative of sin at 0 is -1): then the coefficient is
  // exact.
  std::optional<Fraction> exactValue;
  double coefficient = 0;  // f⁽ᵏ⁾(a)/k!
  std::optional<Fraction> exactCoefficient;
};

struct TaylorPolynomial {
  // 0, or the failure: a derivative that could not be formed, one without a value at a,
  // or f⁽ᵏ⁾ that jumps, has a pole or a corner at a (kTangentJump, kTangentPole,
  // kTangentCorner): no polynomial of that order can be made there.
  int failure = 0;
  int failedOrder = -1;           // the k of the derivative that failed
  std::vector<TaylorTerm> terms;  // k = 0 to N, as far as they were formed
  // The polynomial in the language, terms by rising powers of (x - a), exact fractions
  // where the values are: "x-x^3/6+x^5/120", "1-(x-1)^2/2", "-(x^2)/2" (a leading sign binds
  // tighter than "^"). Numbers are written in plain decimals, never with an exponent.
  std::string text;
};

TaylorPolynomial TaylorAt(const TaylorRequest& request);

// "f", "f′", "f″", "f‴", "f⁗", "f⁽⁵⁾".
std::string DerivativeName(int order);

// A finite number in the language, in plain decimals that read back to it: 1e-05 is
// "0.00001", -2.5e20 is "-250000000000000000000".
std::string PlainDecimal(double value);

// Why there is none: "No Taylor polynomial at x = 0: f′ has a corner there", or the
// value's failure "f′(0): Divide by zero", or the message of a derivative that could not be
// formed.
std::string TaylorFailureText(const TaylorPolynomial& taylor, double at);

// The table of derivatives at a, in lines ending in "\r\n": each f⁽ᵏ⁾(x), its value at a
// and the coefficient, then the polynomial.
std::string ExplainTaylor(const TaylorPolynomial& taylor, double at);

}  // namespace dervala
