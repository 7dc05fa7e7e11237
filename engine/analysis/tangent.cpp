#include "tangent.h"

#include <cmath>
#include <functional>

#include "differentiate/differentiate.h"
#include "language/language.h"

namespace dervala {

namespace {

// The plot's substitution: x written with 32 decimals.
constexpr int kDecimals = 32;

int ValueAt(std::string_view text, double x, double& value) {
  double result = 0;
  const int code = EvaluateAtX(text, x, kDecimals, result);
  if (code < 0) {
    return code;
  }
  if (!std::isfinite(result)) {
    return kNotFinite;
  }
  value = result;
  return 0;
}

// "x - 1", "x + 2", "x" for a of 1, -2, 0.
std::string Shifted(double a) {
  if (a == 0) {
    return "x";
  }
  return a > 0 ? "x - " + RoundTripNumber(a) : "x + " + RoundTripNumber(-a);
}

// Numbers as `number` writes them; a slope of 1 or -1 as written is no factor.
std::string Equation(const Tangent& tangent, const std::function<std::string(double)>& number) {
  std::string equation = "y = ";
  const std::string slope = number(tangent.slope);
  const double intercept = tangent.intercept;
  if (tangent.slope != 0) {
    equation += slope == "1" ? "x" : slope == "-1" ? "-x" : slope + "*x";
    if (intercept > 0) {
      equation += " + " + number(intercept);
    } else if (intercept < 0) {
      equation += " - " + number(-intercept);
    }
  } else {
    equation += number(intercept);
  }
  return equation;
}

}  // namespace

int TangentAt(std::string_view function, std::string_view derivative, double a, Tangent& tangent) {
  Tangent line;
  line.point = a;
  if (const int code = ValueAt(function, a, line.value); code < 0) {
    return code;
  }
  if (const int code = ValueAt(derivative, a, line.slope); code < 0) {
    return code;
  }
  line.intercept = line.value - line.slope * a;
  if (!std::isfinite(line.intercept)) {
    return kNotFinite;
  }
  // No "-0" in the equation.
  line.slope += 0.0;
  line.intercept += 0.0;
  tangent = line;
  return 0;
}

std::string TangentErrorText(int code) {
  return code == kNotFinite ? "No finite value" : ErrorText(code);
}

std::string TangentEquation(const Tangent& tangent) {
  return Equation(tangent, [](double value) { return RoundTripNumber(value); });
}

std::string TangentEquation(const Tangent& tangent, int digits) {
  return Equation(tangent, [digits](double value) { return SignificantNumber(value, digits); });
}

std::string ExplainTangent(std::string_view function, std::string_view derivative, double a) {
  const std::string at = RoundTripNumber(a);
  std::string text = "f(x) = " + std::string(function) +
                     ", its derivative f′(x) = " + std::string(derivative) + "\r\n";
  double value = 0;
  if (const int code = ValueAt(function, a, value); code < 0) {
    return text + "f(" + at + "): " + TangentErrorText(code) + "\r\n";
  }
  text += "f(" + at + ") = " + RoundTripNumber(value) + "\r\n";
  double slope = 0;
  if (const int code = ValueAt(derivative, a, slope); code < 0) {
    return text + "f′(" + at + "): " + TangentErrorText(code) + "\r\n";
  }
  text += "f′(" + at + ") = " + RoundTripNumber(slope) + "\r\n";
  text += "y = f(" + at + ") + f′(" + at + ")*(" + Shifted(a) + ") = " + RoundTripNumber(value) +
          (slope < 0 ? " - " + RoundTripNumber(-slope) : " + " + RoundTripNumber(slope)) + "*(" +
          Shifted(a) + ")\r\n";
  Tangent tangent;
  if (const int code = TangentAt(function, derivative, a, tangent); code < 0) {
    return text + "the intercept f(a) - f′(a)*a: " + TangentErrorText(code) + "\r\n";
  }
  // "y = 2*x - 1" as the last line of the working: "  = 2*x - 1".
  return text + "  = " + TangentEquation(tangent).substr(4) + "\r\n";
}

}  // namespace dervala
