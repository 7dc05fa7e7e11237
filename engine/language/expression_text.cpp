#include "expression_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "context/context.h"

namespace dervala {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::size_t ReadDecimal(std::string_view text, double& value) {
  std::size_t k = 0;
  while (k < text.size() && (text[k] == ' ' || (text[k] >= '\t' && text[k] <= '\r'))) {
    ++k;
  }
  bool negative = false;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
    negative = text[k] == '-';
    ++k;
  }
  const std::size_t start = k;
  std::size_t integerDigits = 0;    // after leading zeros
  std::size_t zerosAfterPoint = 0;  // before the first nonzero digit, if no integer digit
  bool anyDigit = false;
  bool nonzero = false;
  while (k < text.size() && IsDigit(text[k])) {
    anyDigit = true;
    nonzero = nonzero || text[k] != '0';
    integerDigits += nonzero ? 1 : 0;
    ++k;
  }
  if (k < text.size() && text[k] == '.') {
    ++k;
    while (k < text.size() && IsDigit(text[k])) {
      anyDigit = true;
      if (!nonzero && text[k] == '0') {
        ++zerosAfterPoint;
      }
      nonzero = nonzero || text[k] != '0';
      ++k;
    }
  }
  if (!anyDigit) {
    value = 0;
    return 0;
  }
  double magnitude = 0;
  const char* first = text.data() + start;
  const auto [end, error] =
      FromChars(first, text.data() + text.size(), magnitude, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Too large or too small for a double: strtod gives infinity or zero there.
    long long exponent = 0;
    const char* mark = first;
    while (mark < end && *mark != 'e' && *mark != 'E') {
      ++mark;
    }
    for (const char* digit = mark + 1; digit < end; ++digit) {
      if (IsDigit(*digit) && exponent < 100000) {
        exponent = exponent * 10 + (*digit - '0');
      }
    }
    if (mark + 1 < end && mark[1] == '-') {
      exponent = -exponent;
    }
    const long long leading = integerDigits > 0 ? static_cast<long long>(integerDigits) - 1
                                                : -static_cast<long long>(zerosAfterPoint) - 1;
    magnitude = leading + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc{}) {
    value = 0;
    return 0;
  }
  value = negative ? -magnitude : magnitude;
  return static_cast<std::size_t>(end - text.data());
}

// Every pass below writes into the text it reads: what it writes never outruns what it has
// read, so no copy is needed.
void NormalizeExpression(std::string& text) {
  std::size_t kept = 0;
  for (char c : text) {
    if (c == ' ') {
      continue;
    }
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    text[kept++] = c;
  }
  text.resize(kept);
  FoldSigns(text);
}

bool HoldsSignPair(std::string_view text) {
  for (std::size_t k = text.find('-', 1); k != std::string_view::npos; k = text.find('-', k + 1)) {
    if (text[k - 1] == '-' || text[k - 1] == '+') {
      return true;
    }
  }
  return false;
}

// Both passes stream the text: every edit happens at the search position, so what lies
// behind it is final and what lies ahead is still unread.
void FoldSigns(std::string& text) {
  // Most texts have no pair to fold and are left after one look.
  if (!HoldsSignPair(text)) {
    return;
  }
  constexpr std::string_view kSignContext = "(+-/*^";
  // Pass 1: "--". After an edit the search restarts at the pair, whose new character may
  // begin the next one.
  const std::size_t n = text.size();
  std::size_t folded = 0;  // the length of what is final
  std::size_t i = 0;
  while (i < n) {
    if (text[i] == '-' && i + 1 < n && text[i + 1] == '-') {
      if (folded != 0 && kSignContext.find(text[folded - 1]) == std::string_view::npos) {
        // The pair becomes one "+", which is the character at the restart position; a
        // "+" cannot begin "--", so it is final.
        text[folded++] = '+';
      }
      i += 2;
      continue;
    }
    text[folded++] = text[i++];
  }
  // Pass 2: every "+-" loses its "+". The restart position is the "-" itself.
  std::size_t kept = 0;
  for (std::size_t k = 0; k < folded; ++k) {
    if (text[k] == '+' && k + 1 < folded && text[k + 1] == '-') {
      continue;
    }
    text[kept++] = text[k];
  }
  text.resize(kept);
}

std::string FormatFixed(double value, int decimals) {
  // The longest fixed text of a double: 309 integer digits, a sign, a point, decimals.
  std::array<char, 400> buffer{};
  if (decimals < 0) {
    decimals = 0;
  }
  if (decimals > 60) {
    decimals = 60;
  }
  if (std::isnan(value)) {
    return std::signbit(value) ? "-nan" : "nan";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-inf" : "inf";
  }
  auto [end, error] = ToChars(buffer.data(), buffer.data() + buffer.size(), value,
                              std::chars_format::fixed, decimals);
  if (error != std::errc{}) {
    return "nan";
  }
  return std::string(buffer.data(), end);
}

std::string FormatNumber(double value) {
  // A whole number would lose all six decimals, so it is written as one directly. A zero keeps
  // its sign ("-0").
  constexpr double kWholeBelow = 1e15;
  if (value > -kWholeBelow && value < kWholeBelow && value != 0 && value == std::trunc(value)) {
    std::array<char, 24> digits;
    const auto [end, error] =
        std::to_chars(digits.data(), digits.data() + digits.size(), static_cast<long long>(value));
    if (error == std::errc{}) {
      return std::string(digits.data(), end);
    }
  }
  std::string text = FormatFixed(value, 6);
  if (!text.empty() && text.find('.') != std::string::npos) {
    const std::size_t last = text.find_last_not_of('0');
    text.erase(last == std::string::npos ? 0 : last + 1);
  }
  const std::size_t last = text.find_last_not_of('.');
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

std::string SubstituteX(std::string_view expression, double x, int decimals) {
  std::string number = FormatFixed(x, decimals);
  if (!number.empty() && number.front() == '-') {
    number = "(" + number + ")";
  }
  std::string text;
  text.reserve(expression.size() + number.size() * 2);
  for (char c : expression) {
    if (c == 'x') {
      text += number;
    } else {
      text.push_back(c);
    }
  }
  return text;
}

}  // namespace dervala
