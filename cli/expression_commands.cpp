#include "expression_commands.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/context.h"
#include "differentiate/differentiate.h"
#include "explain/explain.h"
#include "json_line.h"
#include "language/language.h"
#include "output_text.h"
#include "standard_input.h"
#include "tidy/tidy.h"

namespace dervala {
namespace {

// What one input gave. `calculation` and its listing are set for diff when it calculates
// first; `value` is set for eval when the evaluation succeeded.
struct Outcome {
  std::string result;
  std::string listing;
  std::optional<std::string> calculation;
  std::string calculationListing;
  std::optional<double> value;
  std::optional<std::size_t> position;  // where a text that is no expression goes wrong
  std::vector<ReadingNote> notes;       // what the language reads otherwise in the input
  // With --latex: the result's LaTeX, when it has one.
  std::optional<std::string> latex;
  // With --explain: the steps of calc's calculation or of diff's derivation.
  ExplainedCalculation calculationSteps;
  ExplainedDerivation derivationSteps;
  // With --tidy, of a result that succeeded.
  std::optional<TidyForm> tidy;
  bool differentiated = false;
  bool failed = false;
};

Outcome Run(const Settings& settings, const std::string& input, Workspace& workspace) {
  Outcome outcome;
  if (settings.command != Command::kSimplify) {
    if (const SyntaxFault fault = CheckSyntax(input); fault.code != 0) {
      outcome.result = SyntaxErrorText(input, fault);
      outcome.position = fault.position;
      outcome.failed = true;
      return outcome;
    }
    outcome.notes = ReadingNotes(input);
  }
  const bool simplify = !settings.noSimplify;
  const Parameters* parameters = DeclaredParameters(settings);
  // Listings are written only where they are printed.
  const bool listings = settings.steps || settings.json;
  // So are explanations.
  ExplainedCalculation* calculationSteps = settings.explain ? &outcome.calculationSteps : nullptr;
  ExplainedDerivation* derivationSteps = settings.explain ? &outcome.derivationSteps : nullptr;
  int failure = 0;
  // What calc and diff --no-calculate form: the result, its listing and its code.
  const auto take = [&](FormedText formed) {
    outcome.result = std::move(formed.text);
    outcome.listing = std::move(formed.listing);
    failure = formed.failure;
  };
  switch (settings.command) {
    case Command::kCalc:
      take(Calculate(input, {.simplify = simplify,
                             .listings = listings,
                             .explanation = calculationSteps,
                             .workspace = &workspace}));
      break;
    case Command::kDiff: {
      const DerivationRequest request = {.order = settings.order.value_or(1),
                                         .simplify = simplify,
                                         .listings = listings,
                                         .explanation = derivationSteps,
                                         .workspace = &workspace,
                                         .parameters = parameters};
      if (settings.noCalculate) {
        take(Differentiate(input, request));
        outcome.differentiated = failure == 0 || request.order == 1;
        break;
      }
      CalculatedDerivative formed = CalculateAndDifferentiate(input, request);
      outcome.calculation = std::move(formed.calculation);
      outcome.calculationListing = std::move(formed.calculationListing);
      outcome.result = std::move(formed.derivative);
      outcome.listing = std::move(formed.derivativeListing);
      outcome.differentiated = formed.calculationFailure == 0;
      failure = formed.failure;
      break;
    }
    case Command::kEval: {
      double value = 0;
      failure = settings.at ? EvaluateAtX(input, *settings.at, 32, value, parameters)
                            : EvaluateAt(input, value, parameters);
      // A value too large for a number fails as the calculation's would: "inf" is no value.
      if (failure == 0 && !std::isfinite(value)) {
        failure = kOverflow;
      }
      if (failure < 0) {
        outcome.result = ErrorText(failure);
      } else {
        outcome.value = value;
        outcome.result = RoundTripNumber(value);
      }
      break;
    }
    case Command::kSimplify:
      // Held to the length limit of every other command, so that its result is accepted
      // wherever the text could be.
      if (input.size() > kMaxExpressionLength) {
        failure = kTooLong;
        outcome.result = ErrorText(failure);
        break;
      }
      outcome.result = input;
      SimplifyResult(outcome.result, workspace.Simplify());
      break;
    case Command::kPlot:
    case Command::kPoints:
    case Command::kTangent:
    case Command::kSketch:
    case Command::kTaylor:
    case Command::kTable:
    case Command::kIntersect:
      break;
  }
  outcome.failed = failure < 0;
  if (settings.latex) {
    if (std::string latex = LatexOf(outcome.result); !latex.empty()) {
      outcome.latex = std::move(latex);
    }
  }
  if (settings.tidy && !outcome.failed) {
    outcome.tidy = TidyResult(outcome.result, parameters);
  }
  return outcome;
}

// 5000 as "5,000".
std::string WithThousands(std::size_t number) {
  std::string digits = std::to_string(number);
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, ",");
  }
  return digits;
}

