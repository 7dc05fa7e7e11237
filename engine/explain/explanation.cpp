/*
 * Turns the recorded steps of a derivation or calculation into lines, and those lines into plain
 * text. The steps come with a parent ahead of the steps below it; StepLines walks them once,
 * asking one callback for a step's opening line and another for the line that closes it.
 * AllStepsLines supplies both callbacks and adds the clean-up line, and LinesText joins the lines
 * with indentation and separators. The rules' words come from RulePhrase for derivations and from
 * a RuleText overload for calculations. Nothing is kept between calls.
 */
#include "explain.h"

#include <cstddef>

#include "context/context.h"
#include "explained_lines.h"
#include "language/language.h"

namespace dervala {

namespace {

// The message spells the limit out in words, so a changed limit stops the build here until the
// message is changed with it.
static_assert(kMaxListingLength == 10'000'000, "the message below gives the bound");
constexpr std::string_view kTooLongText =
    "Explanation too long to show: more than 10,000,000 characters";

// Whether the "(" at the start of `text` is closed by its last character.
bool BracketsEnclose(std::string_view text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') {
    return false;
  }
  // The loop leaves out the last character: if the depth is back at 0 before it, the first bracket
  // closed early. "(a)*(b)" reaches 0 at its third character and is refused, while "(a+b)" stays
  // at 1 up to the end.
  int depth = 0;
  for (std::size_t k = 0; k + 1 < text.size(); ++k) {
    depth += text[k] == '(' ? 1 : text[k] == ')' ? -1 : 0;
    if (depth == 0) {
      return false;
    }
  }
  return true;
}

// Whether the step after `k` lies below it.
template <class Step>
bool HasStepsBelow(const std::vector<Step>& steps, std::size_t k) {
  // Looking one step ahead is enough, because a step's first child directly follows it.
  return k + 1 < steps.size() && steps[k + 1].depth > steps[k].depth;
}

// The steps in order, with the closing line of every step that has steps below it
// written once those are done.
template <class Step, class Opening, class Closing>
std::vector<ExplainedLine> StepLines(const std::vector<Step>& steps, Opening opening,
                                     Closing closing) {
  std::vector<ExplainedLine> lines;
  lines.reserve(steps.size() + steps.size() / 2 + 1);
  // Indices of the steps still waiting for their closing line. Their depths rise strictly from
  // bottom to top, since a step is pushed only after those as deep or deeper were closed.
  std::vector<std::size_t> open;
  const auto closeDownTo = [&](int depth) {
    while (!open.empty() && steps[open.back()].depth >= depth) {
      ExplainedLine& line = lines.emplace_back();
      line.depth = steps[open.back()].depth;
      closing(steps[open.back()], line);
      open.pop_back();
    }
  };
  for (std::size_t k = 0; k < steps.size(); ++k) {
    // Has to run before the new step's line is added, or a finished sibling's result would appear
    // below its successor. With depths 0, 1, 2, 1 the second step is closed just before the fourth
    // opens, and the first at the very end: six lines in all.
    closeDownTo(steps[k].depth);
    const bool below = HasStepsBelow(steps, k);
    ExplainedLine& line = lines.emplace_back();
    line.depth = steps[k].depth;
    opening(steps[k], below, line);
    if (below) {
      open.push_back(k);
    }
  }
  closeDownTo(0);
  return lines;
}

void AddCleanedUp(std::string_view top, std::string_view result,
                  std::vector<ExplainedLine>& lines) {
  // The two are compared as text, so a mere difference in writing counts as a change. The line
  // stays at depth 0, level with the top step.
  if (top != result) {
    ExplainedLine& line = lines.emplace_back();
    line.rule = {{"cleaned up"}};
    line.right = std::string(result);
  }
}

// A step's rule as words, with a function's rule as maths.
Phrase RulePhrase(const DerivationStep& step) {
  Phrase phrase;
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
      // The chain rule makes three pieces: these words, the function's rule as maths, and the ")"
      // left in `text`. Endings added further down therefore land behind the bracket, as in "chain
      // rule (sin: cos(U)·U′), inside not needed".
      phrase.push_back({"chain rule (" + std::string(FunctionName(step.function)) + ": "});
      phrase.push_back({FunctionRule(step.function), true});
      text = ")";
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
    case DerivativeRule::kParameter:
      text = ParameterRule(step.expression);
      break;
  }
  // The two power rules are named by the derivative that is "0"; the remainder takes no
  // form of its own.
  const bool saysZeros =
      step.rule != DerivativeRule::kRemainder && step.rule != DerivativeRule::kConstantExponent &&
      (step.rule != DerivativeRule::kConstantBase || step.zeros == ZeroDerivatives::kBoth);
  // A constant base speaks up only when both derivatives are 0, because its name already implies
  // one of them.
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
  phrase.push_back({std::move(text)});
  return phrase;
}

