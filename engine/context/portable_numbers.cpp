#include "portable_numbers.h"

// Built only where the library lacks the conversions, or for the tests that compare the
// two (DERVALA_NUMBER_FILL_INS).
#if !DERVALA_LIBRARY_NUMBER_TEXT || defined(DERVALA_NUMBER_FILL_INS)

#include <fast_float/fast_float.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace dervala::number_fill_ins {

namespace {

// A positive decimal: `digits` times ten to the `scale`.
struct Decimal {
  std::uint64_t digits = 0;
  int scale = 0;
};

constexpr std::uint64_t PowerOfTen(int exponent) {
  std::uint64_t power = 1;
  for (int k = 0; k < exponent; ++k) {
    power *= 10;
  }
  return power;
}

double Read(const Decimal& decimal) {
  std::array<char, 48> text{};
  const int length = std::snprintf(text.data(), text.size(), "%llue%d",
                                   static_cast<unsigned long long>(decimal.digits), decimal.scale);
  double read = 0;
  FromChars(text.data(), text.data() + length, read, std::chars_format::general);
  return read;
}

// The decimal of `precision` digits nearest `value` that reads back as it, if any: printf's
// nearest, unless it falls outside the interval that reads back (not symmetric at a power of
// two), where its neighbour on the other side may lie inside.
bool NearestThatReadsBack(double value, int precision, Decimal& found) {
  std::array<char, 48> text{};
  std::snprintf(text.data(), text.size(), "%.*e", precision - 1, value);
  // d.ddddde±x: the digits without the point, then the exponent.
  Decimal nearest;
  const char* c = text.data();
  for (; *c != 'e'; ++c) {
    if (*c != '.') {
      nearest.digits = nearest.digits * 10 + static_cast<std::uint64_t>(*c - '0');
    }
  }
  nearest.scale = std::atoi(c + 1) - (precision - 1);
  const double read = Read(nearest);
  if (read == value) {
    found = nearest;
    return true;
  }
  Decimal neighbour = nearest;
  if (read > value) {
    if (nearest.digits == PowerOfTen(precision - 1)) {
      neighbour.digits = PowerOfTen(precision) - 1;
      --neighbour.scale;
    } else {
      --neighbour.digits;
    }
  } else {
    ++neighbour.digits;
  }
  if (Read(neighbour) == value) {
    found = neighbour;
    return true;
  }
  return false;
}

// The shortest decimal that reads back as the positive finite `value`, and of those the
// nearest, without trailing zeros. Some decimal of 17 digits always does; one that reads
// back with p digits is also one of p + 1, so the precisions can be searched by halves.
Decimal Shortest(double value) {
  Decimal best;
  NearestThatReadsBack(value, 17, best);
  int low = 1;
  int high = 17;
  while (low < high) {
    const int middle = (low + high) / 2;
    Decimal found;
    if (NearestThatReadsBack(value, middle, found)) {
      best = found;
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  while (best.digits != 0 && best.digits % 10 == 0) {
    best.digits /= 10;
    ++best.scale;
  }
  return best;
}

std::to_chars_result Put(char* first, char* last, const std::string& text) {
  if (static_cast<std::size_t>(last - first) < text.size()) {
    return {last, std::errc::value_too_large};
  }
  return {std::copy(text.begin(), text.end(), first), std::errc{}};
}

std::string Scientific(const std::string& digits, int exponent) {
  std::string text(1, digits[0]);
  if (digits.size() > 1) {
    text += '.';
    text.append(digits, 1);
  }
  text += exponent < 0 ? "e-" : "e+";
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) {
    text += '0';
  }
  text += std::to_string(magnitude);
  return text;
}

// In fixed form a whole number is written with all its digits, as exact as they come:
// beyond 2^53 these are more than the shortest decimal has.
std::string Fixed(double value, const std::string& digits, int exponent) {
  const auto count = static_cast<int>(digits.size());
  if (exponent >= count - 1) {
    if (value >= 9007199254740992.0) {
      std::string exact(400, '\0');
      exact.resize(
          static_cast<std::size_t>(std::snprintf(exact.data(), exact.size(), "%.0f", value)));
      return exact;
    }
    return digits + std::string(static_cast<std::size_t>(exponent - (count - 1)), '0');
  }
  if (exponent < 0) {
    return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  const auto point = static_cast<std::size_t>(exponent + 1);
  return digits.substr(0, point) + "." + digits.substr(point);
}

}  // namespace

std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format) {
  std::string text = std::signbit(value) ? "-" : "";
  const double magnitude = std::fabs(value);
  if (std::isnan(value)) {
    return Put(first, last, text + "nan");
  }
  if (std::isinf(value)) {
    return Put(first, last, text + "inf");
  }
  if (magnitude == 0) {
    return Put(first, last, text + (format == std::chars_format::scientific ? "0e+00" : "0"));
  }
  const Decimal shortest = Shortest(magnitude);
  const std::string digits = std::to_string(shortest.digits);
  const int exponent = shortest.scale + static_cast<int>(digits.size()) - 1;
  if (format == std::chars_format::scientific) {
    return Put(first, last, text + Scientific(digits, exponent));
  }
  std::string fixed = Fixed(magnitude, digits, exponent);
  if (format == std::chars_format::general) {
    // The shorter of the two, fixed where they are as long.
    std::string scientific = Scientific(digits, exponent);
    if (scientific.size() < fixed.size()) {
      fixed = std::move(scientific);
    }
  }
  return Put(first, last, text + fixed);
}

std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                             int precision) {
  const char* pattern = format == std::chars_format::fixed        ? "%.*f"
                        : format == std::chars_format::scientific ? "%.*e"
                                                                  : "%.*g";
  const int length = std::snprintf(nullptr, 0, pattern, precision, value);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), pattern, precision, value);
  text.pop_back();
  return Put(first, last, text);
}

std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                 std::chars_format format) {
  const auto kind = format == std::chars_format::fixed        ? fast_float::chars_format::fixed
                    : format == std::chars_format::scientific ? fast_float::chars_format::scientific
                                                              : fast_float::chars_format::general;
  double read = 0;
  const auto [end, error] = fast_float::from_chars(first, last, read, kind);
  if (error != std::errc{}) {
    return {end, error};
  }
  // A number beyond the range of doubles reads as infinity, one too small for the least
  // of them as zero: the library calls both out of range, and so do these.
  const char* digit = first;
  if (digit != end && *digit == '-') {
    ++digit;
  }
  const bool number = digit != end && (*digit == '.' || (*digit >= '0' && *digit <= '9'));
  bool nonzero = false;
  for (; digit != end && *digit != 'e' && *digit != 'E'; ++digit) {
    nonzero = nonzero || (*digit >= '1' && *digit <= '9');
  }
  if (number && (std::isinf(read) || (read == 0 && nonzero))) {
    return {end, std::errc::result_out_of_range};
  }
  value = read;
  return {end, std::errc{}};
}

}  // namespace dervala::number_fill_ins

#endif
