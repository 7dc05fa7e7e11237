#pragma once

// What every result that succeeds must be, for the tests and the fuzzer alike: itself a
// well-formed expression that reads back to the value it shows. The calculated form and
// the derivative of a text, formed as the Differentiate button forms them,
//   - are accepted as input by every command: no longer than the length limit, and
//     refused by none of calc, diff, eval and eval --at for their length or depth,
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

#include "central_difference.h"
#include "differentiate/differentiate.h"
#include "language/language.h"

namespace dervala {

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

inline bool IsLimit(int code) { return code == kTooLong || code == kTooDeep; }

// What refuses `result` of `what` as input for its length or its depth, or nothing. A
// derivative may outgrow the limit; its text may not be refused for its own nesting.
inline std::string RefusedAsInput(std::string_view what, const std::string& result,
                                  std::span<const double> points) {
  const std::string named = std::string(what) + " of " + std::to_string(result.size()) +
                            " characters " + result.substr(0, 60);
  if (result.size() > kMaxExpressionLength) {
    return named + " is longer than the length limit";
  }
  const FormedText again = Calculate(result);
  if (IsLimit(again.failure)) {
    return named + " is refused by calc: " + again.text;
  }
  double value = 0;
  if (const int code = EvaluateAt(result, value); IsLimit(code)) {
    return named + " is refused by eval: " + ErrorText(code);
  }
  for (const double x : points) {
    if (const int code = EvaluateAtX(result, x, 32, value); IsLimit(code)) {
      return named + " is refused by eval --at " + std::to_string(x) + ": " + ErrorText(code);
    }
  }
  if (const CalculatedDerivative formed = CalculateAndDifferentiate(result);
      formed.failure == kTooDeep) {
    return named + " is refused by diff: " + formed.derivative;
  }
  return {};
}

// What is wrong with `result` of `what`, or nothing: the syntax check, the names, the
// calculation again.
inline std::string CheckResult(std::string_view what, const std::string& result,
                               const std::set<std::string>& allowedNames,
                               std::span<const double> points) {
  if (std::string refused = RefusedAsInput(what, result, points); !refused.empty()) {
    return refused;
  }
  if (const SyntaxFault fault = CheckSyntax(result); fault.code != 0) {
    return std::string(what) + " " + result + ": " + SyntaxErrorText(result, fault);
  }
  const std::set<std::string> names = NamesIn(result);
  for (const std::string& name : names) {
    if ((name == "inf" || name == "nan") && allowedNames.count(name) == 0) {
      return std::string(what) + " " + result + " holds the name " + name;
    }
  }
  const FormedText calculated = Calculate(result);
  const std::string& again = calculated.text;
  if (calculated.failure < 0) {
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

}  // namespace result_invariant

// An empty text when the results of `input` keep the invariant above at `points`, or what
// breaks it. Texts that fail the syntax check, or whose calculation fails, have no results
// to check.
inline std::string BrokenResultInvariant(std::string_view input, std::span<const double> points) {
  using namespace result_invariant;
  if (CheckSyntax(input).code != 0) {
    return {};
  }
  const CalculatedDerivative formed = CalculateAndDifferentiate(input);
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
    if (!SmoothSlope(formed.calculation, x, 1e-5, slope, scale)) {
      continue;
    }
    double value = 0;
    if (!ValueAt(formed.derivative, x, value)) {
      // A derivative whose evaluation overflows (a part of 1.3^1331^4 in "0*(...)^-1*...")
      // has no value there, as a failure would leave it; one that fails while the text is
      // smooth, outside the chain rule's zero factors, is wrong.
      double raw = 0;
      if (EvaluateAtX(formed.derivative, x, 32, raw) == 0 ||
          HasConstantPartIn(formed.calculation, x, 1e-5) ||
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
