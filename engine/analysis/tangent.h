#pragma once

#include <string>
#include <string_view>

namespace dervala {

// The tangent to f at x = a from the exact derivative: y = f(a) + f′(a)(x - a), the same
// line as y = slope * x + intercept.
struct Tangent {
  double point = 0;      // a
  double value = 0;      // f(a)
  double slope = 0;      // f′(a)
  double intercept = 0;  // f(a) - f′(a) * a
};

// The code of a value that exists but is not a finite number (e^1000): the engine's
// walks give it no code of their own.
inline constexpr int kNotFinite = -6;

// 0 and the tangent to `function` at `a`, with `derivative` the text of its derivative;
// or the code of the failure when f(a), f′(a) or the intercept has no finite value. Both
// texts are evaluated as the plot evaluates them (x written with 32 decimals).
int TangentAt(std::string_view function, std::string_view derivative, double a, Tangent& tangent);

// The message for a code of TangentAt: ErrorText's, or "No finite value".
std::string TangentErrorText(int code);

// The line as "y = 2*x - 1", numbers in their shortest exact form: "y = x", "y = 3",
// "y = -0.5*x + 2".
std::string TangentEquation(const Tangent& tangent);
// The same with every number rounded to `digits` significant digits (SignificantNumber).
std::string TangentEquation(const Tangent& tangent, int digits);

// How the tangent was formed, for a student to check by hand, in lines ending in "\r\n":
// the derivative text used, f(a), f′(a) and the equation filled in. With a failure, the
// value that failed and its message.
std::string ExplainTangent(std::string_view function, std::string_view derivative, double a);

}  // namespace dervala
