/*
 * Does exact arithmetic on 64-bit fractions, and reads them from and writes them as text.
 * Overflow-prone steps go through two checked helpers, whose failure comes back as an empty
 * optional that the caller must test. MakeRational brings results to lowest terms over a positive
 * denominator. The other operations count on that form in their inputs, so a Rational built by
 * hand must already have it.
 */
#include "tidy_rational.h"

#include <cmath>
#include <limits>

namespace dervala::tidy {

namespace {

// Its negation does not fit in 64 bits, so the helpers below refuse it as a result and later sign
// flips stay in range.
constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();

// On failure out still holds the wrapped product, so a caller must not read it.
bool MultiplyChecked(std::int64_t a, std::int64_t b, std::int64_t& out) {
  return !__builtin_mul_overflow(a, b, &out) && out != kLowest;
}

bool AddChecked(std::int64_t a, std::int64_t b, std::int64_t& out) {
  return !__builtin_add_overflow(a, b, &out) && out != kLowest;
}

// The whole `degree`-th root of n >= 0, when n is a perfect power.
std::optional<std::int64_t> WholeRoot(std::int64_t n, std::int64_t degree) {
  if (n < 2) {
    return n;
  }
  // Any whole root of 2 or more of a degree above 62 would be above the 64-bit range.
  if (degree > 62) {
    return std::nullopt;
  }
  // pow gives a rounded estimate, so the guess and its neighbours are raised back in whole numbers
  // and compared. For n = 1000 and degree 3 the candidates are 9, 10 and 11, and 10 gives 1000
  // exactly.
  const double estimate = std::pow(static_cast<double>(n), 1.0 / static_cast<double>(degree));
  const auto guess = static_cast<std::int64_t>(std::llround(estimate));
  for (std::int64_t candidate = guess > 1 ? guess - 1 : 1; candidate <= guess + 1; ++candidate) {
    std::int64_t power = 1;
    bool fits = true;
    for (std::int64_t k = 0; k < degree && fits; ++k) {
      fits = MultiplyChecked(power, candidate, power);
    }
    if (fits && power == n) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace

std::int64_t GreatestCommonDivisor(std::int64_t a, std::int64_t b) {
  a = a < 0 ? -a : a;
  b = b < 0 ? -b : b;
  while (b != 0) {
    const std::int64_t rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

std::optional<std::int64_t> LeastCommonMultiple(std::int64_t a, std::int64_t b) {
  std::int64_t result = 0;
  if (!MultiplyChecked(a / GreatestCommonDivisor(a, b), b, result)) {
    return std::nullopt;
  }
  return result;
}

std::optional<Rational> MakeRational(std::int64_t num, std::int64_t den) {
  if (den == 0 || num == kLowest || den == kLowest) {
    return std::nullopt;
  }
  if (den < 0) {
    num = -num;
    den = -den;
  }
  // A zero numerator shares the whole denominator, so 0/5 becomes 0/1 and equal values have equal
  // fields.
  const std::int64_t common = GreatestCommonDivisor(num, den);
  if (common > 1) {
    num /= common;
    den /= common;
  }
  return Rational{num, den};
}

std::optional<Rational> Add(Rational a, Rational b) {
  // Works over the least common denominator: 1/6 + 1/3 gives 1*1 + 1*2 = 3 over 6*1 = 6. The sum
  // can still share a factor with it, so MakeRational turns 3/6 into 1/2.
  const std::int64_t common = GreatestCommonDivisor(a.den, b.den);
  std::int64_t left = 0;
  std::int64_t right = 0;
  std::int64_t num = 0;
  std::int64_t den = 0;
  if (!MultiplyChecked(a.num, b.den / common, left) ||
      !MultiplyChecked(b.num, a.den / common, right) || !AddChecked(left, right, num) ||
      !MultiplyChecked(a.den, b.den / common, den)) {
    return std::nullopt;
  }
  return MakeRational(num, den);
}

std::optional<Rational> Multiply(Rational a, Rational b) {
  // Cross-cancelled first, so that a product that fits never overflows on the way.
  const std::int64_t first = GreatestCommonDivisor(a.num, b.den);
  // For 4/9 * 3/8, first is 4 and second is 3, which leaves 1/3 * 1/2 = 1/6.
  const std::int64_t second = GreatestCommonDivisor(b.num, a.den);
  const std::int64_t aNum = first > 1 ? a.num / first : a.num;
  const std::int64_t bDen = first > 1 ? b.den / first : b.den;
  const std::int64_t bNum = second > 1 ? b.num / second : b.num;
  const std::int64_t aDen = second > 1 ? a.den / second : a.den;
  std::int64_t num = 0;
  std::int64_t den = 0;
  if (!MultiplyChecked(aNum, bNum, num) || !MultiplyChecked(aDen, bDen, den)) {
    return std::nullopt;
  }
  return MakeRational(num, den);
}

std::optional<Rational> Divide(Rational a, Rational b) {
  if (b.num == 0) {
    return std::nullopt;
  }
  return Multiply(a, Rational{b.num < 0 ? -b.den : b.den, b.num < 0 ? -b.num : b.num});
}

std::optional<Rational> Negate(Rational a) { return MakeRational(-a.num, a.den); }

std::optional<Rational> RaiseTo(Rational a, std::int64_t exponent) {
  if (exponent < 0) {
    if (a.num == 0) {
      return std::nullopt;
    }
    a = Rational{a.num < 0 ? -a.den : a.den, a.num < 0 ? -a.num : a.num};
    exponent = -exponent;
  }
  // A numerator of size 2 or more cannot fit past the 64th power. 1/2 passes this test, and
  // Multiply then catches its denominator's overflow.
  if (exponent > 64 && a.num != 0 && a.num != 1 && a.num != -1) {
    return std::nullopt;
  }
  Rational result = kOne;
  Rational base = a;
  // Goes through the exponent's binary digits, squaring the base each time: 3^5 takes 3, passes
  // over 9 and takes 81, for 243. Exponent 0 gives 1, even for base 0.
  while (exponent > 0) {
    if ((exponent & 1) != 0) {
      const std::optional<Rational> next = Multiply(result, base);
      if (!next) {
        return std::nullopt;
      }
      result = *next;
    }
    exponent >>= 1;
    // A square past the last digit is not needed, and its overflow would lose a result that fits.
    if (exponent > 0) {
      const std::optional<Rational> squared = Multiply(base, base);
      if (!squared) {
        return std::nullopt;
      }
      base = *squared;
    }
  }
  return result;
}

// In lowest terms, a fraction has an exact root just when both its parts do: 4/9 gives 2/3.
// Negative numbers get no answer, even at odd degrees.
std::optional<Rational> ExactRoot(Rational a, std::int64_t degree) {
  if (a.num < 0 || degree < 1) {
    return std::nullopt;
  }
  const std::optional<std::int64_t> num = WholeRoot(a.num, degree);
  const std::optional<std::int64_t> den = WholeRoot(a.den, degree);
  if (!num || !den) {
    return std::nullopt;
  }
  return Rational{*num, *den};
}

bool Less(Rational a, Rational b) {
  // a.num/a.den < b.num/b.den, compared without overflow through long double only when
  // the exact products do not fit.
  std::int64_t left = 0;
  std::int64_t right = 0;
  if (MultiplyChecked(a.num, b.den, left) && MultiplyChecked(b.num, a.den, right)) {
    return left < right;
  }
  return static_cast<long double>(a.num) / a.den < static_cast<long double>(b.num) / b.den;
}

Rational Absolute(Rational a) { return Rational{a.num < 0 ? -a.num : a.num, a.den}; }

// "12.5" is gathered as 125 over 10 and reduced to 25/2. Signs are refused, and a text without
// digits reads as 0.
std::optional<Rational> ReadDecimalExactly(std::string_view digits) {
  std::int64_t num = 0;
  std::int64_t den = 1;
  bool point = false;
  for (const char c : digits) {
    if (c == '.') {
      if (point) {
        return std::nullopt;
      }
      point = true;
      continue;
    }
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    if (!MultiplyChecked(num, 10, num) || !AddChecked(num, c - '0', num)) {
      return std::nullopt;
    }
    if (point && !MultiplyChecked(den, 10, den)) {
      return std::nullopt;
    }
  }
  return MakeRational(num, den);
}

std::string DecimalText(Rational a) {
  std::int64_t den = a.den;
  int places = 0;
  while (den % 10 == 0) {
    den /= 10;
    ++places;
  }
  // Only 2s and 5s in the denominator give a finite decimal; make it a power of ten.
  std::int64_t num = a.num;
  // For 3/40, den is 4 after one place; two rounds with factor 5 take num to 15 and 75 and places
  // to 3.
  while (den != 1) {
    int factor = 0;
    if (den % 2 == 0) {
      factor = 5;
      den /= 2;
    } else if (den % 5 == 0) {
      factor = 2;
      den /= 5;
    } else {
      return {};
    }
    if (!MultiplyChecked(num, factor, num)) {
      return {};
    }
    ++places;
  }
  if (places > 15) {
    return {};
  }
  const bool negative = num < 0;
  std::string digits = std::to_string(negative ? -num : num);
  if (places == 0) {
    return (negative ? "-" : "") + digits;
  }
  // One digit must stand before the point: "75" with 3 places becomes "0075", then "0.075".
  if (digits.size() <= static_cast<std::size_t>(places)) {
    digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
  }
  digits.insert(digits.size() - static_cast<std::size_t>(places), ".");
  return (negative ? "-" : "") + digits;
}

std::string FractionText(Rational a) {
  if (a.den == 1) {
    return std::to_string(a.num);
  }
  return std::to_string(a.num) + "/" + std::to_string(a.den);
}

}  // namespace dervala::tidy
