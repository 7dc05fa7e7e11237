/*
 * Turns the recorded steps of a derivation or a calculation into an indented listing with CRLF
 * line ends, where each step opens with its rule in words. A step with steps below it gets a
 * second line, its outcome, once those are written; a step without any states its outcome at once.
 * One shared writer handles order, depth and line ends, and the two listing functions hand it the
 * wording for their own kind of step. It relies on the steps being in pre-order, a step directly
 * before those below it. A last line follows when the final result reads differently from the
 * first step's.
 */
#include "explanation.h"

#include <cstddef>

#include "call_context.h"
#include "expression_stack.h"

namespace dervala {

namespace {

// The bound is spelled out by hand in the message, so changing the constant alone stops the build
// here instead of leaving a wrong number in the text.
static_assert(kMaxListingLength == 10'000'000, "the message below gives the bound");
constexpr std::string_view kTooLongLine =
    "Explanation too long to show: more than 10,000,000 characters\r\n";

// Needs an index inside the function table. Entry 0, the plain bracket, yields an empty name.
std::string_view FunctionName(int function) {
  const std::string_view prefix = kFunctionTable[static_cast<std::size_t>(function)].prefix;
  // The table stores a name together with its bracket, so "sin(" loses its last character and
  // gives "sin".
  return prefix.substr(0, prefix.size() - 1);
}

// Whether the "(" at the start of `text` is closed by its last character.
bool BracketsEnclose(std::string_view text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') {
    return false;
  }
  // The last character is left out of the count: if the depth falls to 0 before it, the first
  // bracket was closed early. "(a)+(b)" reaches 0 at its third character and is refused, while
  // "(a+b)" stays at 1.
  int depth = 0;
  for (std::size_t k = 0; k + 1 < text.size(); ++k) {
    depth += text[k] == '(' ? 1 : text[k] == ')' ? -1 : 0;
    if (depth == 0) {
      return false;
    }
  }
  return true;
}

// A rule's form as a reader takes it in: without brackets around the whole, and with
// blanks around the "+" and "-" that join its terms ("x*d(sin(x)) + d(x)*sin(x)").
std::string Spaced(std::string_view form) {
  // Without this the outer brackets would keep the depth at 1 or more, and no joining sign would
  // get its blanks. Just one pair comes off.
  if (BracketsEnclose(form)) {
    form = form.substr(1, form.size() - 2);
  }
  std::string spaced;
  // Each joining sign adds two blanks, so the extra 8 covers four of them before the string has to
  // grow.
  spaced.reserve(form.size() + 8);
  int depth = 0;
  for (std::size_t k = 0; k < form.size(); ++k) {
    const char c = form[k];
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    // A sign follows the start or another operator; an operator follows an operand.
    const bool joins = depth == 0 && (c == '+' || c == '-') && k > 0 &&
                       std::string_view("(+-*/^%").find(form[k - 1]) == std::string_view::npos;
    // "x+-1" becomes "x + -1": the "+" follows an operand and joins, the "-" follows an operator
    // and stays tight as a sign.
    if (joins) {
      spaced += ' ';
      spaced += c;
      spaced += ' ';
    } else {
      spaced += c;
    }
  }
  return spaced;
}

// A function's derivative template as a reader of calculus writes it, with U′ for the
// inside's derivative: a leading factor of it goes to the end ("D*cos(U)" reads
// "cos(U)·U′"), and U needs no brackets of its own ("(U)^2" reads "U^2").
std::string FunctionRule(const FunctionEntry& entry) {
  std::string_view pattern = entry.derivative;
  std::string rule;
  bool factorLast = false;
  // Only a factor joined by "*" can move to the end. In "D/(1+(U)^2)" the derivative is the
  // numerator, so it stays in place and the rule reads "U′/(1+U^2)".
  if (pattern.starts_with("D*")) {
    pattern.remove_prefix(2);
    factorLast = true;
  } else if (pattern.starts_with("(-D)*")) {
    pattern.remove_prefix(5);
    // The minus stays in front while the factor moves: "(-D)*cosec(U)*cot(U)" becomes
    // "-cosec(U)·cot(U)·U′".
    rule.push_back('-');
    factorLast = true;
  }
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    const std::string_view rest = pattern.substr(k);
    // A letter just before the bracket means a call, whose brackets must stay: "sqrt(U)" is kept,
    // but "1-(U)^2" becomes "1-U^2".
    const bool afterName = k > 0 && pattern[k - 1] >= 'a' && pattern[k - 1] <= 'z';
    if (rest.starts_with("(-D)")) {
      rule += "-U′";
      // The loop adds one more, so all four characters of "(-D)" are passed over.
      k += 3;
    } else if (rest.starts_with("(U)") && !afterName) {
      rule += "U";
      k += 2;
    } else if (pattern[k] == 'D') {
      rule += "U′";
    } else if (pattern[k] == '*') {
      rule += "·";
    } else {
      rule += pattern[k];
    }
  }
  if (factorLast) {
    rule += "·U′";
  }
  return rule;
}

