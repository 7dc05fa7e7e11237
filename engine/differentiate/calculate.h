#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/context.h"
#include "language/language.h"
#include "recorded_steps.h"

namespace dervala {

class Workspace;

// What a call of Calculate or Differentiate forms: the result, or on failure the failure's
// message with its code, and the step listing when one was asked for.
struct FormedText {
  std::string text;
  std::string listing;
  int failure = 0;  // 0 or the code
};

// What a calculation is asked for besides its text; the defaults are the common case.
//   Calculate(text)                                     the calculated form, cleaned up
//   Calculate(text, {.simplify = false, .listings = true})  as walked, with its listing
//   Calculate(text, {.explanation = &steps, .workspace = &workspace})
struct CalculationRequest {
  bool simplify = true;   // clean up the result (SimplifyResult)
  bool listings = false;  // write the step listing, at its cost
  // Where the steps are recorded as the walks make them, up to the step that failed, if
  // one did; none when null.
  ExplainedCalculation* explanation = nullptr;
  Workspace* workspace = nullptr;  // the room that calls one after another reuse
};

// The calculated form of `text`: numeric parts folded, the rest kept as text.
FormedText Calculate(std::string_view text, const CalculationRequest& request = {});

// Whether the calculation of a well-formed text may fold numbers and so fail on the way: a
// bracket or call around a text without x, or an operator between two numbers. False means a
// text of half the length limit or less calculates to one within the limit; mostly false for
// derivatives, so their own calculation runs only where it can say more.
bool MayFoldNumbers(std::string_view text);

// One binary operator on two values, as the numeric walk and the folding of numbers apply
// it: 0 and the value, or kDivideByZero / kInvalidArgument.
int ApplyOperator(Operator operation, double a, double b, double& value);

// Truncation toward zero to a 32-bit integer, where the value has one (not for values
// outside the range, infinities or not-a-number).
std::optional<std::int32_t> TruncateToInt32(double value);

// The value of a number text: an optional sign, then "e", "pi" or a decimal number
// (longest valid prefix, optional exponent); 0 when there is none. Locale-independent.
double ReadNumber(std::string_view text);

// The numeric value of a whole expression text; `value` is written only on success. With
// `parameters`, their values stand for their names (SubstituteParameters); the length
// limit holds for the text as given.
int EvaluateAt(std::string_view text, double& value, const Parameters* parameters = nullptr);

// EvaluateAt with x substituted as the plot does (SubstituteX), at any length of that text: an
// expression within the limit has a value at every x its functions allow. A PointEvaluator
// gives the same for many x, but refuses texts whose every point would exceed the limit.
int EvaluateAtX(std::string_view expression, double x, int decimals, double& value,
                const Parameters* parameters = nullptr);

// One step of EvaluateAt's walk, written down instead of done, so that a program can repeat
// the walk at many x (the prepared evaluator's).
struct RecordedStep {
  enum class Kind { kConstant, kVariable, kNegatedVariable, kFail, kOperator, kFunction };
  Kind kind = Kind::kConstant;
  double constant = 0;            // kConstant
  int code = 0;                   // kFail
  Operator op = Operator::kNone;  // kOperator
  int function = 0;               // kFunction
  int sign = 1;                   // kFunction
};

// Where a number that x was written as stands in a text.
struct TextSpan {
  std::size_t begin;
  std::size_t end;
};

// The steps of EvaluateAt on `text`, a normalised expression with x written as a number at
// each of `spans` (in text order), in "(" and ")" when `negative`. A failure that every x
// meets ends them. False when they could depend on more than the sign of x.
bool RecordEvaluation(std::string_view text, const std::vector<TextSpan>& spans, bool negative,
                      std::vector<RecordedStep>& steps);

}  // namespace dervala
