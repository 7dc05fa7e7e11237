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

// True for an optionally signed run of digits and points (the empty run included),
// or exactly "e" or "pi" after the optional sign. Inline: the parser, the walks and the
// clean-up ask it of nearly every node and bracket, and most texts fail at once.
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

// The one reader of decimal numbers, for expressions, command-line arguments and dialog
// fields alike: strtod's decimal form in any locale, without its hexadecimal, infinity
// and not-a-number forms. Reads leading white space, a sign, digits with at most one
// point and an optional exponent from the start of `text`; returns the characters read,
// or 0 (and a value of 0) when no number starts there. Out of range gives an infinity or
// zero, as strtod does.
std::size_t ReadDecimal(std::string_view text, double& value);

// Six decimals, then trailing zeros and a trailing point cut: 2.5 -> "2.5", 3 -> "3".
std::string FormatNumber(double value);

// printf's "%.<decimals>f", written with a decimal point whatever the process locale.
// Infinite values give "inf"/"-inf", not-a-number "nan"/"-nan".
std::string FormatFixed(double value, int decimals);

// The expression with every "x" replaced by the number written with `decimals`
// decimals. A negative number goes in brackets, because a leading sign binds tighter
// than "^": "1+x^2" at -3 must read "1+(-3.000000)^2", not "1+-3.000000^2".
std::string SubstituteX(std::string_view expression, double x, int decimals);

}  // namespace dervala
