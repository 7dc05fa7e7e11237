#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "call_context.h"
#include "explanation.h"
#include "expression_stack.h"

namespace dervala {

// Calculation codes: 0 is success, failures are negative.
inline constexpr int kInvalidArgument = -1;
inline constexpr int kDivideByZero = -2;
inline constexpr int kNotNumeric = -3;
inline constexpr int kTooLong = -4;
inline constexpr int kTooDeep = -5;
// A value too large for a double, or one that is not a number, where a calculation would
// write it as text.
inline constexpr int kOverflow = -6;

// The message shown for a calculation code.
std::string ErrorText(int code);

// The calculated form of `text`: numeric parts folded, the rest kept as text. Appends the
// step listing to `listing`. On failure the result is the failure's message and, when
// `failure` is given, the code is stored there (0 on success).
std::string Calculate(std::string_view text, std::string& listing, bool simplify,
                      int* failure = nullptr);
// The same; with `listing` null no listing is written, which saves its cost. With
// `explanation`, the steps of the calculation are recorded there as the walks make them,
// up to the step that failed, if one did. With `workspace`, the call reuses its room.
std::string Calculate(std::string_view text, std::string* listing, bool simplify,
                      int* failure = nullptr, ExplainedCalculation* explanation = nullptr,
                      Workspace* workspace = nullptr);

// One binary operator on two values, as the numeric walk and the folding of numbers apply
// it: 0 and the value, or kDivideByZero / kInvalidArgument.
int ApplyOperator(Operator operation, double a, double b, double& value);

// Truncation toward zero to a 32-bit integer, where the value has one (not for values
// outside the range, infinities or not-a-number).
std::optional<std::int32_t> TruncateToInt32(double value);

// The value of a number text: an optional sign, then "e", "pi" or a decimal number
// (longest valid prefix, optional exponent); 0 when there is none. Locale-independent.
double ReadNumber(std::string_view text);

// The numeric value of a whole expression text; `value` is written only on success.
int EvaluateAt(std::string_view text, double& value);

// EvaluateAt of the expression with x substituted as the plot does (see SubstituteX). A
// caller that asks for many x prepares a PointEvaluator instead, which gives the same.
int EvaluateAtX(std::string_view expression, double x, int decimals, double& value);

// Inside the engine: the walks of one call, with its context.
namespace calculation {
// EvaluateAt of a text of the call.
int Evaluate(CallContext& call, std::string_view text, double& value);
}  // namespace calculation

}  // namespace dervala