// Two blanks per level. The depth must not be negative, since the cast would turn it into a huge
// count.
void Indent(std::string& text, int depth) { text.append(2 * static_cast<std::size_t>(depth), ' '); }

// Whether the step after `k` lies below it.
template <class Step>
bool HasStepsBelow(const std::vector<Step>& steps, std::size_t k) {
  // Looking at the next step alone is enough because of the pre-order.
  return k + 1 < steps.size() && steps[k + 1].depth > steps[k].depth;
}

// The steps in order, with the closing line of every step that has steps below it
// written once those are done.
template <class Step, class Opening, class Closing>
void WriteSteps(const std::vector<Step>& steps, std::string& text, Opening opening,
                Closing closing) {
  // Indices of steps still waiting for their closing line, outermost first. Their depths rise
  // strictly, because a step is added only after all at its depth or deeper were closed.
  std::vector<std::size_t> open;
  const auto closeDownTo = [&](int depth) {
    while (!open.empty() && steps[open.back()].depth >= depth) {
      Indent(text, steps[open.back()].depth);
      closing(steps[open.back()], text);
      text += "\r\n";
      open.pop_back();
    }
  };
  for (std::size_t k = 0; k < steps.size(); ++k) {
    // Must come before the new step's line. With depths 0, 1, 2, 1 the second step is closed just
    // before the fourth is written, and the first only at the end.
    closeDownTo(steps[k].depth);
    Indent(text, steps[k].depth);
    const bool below = HasStepsBelow(steps, k);
    opening(steps[k], below, text);
    text += "\r\n";
    if (below) {
      open.push_back(k);
    }
  }
  closeDownTo(0);
}

void WriteCleanedUp(std::string_view top, std::string_view result, std::string& text) {
  if (top != result) {
    text += "cleaned up: ";
    text += result;
    text += "\r\n";
  }
}

}  // namespace

