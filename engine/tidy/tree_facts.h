#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the tree of a text tells of its function without evaluating it anywhere: where it
// has a value, whether it is even or odd, its period, whether it is a rational function,
// and where it goes as x grows without bound. The curve sketch states these as found "from
// the tree" and checks them at sample points. The text is read as the tidy form reads it
// (the engine's own parser, each call's inside read again); a text the algebra cannot read
// ("2x") or one longer than the tidy form's limit tells nothing.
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

// As x → ∞ (direction 1) or x → -∞ (-1): the limit of f; where f grows or falls without
// bound, the limit of f/x; where that is finite and not 0, the limit m of f - m*x. Each is
// kUnknown where it was not asked or the rules cannot say. The rules: a rational function
// goes as its leading terms (and f - m*x as the remainder of its division); sums, products
// and powers of parts with limits as their limits do where that is determined; e^u of
// u → -∞ goes to 0; a function of a part with a limit goes to the function's value there
// where it is continuous, or as it goes at an end of its domain (ln(u) of u → 0 from
// above to -∞); each function of u → ±∞ as it goes there (atan to ±pi/2, sin oscillates);
// a bounded part times one that goes to 0 goes to 0. `rules` names the limits of the
// parts that carried it, "e^(-x) → 0", at most a few.
struct TreeEnd {
  TreeLimit value;
  TreeLimit slope;
  TreeLimit intercept;
  std::vector<std::string> rules;
};
TreeEnd TreeEndBehaviour(std::string_view text, int direction);

// Where the function goes as x → a from the left (direction -1) or from the right (1), by
// the same rules: f(a + direction/t) as t → ∞, a taken as its shortest decimal. Only
// `value` and `rules` are set: ln(x) goes to -∞ as x → 0 from the right.
TreeEnd TreeLimitBeside(std::string_view text, double a, int direction);

}  // namespace dervala
