#pragma once

// Slopes measured by central differences, for the tests that check a derivative text
// against the text it was formed from.

#include <algorithm>
#include <cmath>
#include <string>

#include "differentiate/differentiate.h"
#include "language/language.h"

namespace dervala {

// The text's value at x as the plot evaluates it, when it has a finite one.
inline bool ValueAt(const std::string& text, double x, double& value) {
  return EvaluateAtX(text, x, 32, value) == 0 && std::isfinite(value);
}

// A slope worth comparing with: the central difference of `text` at x over the width h,
// when those over 2h and h/4 agree with it. Where they disagree the text is not smooth
// here, or its evaluation is too noisy (cancellation) for a difference to measure.
// `scale` is the size the comparison is relative to: 1, the slope or the value, whichever
// is largest.
inline bool SmoothSlope(const std::string& text, double x, double h, double& slope, double& scale) {
  double slopes[3];
  double value = 0;
  if (!ValueAt(text, x, value)) {
    return false;
  }
  for (int k = 0; k < 3; ++k) {
    const double width = h * (k == 0 ? 1 : k == 1 ? 2 : 0.25);
    double before = 0;
    double after = 0;
    if (!ValueAt(text, x - width, before) || !ValueAt(text, x + width, after)) {
      return false;
    }
    slopes[k] = (after - before) / (2 * width);
  }
  slope = slopes[0];
  scale = std::max({1.0, std::fabs(slope), std::fabs(value)});
  return std::fabs(slope - slopes[1]) <= 1e-5 * scale &&
         std::fabs(slope - slopes[2]) <= 1e-5 * scale;
}

// Whether some bracketed part of the text or of its derivative is constant around x. The
// chain rule multiplies the outer function's derivative by the inner one, 0 there; where
// the outer function is not differentiable at that constant (asin, acos, asec, acosec at
// 1, sqrt and abs at 0), and in the power rule, which takes ln of a constant base even when
// the base and the exponent are both constant, 0 times an undefined value leaves the
// derivative without a value although the text is smooth.
inline bool HasConstantPartIn(const std::string& text, double x, double h) {
  for (std::size_t open = text.find('('); open != std::string::npos;
       open = text.find('(', open + 1)) {
    int depth = 0;
    std::size_t close = open;
    for (; close < text.size(); ++close) {
      depth += text[close] == '(' ? 1 : text[close] == ')' ? -1 : 0;
      if (depth == 0) {
        break;
      }
    }
    const std::string inside = text.substr(open + 1, close - open - 1);
    double left = 0;
    double middle = 0;
    double right = 0;
    if (ValueAt(inside, x - h, left) && ValueAt(inside, x, middle) &&
        ValueAt(inside, x + h, right) && left == middle && middle == right) {
      return true;
    }
  }
  // The logarithm of a constant base that is not positive: "0^x", "(-2)^x".
  for (std::size_t at = text.find("ln("); at != std::string::npos; at = text.find("ln(", at + 1)) {
    const std::size_t close = text.find(')', at);
    const std::string base = text.substr(at + 3, close - at - 3);
    if (IsNumericText(base) && ReadNumber(base) <= 0) {
      return true;
    }
  }
  return false;
}

// Folded numbers beyond the double's resolution of x (cosec(pi) is 1/sin(pi), some 8e15)
// leave nothing for a central difference to measure.
inline bool HasHugeNumber(const std::string& text) {
  int digits = 0;
  for (char c : text) {
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    if (digits > 9) {
      return true;
    }
  }
  return false;
}

}  // namespace dervala
