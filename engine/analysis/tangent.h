#pragma once

#include <string>
#include <string_view>

#include "language/language.h"

namespace dervala {

// The tangent to f at x = a from the exact derivative: y = f(a) + f′(a)(x - a), the same
// line as y = slope * x + intercept.
struct Tangent {
  double point = 0;      // a
  double value = 0;      // f(a)
  double slope = 0;      // f′(a)
  double intercept = 0;  // f(a) - f′(a) * a
  // The text of f′ has no value at a, and the slope is where f′ goes from both sides
  // (x*abs(x) at 0), or from the one side where f has values at an end of its domain.
  bool oneSided = false;
};

// The code of a value that exists but is not a finite number (e^1000): the engine's
// walks give it no code of their own.
inline constexpr int kNotFinite = -6;
// Where f has no tangent: it jumps, it has a pole, or its slopes from the left and from
// the right differ (abs(x) at 0).
inline constexpr int kTangentJump = -21;
inline constexpr int kTangentPole = -22;
inline constexpr int kTangentCorner = -23;

// 0 and the tangent to `function` at `a` (`derivative` its derivative's text), or the failure's
// code; both are evaluated as the plot does, with `parameters`' values. A jump or pole of f at
// a, or slopes that differ from the two sides (abs(x) at 0), give kTangentJump. Where f′(a)
// has no value, the slope is f′'s common limit from both sides (x*abs(x) at 0), or the one
// side's at an end of f's domain; else f′(a)'s failure (sqrt(x) at 0).
int TangentAt(std::string_view function, std::string_view derivative, double a, Tangent& tangent,
              const Parameters* parameters = nullptr);

// The message for a code of TangentAt: ErrorText's, "No finite value", or why there is no
// tangent ("f jumps there", "f has a pole there", "f has a corner there").
std::string TangentErrorText(int code);

// The line the command line prints for a failure at `a`: TangentErrorText, and for a point
// without tangent with the point, "No tangent at x = 0: f jumps there".
std::string TangentFailureText(int code, double a);

// The line as "y = 2*x - 1", numbers in their shortest exact form: "y = x", "y = 3",
// "y = -0.5*x + 2".
std::string TangentEquation(const Tangent& tangent);
// The same with every number rounded to `digits` significant digits (SignificantNumber).
std::string TangentEquation(const Tangent& tangent, int digits);

// How the tangent was formed, for a student to check by hand, in lines ending in "\r\n": the
// derivative, f(a), f′(a) (or the slopes beside) and the equation; with a failure, why.
std::string ExplainTangent(std::string_view function, std::string_view derivative, double a,
                           const Parameters* parameters = nullptr);

}  // namespace dervala
