#pragma once

// What every result that succeeds must be, for the tests and the fuzzer alike: itself a
// well-formed expression that reads back to the value it shows. The calculated form and
// the derivative of a text, formed as the Differentiate button forms them,
//   - pass the syntax check,
//   - hold no name "inf" or "nan" that the text did not give them, which is what a value
//     that is not finite would be written as,
//   - calculate again to themselves or to a text of the same value (or, for a text that
//     has no value anywhere, to the failure that says so),
// and the derivative agrees with a central difference of the calculated form wherever
// both are defined and the form is smooth.

#include <algorithm>
#include <cmath>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "calculate.h"
#include "differentiate.h"
#include "expression_stack.h"
#include "expression_text.h"
#include "syntax_check.h"

namespace dervala {

inline bool ValueAt(std::string_view text, double x, double& value) {
  return EvaluateAtX(text, x, 32, value) == 0 && std::isfinite(value);
}

// Whether some bracketed part of the text or of its derivative is constant around x. The
// chain rule multiplies the outer function's derivative by the inner one, 0 there; where
// the outer function is not differentiable at that constant (asin, acos, asec, acosec at
// 1, sqrt and abs at 0), and in the power rule, which takes ln of a constant base even when
// the base and the exponent are both constant, 0 times an undefined value leaves the
// derivative without a value although the text is smooth.
inline bool HasConstantPartIn(std::string_view text, double x, double h) {
  for (std::size_t open = text.find('('); open != std::string_view::npos;
       open = text.find('(', open + 1)) {
    int depth = 0;
    std::size_t close = open;
    for (; close < text.size(); ++close) {
      depth += text[close] == '(' ? 1 : text[close] == ')' ? -1 : 0;
      if (depth == 0) {
        break;
      }
    }
    const std::string_view inside = text.substr(open + 1, close - open - 1);
    double left = 0;
    double middle = 0;
    double right = 0;
    if (ValueAt(inside, x - h, left) && ValueAt(inside, x, middle) &&
        ValueAt(inside, x + h, right) && left == middle && middle == right) {
      return true;
    }
  }
  // The logarithm of a constant base that is not positive: "0^x", "(-2)^x".
  for (std::size_t at = text.find("ln("); at != std::string_view::npos;
       at = text.find("ln(", at + 1)) {
    const std::size_t close = text.find(')', at);
    const std::string_view base = text.substr(at + 3, close - at - 3);
    if (IsNumericText(base) && ReadNumber(base) <= 0) {
      return true;
    }
  }
  return false;
}

// Folded numbers beyond the double's resolution of x (cosec(pi) is 1/sin(pi), some 8e15)
// leave nothing for a central difference to measure.
inline bool HasHugeNumber(std::string_view text) {
  int digits = 0;
  for (char c : text) {
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    if (digits > 9) {
      return true;
    }
  }
  return false;
}

// The names of a text as the engine reads it: runs of letters, digits and points with a
// letter in them, other than x, e, pi and the function names before their "(".
inline std::set<std::string> NamesIn(std::string_view typed) {
  std::string text(typed);
  NormalizeExpression(text);
  std::set<std::string> names;
  const auto isWord = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
  };
  for (std::size_t k = 0; k < text.size();) {
    if (!isWord(text[k])) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < text.size() && isWord(text[end])) {
      ++end;
    }
    const std::string word = text.substr(k, end - k);
    bool call = false;
    if (end < text.size() && text[end] == '(') {
      for (const FunctionEntry& entry : kFunctionTable) {
        call = call || entry.prefix == word + "(";
      }
    }
    const bool letters = std::any_of(word.begin(), word.end(), [](char c) { return c >= 'a'; });
    if (letters && !call && word != "x" && word != "e" && word != "pi") {
      names.insert(word);
    }
    k = end;
  }
  return names;
}

