#pragma once

// Slopes measured by central differences, for the tests that check a derivative text
// against the text it was formed from.

#include <algorithm>
#include <cmath>
#include <string>

#include "calculate.h"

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

}  // namespace dervala