// Two blanks per level. A negative depth would turn into a huge count in the cast, so depths must
// start at 0.
void Indent(std::string& text, int depth) { text.append(2 * static_cast<std::size_t>(depth), ' '); }

}  // namespace

std::string ParameterRule(std::string_view leaf) {
  // One leading sign is dropped for the words only; DerivativeOf writes the expression with its
  // sign.
  if (!leaf.empty() && (leaf.front() == '-' || leaf.front() == '+')) {
    leaf.remove_prefix(1);
  }
  return std::string(leaf) + " is a parameter";
}

std::string DerivativeOf(const DerivationStep& step) {
  return step.rule == DerivativeRule::kParameter ? "d(" + step.expression + ")/dx"
                                                 : "d(" + step.expression + ")";
}

std::string_view FunctionName(int function) {
  const std::string_view prefix = kFunctionTable[static_cast<std::size_t>(function)].prefix;
  // The table's prefix holds one character more than the name, and it is cut off here. The
  // returned view looks into the table's text, and the index is not checked.
  return prefix.substr(0, prefix.size() - 1);
}

std::string Spaced(std::string_view form) {
  // Only one enclosing pair goes: "((a+b))" becomes "(a+b)", whose "+" is then still inside
  // brackets and gets no blanks.
  if (BracketsEnclose(form)) {
    form = form.substr(1, form.size() - 2);
  }
  std::string spaced;
  spaced.reserve(form.size() + 8);
  int depth = 0;
  for (std::size_t k = 0; k < form.size(); ++k) {
    const char c = form[k];
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    // A sign follows the start or another operator; an operator follows an operand.
    const bool joins = depth == 0 && (c == '+' || c == '-') && k > 0 &&
                       std::string_view("(+-*/^%").find(form[k - 1]) == std::string_view::npos;
    // Only a sign outside all brackets that follows an operand is set apart: "a+b" becomes "a +
    // b", while the minus in "a*-b" stays tight because "*" stands before it.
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
std::string FunctionRule(int function) {
  std::string_view pattern = kFunctionTable[static_cast<std::size_t>(function)].derivative;
  std::string rule;
  bool factorLast = false;
  // Only a factor at the very front, with its "*", moves to the end. "(-D)*sin(U)" gives
  // "-sin(U)·U′", whereas "D/(U)" is left to the loop and gives "U′/U".
  if (pattern.starts_with("D*")) {
    pattern.remove_prefix(2);
    factorLast = true;
  } else if (pattern.starts_with("(-D)*")) {
    pattern.remove_prefix(5);
    rule.push_back('-');
    factorLast = true;
  }
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    const std::string_view rest = pattern.substr(k);
    // Brackets after a letter belong to a function call and must stay: "cos(U)" would otherwise
    // read "cosU".
    const bool afterName = k > 0 && pattern[k - 1] >= 'a' && pattern[k - 1] <= 'z';
    if (rest.starts_with("(-D)")) {
      rule += "-U′";
      // Skips three of the four characters matched; the loop's own increment takes the fourth.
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

std::string PhraseText(const Phrase& phrase) {
  std::string text;
  for (const Piece& piece : phrase) {
    text += piece.text;
  }
  return text;
}

ExplainedLine TooLongLine() {
  ExplainedLine line;
  line.rule = {{std::string(kTooLongText)}};
  return line;
}

std::string LinesText(const std::vector<ExplainedLine>& lines) {
  std::string text;
  for (const ExplainedLine& line : lines) {
    Indent(text, line.depth);
    const std::string rule = PhraseText(line.rule);
    text += rule;
    // The separators below depend on what the line already holds. An opening line reads "rule:
    // left = right", a closing line has neither rule nor left and reads "= right", and the
    // clean-up line has no left and reads "rule: right".
    const bool named = !rule.empty();
    if (line.left) {
      text += named ? ": " : "";
      text += *line.left;
    }
    if (line.right) {
      text += line.left ? " = " : named ? ": " : "= ";
      text += *line.right;
    }
    if (!line.failure.empty()) {
      text += line.left || line.right ? ", fails: " : named ? ": fails: " : "fails: ";
      text += line.failure;
    }
    text += "\r\n";
  }
  return text;
}

std::string RuleText(const DerivationStep& step) { return PhraseText(RulePhrase(step)); }

std::string RuleText(const CalculationStep& step) {
  const auto ofFunction = [&](std::string_view what) {
    // Function index 0 stands for plain brackets, so the table is not asked for a name.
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

std::vector<ExplainedLine> AllStepsLines(const ExplainedDerivation& derivation,
                                         std::string_view result) {
  // The one notice replaces everything, the clean-up line included.
  if (derivation.tooLong) {
    return {TooLongLine()};
  }
  std::vector<ExplainedLine> lines = StepLines(
      derivation.steps,
      [](const DerivationStep& step, bool below, ExplainedLine& line) {
        line.rule = RulePhrase(step);
        line.left = DerivativeOf(step);
        // With steps below, the opening line shows the rule's form and the closing line brings the
        // derivative; a step without them shows its derivative at once.
        line.right = below ? Spaced(step.form) : step.derivative;
      },
      [](const DerivationStep& step, ExplainedLine& line) { line.right = step.derivative; });
  // The first step is the top one, and its derivative is what the clean-up started from. The check
  // also keeps front() off an empty list.
  if (!derivation.steps.empty()) {
    AddCleanedUp(derivation.steps.front().derivative, result, lines);
  }
  return lines;
}

std::vector<ExplainedLine> AllStepsLines(const ExplainedCalculation& calculation,
                                         std::string_view result) {
  if (calculation.tooLong) {
    return {TooLongLine()};
  }
  std::vector<ExplainedLine> lines = StepLines(
      calculation.steps,
      [](const CalculationStep& step, bool below, ExplainedLine& line) {
        line.rule = {{RuleText(step)}};
        line.left = step.expression;
        // A step with steps below leaves its outcome to the closing line. For the others, a result
        // equal to the expression is left out, so a kept name reads just "rule: E".
        if (!below && step.failure != 0) {
          line.failure = step.result;
        } else if (!below && step.result != step.expression) {
          line.right = step.result;
        }
      },
      [](const CalculationStep& step, ExplainedLine& line) {
        // When `failure` is not 0, `result` holds the message instead of a value.
        if (step.failure != 0) {
          line.failure = step.result;
        } else {
          line.right = step.result;
        }
      });
  // After a failure the top step's result is a message, and comparing it with `result` would
  // report a clean-up that never took place.
  if (!calculation.steps.empty() && calculation.steps.front().failure == 0) {
    AddCleanedUp(calculation.steps.front().result, result, lines);
  }
  return lines;
}

std::string ExplanationText(const ExplainedDerivation& derivation, std::string_view result) {
  return LinesText(AllStepsLines(derivation, result));
}

std::string ExplanationText(const ExplainedCalculation& calculation, std::string_view result) {
  return LinesText(AllStepsLines(calculation, result));
}

std::string ExplanationText(const ExplainedDerivation& derivation, std::string_view result,
                            ExplanationLevel level, const Parameters* parameters) {
  // `parameters` matters for main steps only; the choice of level in ExplanationLines drops it for
  // all steps.
  return LinesText(ExplanationLines(derivation, result, level, parameters));
}

std::string ExplanationText(const ExplainedCalculation& calculation, std::string_view result,
                            ExplanationLevel level, const Parameters* parameters) {
  return LinesText(ExplanationLines(calculation, result, level, parameters));
}

}  // namespace dervala
