#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the tree of a text tells of its function without evaluating it: its domain, parity,
// period, whether it is rational, and its limits as x → ±∞. Read as the tidy form reads it;
// a text it cannot read ("2x") or too long tells nothing.
namespace dervala {

// A number as the tree knows it exactly: a fraction, pi times a fraction, or the sum of
// the two.
struct ExactNumber {
  double value = 0;
  std::string text;   // in the language: "-1/3", "pi/2", "3*pi/2", "1+pi"
  std::string shown;  // for reading: "-1/3", "π/2", "3π/2", "1+π"
};

// The points x = offset + k*step for every whole number k.
struct PeriodicPoints {
  ExactNumber offset;  // from 0 to below `step`
  ExactNumber step;
  std::string shown;  // "π/2 + kπ", "kπ/2"
  std::string text;   // in the language, with k for the whole number: "pi/2+k*pi"
};

// What one operation of the text asks of x to have a value (the tidy form's restrictions):
// `subject` must not be 0, must be 0 or more, or above 0; or, for a power whose exponent is
// no number, its base `subject` must be 0 or more wherever `exponent` is not whole.
struct DomainCondition {
  enum class Kind { kNonZero, kNonNegative, kPositive, kWholeExponent };
  Kind kind = Kind::kNonZero;
  std::string subject;   // the text the condition is about: "x^2-1"
  std::string exponent;  // kWholeExponent: the power's exponent
  std::string note;      // as the tidy form notes it: "x ≠ 0", "x ≥ -1", "x^2-1 ≥ 0"
  // The roots of the subject, where the tree tells all of them:
  std::optional<ExactNumber> linearRoot;  // subject = a*x + b, a ≠ 0
  bool rising = true;                     //   with a > 0
  // subject is a polynomial with fraction coefficients: each real root lies within this
  // distance of 0 (Cauchy's or Fujiwara's bound).
  std::optional<double> polynomialBound;
  // subject is sin, cos or tan of a*x + b (a, b fractions, b may hold pi): its zeros.
  std::optional<PeriodicPoints> zeros;
};

enum class TreeParity { kEven, kOdd, kUnknown };

// A rational function p(x)/q(x) with fraction coefficients.
struct RationalFacts {
  int numeratorDegree = 0;
  int denominatorDegree = 0;
  // Every real root of p and of q lies within this distance of 0 (Cauchy's or Fujiwara's
  // bound), so nothing of the function's sign or its breaks changes beyond it.
  double rootBound = 0;
};

struct TreeFacts {
  bool read = false;  // false: the tree could not be read, and nothing below is known
  std::vector<DomainCondition> domain;
  TreeParity parity = TreeParity::kUnknown;
  std::string mirrored;  // f(-x) as the algebra writes it, where it was formed
  // The period, a fraction times pi, where every x of the text stands inside a periodic
  // function of a*x + b (sin(2*x): pi): f(x + period) = f(x).
  std::optional<ExactNumber> period;
  bool constant = false;  // the text holds no x
  std::optional<RationalFacts> rational;
};

TreeFacts ReadTreeFacts(std::string_view text);

// Where the function, or a part of it, goes as x → ∞ or x → -∞, by the rules of limits.
struct TreeLimit {
  enum class Kind {
    kUnknown,        // the rules cannot say (∞ - ∞, 0*∞, a text the tree cannot read)
    kFinite,         // `value`
    kPlusInfinity,   // grows without bound
    kMinusInfinity,  // falls without bound
    kOscillates,     // stays bounded and has no limit (sin(x), 2+sin(x))
  };
  Kind kind = Kind::kUnknown;
  ExactNumber value;
};

// As x → ∞ (direction 1) or -∞ (-1): the limit of f; where f is unbounded, that of f/x; where
// that is m ≠ 0, that of f - m*x; each kUnknown where not asked or the rules cannot say. The
// rules: leading terms for rational functions, the usual rules of limits for sums, products,
// powers and continuous functions, the table's limits at domain ends and ±∞, bounded times 0.
// `rules` names a few part limits that carried it: "e^(-x) → 0".
struct TreeEnd {
  TreeLimit value;
  TreeLimit slope;
  TreeLimit intercept;
  std::vector<std::string> rules;
};
TreeEnd TreeEndBehaviour(std::string_view text, int direction);

// As x → a from the left (-1) or right (1), by the same rules on f(a + direction/t) as t → ∞,
// a as its shortest decimal. Only `value` and `rules` are set.
TreeEnd TreeLimitBeside(std::string_view text, double a, int direction);

}  // namespace dervala