// "Tidy: 1 (x ≠ 0)", with its line break; nothing when no tidy form is shown, but for a
// result too long to tidy, which says so: "Tidy: withheld (longer than 5,000 characters)".
std::string TidyLine(const Outcome& outcome) {
  if (!outcome.tidy) {
    return {};
  }
  if (outcome.tidy->outcome == TidyOutcome::kTooLong) {
    return "Tidy: withheld (" +
           (outcome.result.size() > kMaxTidyLength
                ? "longer than " + WithThousands(kMaxTidyLength) + " characters"
                : std::string("too long to tidy")) +
           ")\n";
  }
  return outcome.tidy->Shown() ? "Tidy: " + WithNotes(*outcome.tidy) + "\n" : std::string();
}

// A result that succeeded but has no LaTeX (juxtaposed operands such as "2x", a name with
// digits) fails --latex: printed as it is, it would pass for LaTeX.
bool LacksLatex(const Settings& settings, const Outcome& outcome) {
  return settings.latex && !outcome.failed && !outcome.latex;
}

// What --latex prints for the result: its LaTeX, a failure's message as it is, or why
// there is none.
std::string LatexLine(const Outcome& outcome) {
  if (outcome.latex) {
    return *outcome.latex;
  }
  return outcome.failed ? outcome.result : "No LaTeX can be written for \"" + outcome.result + "\"";
}

// The explanation of calc's calculation or diff's derivation, at the level asked for.
std::string ExplanationTextOf(const Settings& settings, const Outcome& outcome) {
  const Parameters* parameters = DeclaredParameters(settings);
  return settings.command == Command::kCalc
             ? ExplanationText(outcome.calculationSteps, outcome.result, settings.explainLevel,
                               parameters)
             : ExplanationText(outcome.derivationSteps, outcome.result, settings.explainLevel,
                               parameters);
}

std::string ExplanationLatexOf(const Settings& settings, const Outcome& outcome) {
  const Parameters* parameters = DeclaredParameters(settings);
  return settings.command == Command::kCalc
             ? ExplanationLatex(outcome.calculationSteps, outcome.result, settings.explainLevel,
                                parameters)
             : ExplanationLatex(outcome.derivationSteps, outcome.result, settings.explainLevel,
                                parameters);
}

// Appends what is printed for the outcome to `text`.
void AppendPlainText(const Settings& settings, const Outcome& outcome, std::string& text) {
  if (settings.latex) {
    text += LatexLine(outcome);
  } else {
    text += outcome.result;
  }
  text += '\n';
  text += TidyLine(outcome);
  // A text that is no expression was never calculated: it has nothing to show.
  const bool calculated = settings.command == Command::kCalc && !outcome.position;
  if (settings.steps) {
    if (outcome.calculation) {
      if (settings.command == Command::kDiff) {
        text += "Calculation: " + *outcome.calculation + "\n";
      }
      text += "Calculation Stack:\n" + TerminalLines(outcome.calculationListing);
    }
    if (calculated) {
      text += "Calculation Stack:\n" + TerminalLines(outcome.listing);
    } else if (outcome.differentiated) {
      text += "Differentiation Stack:\n" + TerminalLines(outcome.listing);
    }
  }
  if (settings.explain) {
    if (outcome.calculation && !settings.steps) {
      text += "Calculation: " + *outcome.calculation + "\n";
    }
    if (calculated || outcome.differentiated) {
      text +=
          "Explanation:\n" + TerminalLines(settings.latex ? ExplanationLatexOf(settings, outcome)
                                                          : ExplanationTextOf(settings, outcome));
    }
  }
}

