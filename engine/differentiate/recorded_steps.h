#pragma once

#include <string>
#include <string_view>
#include <vector>

// The work of a calculation or a differentiation told step by step, for people who learn
// how a result comes about. The walks that form the results record the steps as they go,
// when a caller asks for them, so an explanation cannot disagree with its result.
namespace dervala {

// The rule the differentiation applied at one node.
enum class DerivativeRule {
  kSum,
  kDifference,
  kProduct,
  kQuotient,
  kConstantExponent,  // a power whose exponent has the derivative "0"
  kConstantBase,      // a power whose base has the derivative "0"
  kGeneralPower,
  kRemainder,
  kChain,  // a function of an inside, by the function's own rule
  kGroup,
  kConstant,
  kVariable,
  kOtherName,
  kParameter,  // a name declared a parameter: a constant
};

// Which derivatives of an operator's operands were exactly the text "0". The walk tests
// nothing else to choose a shorter form of a rule: the one for a zero left derivative
// when there is one, else the one for a zero right derivative.
enum class ZeroDerivatives { kNeither, kLeft, kRight, kBoth };

// What the walk wrote beyond the rule's plain form.
enum class Mend {
  kNone,
  kBaseE,             // the base is exactly "e": the factor ln(e) is left out
  kExponentLowered,   // a numeric exponent, written lowered by one
  kExponentNoNumber,  // a constant exponent that is no number, lowered as "(V-1)"
  kInsideNotNeeded,   // the function's rule needs no derivative of its inside (sign)
};

struct DerivationStep {
  int depth = 0;  // 0 for the whole text, one more for each operand and each inside
  DerivativeRule rule = DerivativeRule::kConstant;
  ZeroDerivatives zeros = ZeroDerivatives::kNeither;
  Mend mend = Mend::kNone;
  bool signInFront = false;  // a leaf's leading "-" put in front of its derivative
  int function = -1;         // the function index, for the chain rule
  std::string expression;    // the sub-expression, as the walk read it
  // The rule applied with the operands' derivatives still to be formed, as d(...):
  // "(x*d(sin(x))+d(x)*sin(x))"; empty for a step that needs no other step.
  std::string form;
  std::string derivative;  // exactly as the walk wrote it
};

struct ExplainedDerivation {
  std::vector<DerivationStep> steps;  // a node first, then the steps of its operands
  // The steps would have held more than kMaxListingLength characters and were dropped.
  bool tooLong = false;
};

// What the calculation did at one node.
enum class CalculationRule {
  kNumber,            // a number or a constant: its value, or its text beside a non-number
  kName,              // a name that is no number, kept as it is
  kFolded,            // an operator on two numbers, folded into one
  kKept,              // an operator with an operand that is no number, kept as text
  kFunctionOfNumber,  // a function or brackets around a number: the value
  kFunctionKept,      // a function or brackets around what is no number: calculated inside
  kUnfinished,        // an operator whose work a failure below it ended
};

struct CalculationStep {
  int depth = 0;
  CalculationRule rule = CalculationRule::kNumber;
  int function = -1;  // the function index, 0 for brackets
  std::string expression;
  std::string result;  // the number or text the walk made, or the message of a failure
  int failure = 0;     // 0, or the code of a failure here or in a step below
};

struct ExplainedCalculation {
  std::vector<CalculationStep> steps;
  bool tooLong = false;
};

}  // namespace dervala
