#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Exact fractions, so that 2*x/2 does not fold to 1.0000000000000002*x. An operation whose
// result would not fit in 64 bits answers nothing, and the caller keeps it unfolded.
namespace dervala::tidy {

struct Rational {
  std::int64_t num = 0;
  std::int64_t den = 1;  // above 0; num and den have no common factor

  bool operator==(const Rational&) const = default;
  bool IsInteger() const { return den == 1; }
  bool IsZero() const { return num == 0; }
  bool IsOne() const { return num == 1 && den == 1; }
  bool IsNegative() const { return num < 0; }
  double Value() const { return static_cast<double>(num) / static_cast<double>(den); }
};

inline constexpr Rational kZero{0, 1};
inline constexpr Rational kOne{1, 1};
inline constexpr Rational kMinusOne{-1, 1};

std::optional<Rational> MakeRational(std::int64_t num, std::int64_t den);
std::optional<Rational> Add(Rational a, Rational b);
std::optional<Rational> Multiply(Rational a, Rational b);
std::optional<Rational> Divide(Rational a, Rational b);
std::optional<Rational> Negate(Rational a);
// a to a whole power; nothing for 0 to a negative power.
std::optional<Rational> RaiseTo(Rational a, std::int64_t exponent);
// The exact `degree`-th root of a number of 0 or more, when there is one.
std::optional<Rational> ExactRoot(Rational a, std::int64_t degree);
bool Less(Rational a, Rational b);
Rational Absolute(Rational a);  // of a number above the smallest 64-bit integer
std::int64_t GreatestCommonDivisor(std::int64_t a, std::int64_t b);
std::optional<std::int64_t> LeastCommonMultiple(std::int64_t a, std::int64_t b);  // of a, b > 0

// The value of a run of digits with at most one point ("12.5", ".5", "3."), when it fits.
std::optional<Rational> ReadDecimalExactly(std::string_view digits);

// The number as the language writes it: "3", "-0.25", or "" when it has no decimal form
// of at most 15 places. Fraction text is "p/q" (or "p" for a whole number).
std::string DecimalText(Rational a);
std::string FractionText(Rational a);

}  // namespace dervala::tidy