const std::string& StepResult(const DerivationStep& step) { return step.derivative; }
const std::string& StepResult(const CalculationStep& step) { return step.result; }

// The steps for JSON: the step's text under `resultKey`.
template <class Explained>
std::vector<JsonLine> JsonSteps(const Explained& explained, std::string_view resultKey) {
  std::vector<JsonLine> steps;
  for (const auto& step : explained.steps) {
    JsonLine& object = steps.emplace_back();
    object.AddInteger("depth", step.depth);
    object.AddText("rule", RuleText(step));
    object.AddText("expression", step.expression);
    object.AddText(resultKey, StepResult(step));
  }
  return steps;
}

std::string JsonText(const Settings& settings, const std::string& input, const Outcome& outcome) {
  JsonLine line;
  line.AddText("input", input);
  line.AddText("result", outcome.result);
  line.AddText("listing", outcome.listing);
  line.AddFlag("failed", outcome.failed);
  if (outcome.calculation) {
    line.AddText("calculation", *outcome.calculation);
    line.AddText("calculationListing", outcome.calculationListing);
  }
  if (settings.command == Command::kEval) {
    line.AddNumber("value", outcome.value);
  }
  if (settings.order) {
    line.AddInteger("order", *settings.order);
  }
  if (outcome.position) {
    line.AddInteger("position", static_cast<long long>(*outcome.position));
  }
  if (settings.explain) {
    // Every step of the walk, whatever the level, since scripts read the array; the text tells
    // the steps at the level asked for.
    line.AddObjects("explanation", settings.command == Command::kCalc
                                       ? JsonSteps(outcome.calculationSteps, "result")
                                       : JsonSteps(outcome.derivationSteps, "derivative"));
    line.AddText("explanationLevel",
                 settings.explainLevel == ExplanationLevel::kAll ? "all" : "main");
    const bool explained =
        settings.command == Command::kCalc ? !outcome.position.has_value() : outcome.differentiated;
    line.AddText("explanationText", explained ? ExplanationTextOf(settings, outcome) : "");
    if (settings.latex) {
      line.AddTextOrNull(
          "explanationLatex",
          explained ? std::optional(ExplanationLatexOf(settings, outcome)) : std::nullopt);
    }
  }
  if (settings.latex) {
    line.AddTextOrNull("latex", outcome.latex);
  }
  line.AddNotes(outcome.notes);
  line.AddParameters(settings.parameters);
  if (settings.tidy) {
    const bool shown = outcome.tidy && outcome.tidy->Shown();
    line.AddTextOrNull("tidy", shown ? std::optional(outcome.tidy->text) : std::nullopt);
    line.AddTexts("tidyNotes", shown ? outcome.tidy->notes : std::vector<std::string>{});
    line.AddTexts("tidySteps", shown ? outcome.tidy->steps : std::vector<std::string>{});
    std::optional<std::string> withheld;
    if (!shown) {
      withheld = outcome.tidy ? std::string(WithheldText(outcome.tidy->outcome))
                              : std::string("the result is a message");
    }
    line.AddTextOrNull("tidyWithheld", withheld);
  }
  return line.Line();
}

}  // namespace

int RunExpressionCommand(const Settings& settings) {
  bool anyFailed = false;
  bool first = true;
  // One input after another: each call reuses the room of the ones before.
  Workspace workspace;
  std::string text;
  const auto handle = [&](const std::string& input) {
    const Outcome outcome = Run(settings, input, workspace);
    anyFailed = anyFailed || outcome.failed || LacksLatex(settings, outcome);
    if (settings.json) {
      Write(JsonText(settings, input, outcome));
    } else {
      text.clear();
      if ((settings.steps || settings.explain || settings.tidy) && !first) {
        text += '\n';
      }
      AppendPlainText(settings, outcome, text);
      Write(text);
      WriteNotes(outcome.notes);
    }
    first = false;
  };
  ForEachExpression(settings.expressions, handle);
  std::fflush(stdout);
  return anyFailed ? kSomeInputFailed : kSuccess;
}

}  // namespace dervala