namespace result_invariant {

inline bool Close(double a, double b, double tolerance) {
  return std::fabs(a - b) <= tolerance * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// What is wrong with `result` of `what`, or nothing: the syntax check, the names, the
// calculation again.
inline std::string CheckResult(std::string_view what, const std::string& result,
                               const std::set<std::string>& allowedNames,
                               std::span<const double> points) {
  if (const SyntaxFault fault = CheckSyntax(result); fault.code != 0) {
    return std::string(what) + " " + result + ": " + SyntaxErrorText(result, fault);
  }
  const std::set<std::string> names = NamesIn(result);
  for (const std::string& name : names) {
    if ((name == "inf" || name == "nan") && allowedNames.count(name) == 0) {
      return std::string(what) + " " + result + " holds the name " + name;
    }
  }
  int failure = 0;
  const std::string again = Calculate(result, nullptr, true, &failure);
  if (failure < 0) {
    // A text with a numeric part that has no value, as the power rule writes for a
    // negative constant base ("ln(-2)"), has no value anywhere: its calculation says so.
    for (const double x : points) {
      double value = 0;
      if (ValueAt(result, x, value)) {
        return std::string(what) + " " + result + " calculates to " + again;
      }
    }
    return {};
  }
  // A name has no value; the x that the plot substitutes into "2x" or "xpi" gives it one
  // that means nothing.
  if (again == result || !names.empty()) {
    return {};
  }
  for (const double x : points) {
    double value = 0;
    double valueAgain = 0;
    const bool defined = ValueAt(result, x, value);
    const bool definedAgain = ValueAt(again, x, valueAgain);
    // Numbers folded again are written with six decimals again.
    if (defined != definedAgain || (defined && !Close(value, valueAgain, 1e-5))) {
      return std::string(what) + " " + result + " calculates to " + again +
             ", another value at x = " + std::to_string(x);
    }
  }
  return {};
}

// Whether the slope of `text` at x is measurable: defined over three widths that agree.
inline bool MeasuredSlope(const std::string& text, double x, double& slope, double& scale) {
  constexpr double kWidth = 1e-5;
  double slopes[3];
  double f = 0;
  if (!ValueAt(text, x, f)) {
    return false;
  }
  for (int k = 0; k < 3; ++k) {
    const double width = kWidth * (k == 0 ? 1 : k == 1 ? 2 : 0.25);
    double before = 0;
    double after = 0;
    if (!ValueAt(text, x - width, before) || !ValueAt(text, x + width, after)) {
      return false;
    }
    slopes[k] = (after - before) / (2 * width);
  }
  slope = slopes[0];
  scale = std::max({1.0, std::fabs(slope), std::fabs(f)});
  // Where they disagree the text is not smooth here, or its evaluation too noisy.
  return std::fabs(slope - slopes[1]) <= 1e-5 * scale &&
         std::fabs(slope - slopes[2]) <= 1e-5 * scale;
}

}  // namespace result_invariant

// An empty text when the results of `input` keep the invariant above at `points`, or what
// breaks it. Texts that fail the syntax check, or whose calculation fails, have no results
// to check.
inline std::string BrokenResultInvariant(std::string_view input, std::span<const double> points) {
  using namespace result_invariant;
  if (CheckSyntax(input).code != 0) {
    return {};
  }
  const CalculatedDerivative formed = CalculateAndDifferentiate(input, true);
  if (formed.calculationFailure < 0) {
    return {};
  }
  const std::set<std::string> inputNames = NamesIn(input);
  if (std::string fault =
          CheckResult("the calculated form", formed.calculation, inputNames, points);
      !fault.empty()) {
    return fault;
  }
  if (formed.failure < 0) {
    return {};
  }
  if (std::string fault = CheckResult("the derivative", formed.derivative, inputNames, points);
      !fault.empty()) {
    return fault;
  }
  if (HasHugeNumber(formed.calculation) || !NamesIn(formed.calculation).empty()) {
    return {};
  }
  for (const double x : points) {
    double slope = 0;
    double scale = 0;
    if (!MeasuredSlope(formed.calculation, x, slope, scale)) {
      continue;
    }
    double value = 0;
    if (!ValueAt(formed.derivative, x, value)) {
      if (HasConstantPartIn(formed.calculation, x, 1e-5) ||
          HasConstantPartIn(formed.derivative, x, 1e-5)) {
        continue;
      }
      return "the derivative " + formed.derivative + " has no value at x = " + std::to_string(x);
    }
    if (std::fabs(value - slope) > 1e-4 * scale) {
      return "the derivative " + formed.derivative + " is " + std::to_string(value) +
             " at x = " + std::to_string(x) + ", the slope of " + formed.calculation + " " +
             std::to_string(slope);
    }
  }
  return {};
}

}  // namespace dervala
