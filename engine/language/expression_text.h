#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dervala {

// Removes every blank, lower-cases the letters and folds the signs, in that order.
void NormalizeExpression(std::string& text);

// "--" disappears at the start or after one of "(+-/*^" and becomes "+" elsewhere;
// then every "+-" becomes "-". No other pair is folded.
void FoldSigns(std::string& text);
// Whether the text holds a "--" or a "+-", which FoldSigns folds.
bool HoldsSignPair(std::string_view text);

// True for an optionally signed run of digits and points (the empty run included), or "e" or
// "pi" after the optional sign. Inline: asked of nearly every node, and most texts fail at once.
inline bool IsNumericText(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    text.remove_prefix(1);
  }
  if (text == "e" || text == "pi") {
    return true;
  }
  for (const char c : text) {
    if ((c < '0' || c > '9') && c != '.') {
      return false;
    }
  }
  return true;
}

// The one reader of decimal numbers (expressions, arguments, dialog fields): strtod's decimal
// form in any locale, without hexadecimal, infinity or nan. Returns the characters read, or 0
// (value 0) when no number starts there; out of range gives an infinity or zero.
std::size_t ReadDecimal(std::string_view text, double& value);

// Six decimals, then trailing zeros and a trailing point cut: 2.5 -> "2.5", 3 -> "3".
std::string FormatNumber(double value);

// printf's "%.<decimals>f", written with a decimal point whatever the process locale.
// Infinite values give "inf"/"-inf", not-a-number "nan"/"-nan".
std::string FormatFixed(double value, int decimals);

// The expression with every "x" replaced by the number with `decimals` decimals, bracketed
// when negative since a sign binds tighter than "^": "1+(-3.000000)^2", not "1+-3.000000^2".
std::string SubstituteX(std::string_view expression, double x, int decimals);

}  // namespace dervala