std::string RuleText(const DerivationStep& step) {
  std::string text;
  switch (step.rule) {
    case DerivativeRule::kSum:
      text = "sum rule";
      break;
    case DerivativeRule::kDifference:
      text = "difference rule";
      break;
    case DerivativeRule::kProduct:
      text = "product rule";
      break;
    case DerivativeRule::kQuotient:
      text = "quotient rule";
      break;
    case DerivativeRule::kConstantExponent:
      text = "power rule, constant exponent";
      break;
    case DerivativeRule::kConstantBase:
      text = "exponential rule, constant base";
      break;
    case DerivativeRule::kGeneralPower:
      text = "general power rule";
      break;
    case DerivativeRule::kRemainder:
      text = "remainder, constant between its jumps";
      break;
    case DerivativeRule::kChain:
      text = "chain rule (";
      text += FunctionName(step.function);
      text += ": ";
      // For sin the whole text reads "chain rule (sin: cos(U)·U′)".
      text += FunctionRule(kFunctionTable[static_cast<std::size_t>(step.function)]);
      text += ")";
      break;
    case DerivativeRule::kGroup:
      text = "brackets";
      break;
    case DerivativeRule::kConstant:
      text = "constant";
      break;
    case DerivativeRule::kVariable:
      text = "variable";
      break;
    case DerivativeRule::kOtherName:
      text = "another name";
      break;
  }
  // The two power rules are named by the derivative that is "0"; the remainder takes no
  // form of its own.
  const bool saysZeros =
      step.rule != DerivativeRule::kRemainder && step.rule != DerivativeRule::kConstantExponent &&
      (step.rule != DerivativeRule::kConstantBase || step.zeros == ZeroDerivatives::kBoth);
  if (saysZeros) {
    switch (step.zeros) {
      case ZeroDerivatives::kNeither:
        break;
      case ZeroDerivatives::kLeft:
        text += ", left derivative 0";
        break;
      case ZeroDerivatives::kRight:
        text += ", right derivative 0";
        break;
      case ZeroDerivatives::kBoth:
        text += ", both derivatives 0";
        break;
    }
  }
  switch (step.mend) {
    case Mend::kNone:
      break;
    case Mend::kBaseE:
      text += ", base e without the factor ln(e)";
      break;
    case Mend::kExponentLowered:
      text += ", exponent lowered by one";
      break;
    case Mend::kExponentNoNumber:
      text += ", exponent no number, lowered as (V-1)";
      break;
    case Mend::kInsideNotNeeded:
      text += ", inside not needed";
      break;
  }
  if (step.signInFront) {
    text += ", sign in front";
  }
  return text;
}

std::string RuleText(const CalculationStep& step) {
  const auto ofFunction = [&](std::string_view what) {
    // Entry 0 has an empty name, so it needs a word of its own.
    std::string text(step.function == 0 ? "brackets" : FunctionName(step.function));
    text += what;
    return text;
  };
  switch (step.rule) {
    case CalculationRule::kNumber:
      return "number";
    case CalculationRule::kName:
      return "no number, kept";
    case CalculationRule::kFolded:
      return "numbers folded";
    case CalculationRule::kKept:
      return "kept, an operand is no number";
    case CalculationRule::kFunctionOfNumber:
      return ofFunction(" of a number");
    case CalculationRule::kFunctionKept:
      return ofFunction(" kept, inside calculated");
    case CalculationRule::kUnfinished:
      return "unfinished";
  }
  return {};
}

std::string ExplanationText(const ExplainedDerivation& derivation, std::string_view result) {
  if (derivation.tooLong) {
    return std::string(kTooLongLine);
  }
  std::string text;
  WriteSteps(
      derivation.steps, text,
      [](const DerivationStep& step, bool below, std::string& line) {
        line += RuleText(step);
        line += ": d(";
        line += step.expression;
        line += ") = ";
        // With steps below, the line shows the form still holding their derivatives, and the
        // closing line gives the finished one.
        line += below ? Spaced(step.form) : step.derivative;
      },
      [](const DerivationStep& step, std::string& line) {
        line += "= ";
        line += step.derivative;
      });
  // An empty list has no first step to compare with.
  if (!derivation.steps.empty()) {
    WriteCleanedUp(derivation.steps.front().derivative, result, text);
  }
  return text;
}

std::string ExplanationText(const ExplainedCalculation& calculation, std::string_view result) {
  if (calculation.tooLong) {
    return std::string(kTooLongLine);
  }
  std::string text;
  WriteSteps(
      calculation.steps, text,
      [](const CalculationStep& step, bool below, std::string& line) {
        line += RuleText(step);
        line += ": ";
        line += step.expression;
        // A failing step with steps below it names the failure in its closing line instead.
        if (!below && step.failure != 0) {
          line += ", fails: ";
          line += step.result;
        } else if (!below && step.result != step.expression) {
          line += " = ";
          line += step.result;
        }
      },
      [](const CalculationStep& step, std::string& line) {
        line += step.failure != 0 ? "fails: " : "= ";
        line += step.result;
      });
  // After a failure the first step's result is the text shown behind "fails: ", not a value that
  // could be cleaned up.
  if (!calculation.steps.empty() && calculation.steps.front().failure == 0) {
    WriteCleanedUp(calculation.steps.front().result, result, text);
  }
  return text;
}

}  // namespace dervala
