/*
 * Rewrites the text of a result into a shorter form and goes on tidying its own output until a
 * text comes back. TidyResult makes the first pass in its own algebra, Settle makes the further
 * ones through TidiedText, each in a new algebra, and picks one text from the cycle they end in.
 * That text must then agree with the result at sample points and have its domain compared with the
 * result's. What the first reading asked of x is kept for that comparison, and each stage runs
 * only when the one before it succeeded.
 */
#include "tidy.h"

#include <algorithm>
#include <optional>

#include "language/language.h"
#include "tidy_algebra.h"
#include "tidy_check.h"
#include "tidy_domain.h"
#include "tidy_forms.h"
#include "tidy_reader.h"
#include "tidy_writer.h"

namespace dervala {

namespace {

using namespace tidy;

// Instances longer than this are named by their rule alone.
constexpr std::size_t kMaxStepLength = 48;
std::string FunctionName(Function function) {
  const std::string_view prefix = EntryOf(function).prefix;
  return function == Function::kLog ? "ln" : std::string(prefix.substr(0, prefix.size() - 1));
}

// A factor or term as it stands inside a step's instance, beside "*" (where either side
// takes what the left one does, products being associative).
std::string FactorText(Writer& writer, NodeId id) {
  // The language's own bracket rule decides, asked for a left operand of "*", so a sum such as x+1
  // is bracketed before a factor is joined to it.
  const Writer::Written& written = writer.Write(id);
  return NeedsBrackets(Operator::kMultiply, Side::kLeft, written.Shape(), Reader::kBoth)
             ? "(" + written.text + ")"
             : written.text;
}

// The name also serves as the key by which AddStep drops repeats, so two different instances that
// are both too long merge into one entry under their rule's name.
std::string StepName(Writer& writer, Algebra& algebra, const Step& step) {
  const auto text = [&](NodeId id) { return writer.Text(id); };
  std::string instance;
  switch (step.kind) {
    case StepKind::kFactorOne:
      return "x*1 = x";
    case StepKind::kPowerOne:
      return "x^1 = x";
    case StepKind::kZeroTerm:
      return "x+0 = x";
    case StepKind::kPowerZero:
      return "x^0 = 1";
    case StepKind::kZeroFactor:
      return "0*x = 0";
    case StepKind::kNumbersFolded:
      return "numbers folded";
    case StepKind::kSignsFolded:
      return "-(-x) = x";
    case StepKind::kBrackets:
      return "needless brackets removed";
    case StepKind::kLikeFactors:
      // Without a product node (c below zero) the instance stays empty, which selects the rule's
      // name below.
      if (step.c >= 0) {
        instance =
            FactorText(writer, step.a) + "*" + FactorText(writer, step.b) + " = " + text(step.c);
      }
      return instance.empty() || instance.size() > kMaxStepLength ? "like factors collected"
                                                                  : instance;
    case StepKind::kLikeTerms: {
      // The lambda returns a string by value; binding it to a reference keeps it alive to the end
      // of this case.
      const std::string& added = text(step.b);
      instance = text(step.a) + (added.front() == '-' ? "" : "+") + added + " = " + text(step.c);
      return instance.size() > kMaxStepLength ? "like terms collected" : instance;
    }
    case StepKind::kCancel:
      instance = "cancel " + text(step.a);
      return instance.size() > kMaxStepLength ? "common factors cancelled" : instance;
    case StepKind::kSquareIdentity: {
      // A positive term first: 1-sin(u)^2, not -sin(u)^2+1.
      NodeId first = step.a;
      NodeId second = step.b;
      // With -sin(u)^2 and 1 the terms change places; with two negative terms nothing is gained
      // and the order stays.
      if (algebra.CoefficientOf(first).IsNegative() &&
          !algebra.CoefficientOf(second).IsNegative()) {
        std::swap(first, second);
      }
      // Decided after the swap, on the term that now stands second. Its sign becomes the "-"
      // between the terms, so the term itself is written negated.
      const bool minus = algebra.CoefficientOf(second).IsNegative();
      instance = text(first) + (minus ? "-" : "+") +
                 text(minus ? algebra.Quietly([&] { return algebra.Negate(second); }) : second) +
                 " = " + text(step.c);
      return instance.size() > kMaxStepLength ? "an identity of squares of sines or cosines"
                                              : instance;
    }
    case StepKind::kQuotientOfSines:
      return step.function == Function::kTanh ? "sinh(u)/cosh(u) = tanh(u)"
                                              : "sin(u)/cos(u) = tan(u)";
    case StepKind::kOddFunction: {
      const std::string name = FunctionName(step.function);
      return name + "(-u) = -" + name + "(u)";
    }
    case StepKind::kEvenFunction: {
      const std::string name = FunctionName(step.function);
      return name + "(-u) = " + name + "(u)";
    }
    case StepKind::kAbsolute:
      return "abs(u) = u where u is never negative";
    case StepKind::kSquareOfAbsolute:
      return "abs(u)^2 = u^2";
    case StepKind::kLogarithmOfPower:
      return "ln(b^u) = u*ln(b)";
    case StepKind::kPowerOfLogarithm:
      return "e^ln(u) = u";
    case StepKind::kCommonLogarithm:
      return "log10(u)*ln(10) = ln(u)";
    case StepKind::kInverseFunction:
      return text(step.a) + " = " + text(step.b);
    case StepKind::kSquareOfRoot:
      return "sqrt(u)^2 = u";
    case StepKind::kRootOfSquares:
      return "sqrt(a^2*b) = abs(a)*sqrt(b)";
    case StepKind::kMultipliedOut:
      return "multiplied out";
    case StepKind::kCommonFactor:
      instance = "common factor " + text(step.a) + " taken out";
      return instance.size() > kMaxStepLength ? "common factor taken out" : instance;
    case StepKind::kCommonDenominator:
      return "over a common denominator";
  }
  return {};
}

// Keeps the order of first appearance, also across passes, since Settle merges the steps of
// several passes through it.
void AddStep(std::string name, std::vector<std::string>& steps) {
  if (std::find(steps.begin(), steps.end(), name) == steps.end()) {
    steps.push_back(std::move(name));
  }
}

// One tidying of a text: its form, its steps added to `steps`, what reading it asks of x in
// `restrictions` and `magnitudes`; none, with why in `outcome`, when it cannot be tidied.
std::optional<std::string> Tidied(Algebra& algebra, std::string_view text,
                                  std::vector<Restriction>& restrictions, Magnitudes& magnitudes,
                                  std::vector<std::string>& steps, TidyOutcome& outcome) {
  // The algebra belongs to the caller and outlives this vector, so the journal must be detached on
  // every way out; TidyResult reads another text into the same algebra later.
  std::vector<Step> journal;
  algebra.SetJournal(&journal);
  const NodeId root = ReadText(algebra, text, restrictions, magnitudes);
  if (root < 0) {
    algebra.SetJournal(nullptr);
    outcome = TidyOutcome::kNoExpression;
    return std::nullopt;
  }
  Writer writer(algebra);
  FormChooser chooser(algebra, writer);
  const NodeId tidy = chooser.Best(root);
  algebra.SetJournal(nullptr);
  if (algebra.Failed()) {
    outcome = TidyOutcome::kTooLong;
    return std::nullopt;
  }
  // Reached only by a pass that succeeded, so a failed one adds nothing to `steps`. The journal is
  // already detached and cannot grow during the loop.
  for (const Step& step : journal) {
    AddStep(StepName(writer, algebra, step), steps);
  }
  return writer.Text(tidy);
}

// The same in an algebra of its own, as TidyResult tidies a result.
std::optional<std::string> TidiedText(std::string_view text, std::vector<std::string>& steps) {
  // What this pass asks of x and why it may fail are dropped: domains are judged from the result
  // and the settled text, and Settle needs to know only whether a text came.
  Algebra algebra;
  std::vector<Restriction> restrictions;
  Magnitudes magnitudes;
  TidyOutcome outcome = TidyOutcome::kShown;
  return Tidied(algebra, text, restrictions, magnitudes, steps, outcome);
}

// Tidying a form again can find another (the second reading orders its nodes otherwise,
// or a rewrite opens up), so the texts are tidied on until one comes back.
constexpr std::size_t kMostPasses = 6;

struct Settled {
  std::string text;
  std::vector<std::string> steps;
};

// The shortest, then the first in byte order.
bool Shorter(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The form that tidies into itself: passes run until a text comes back, and the shortest of
// the cycle is the form (every one leads to it), with the steps from the result to it. None
// when no text comes back within kMostPasses.
std::optional<Settled> Settle(std::string_view result, std::string first,
                              std::vector<std::string> firstSteps) {
  // The result already tidies into itself, so no further pass is needed.
  if (first == result) {
    return Settled{std::move(first), std::move(firstSteps)};
  }
  // The two lists run in parallel: steps[k] holds the steps that led to texts[k], and texts[0]
  // came from the result itself.
  std::vector<std::string> texts{std::move(first)};
  std::vector<std::vector<std::string>> steps{std::move(firstSteps)};
  // Allows six further passes at most: the list starts with one text, and a sixth new one makes
  // seven and ends the loop.
  while (texts.size() <= kMostPasses) {
    std::vector<std::string> passSteps;
    const std::optional<std::string> next = TidiedText(texts.back(), passSteps);
    // A pass that fails counts as if the last text had come back, so the cycle is that one text
    // and the work so far is kept.
    const auto repeated =
        next ? std::find(texts.begin(), texts.end(), *next) : std::prev(texts.end());
    if (repeated == texts.end()) {
      texts.push_back(*next);
      steps.push_back(std::move(passSteps));
      continue;
    }
    // Only texts from the repeated one onwards belong to the cycle. If A, B, C is followed by B,
    // the choice is between B and C; A is left out even if it is shortest, because tidying leads
    // away from it.
    const auto chosen = std::min_element(repeated, texts.end(), Shorter);
    Settled settled{*chosen, {}};
    const auto passes = static_cast<std::size_t>(chosen - texts.begin());
    // Runs up to and including the chosen index: for C at index 2 the steps of passes 0, 1 and 2
    // are merged. Steps of later passes, and of the one that closed the cycle, are not part of the
    // way to it.
    for (std::size_t pass = 0; pass <= passes; ++pass) {
      for (std::string& name : steps[pass]) {
        AddStep(std::move(name), settled.steps);
      }
    }
    return settled;
  }
  return std::nullopt;
}

}  // namespace

// The separator goes before each part but the first, so an empty list gives an empty text and a
// single part stands alone.
std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    text += (k == 0 ? "" : ", ") + parts[k];
  }
  return text;
}

std::string WithNotes(const TidyForm& form) {
  return form.notes.empty() ? form.text : form.text + " (" + Joined(form.notes) + ")";
}

std::string_view WithheldText(TidyOutcome outcome) {
  switch (outcome) {
    case TidyOutcome::kShown:
      return {};
    case TidyOutcome::kCheckFailed:
      return "it gave another value than the result";
    case TidyOutcome::kLosesValues:
      return "it has no value at some points where the result has one";
    case TidyOutcome::kDomainUnstated:
      return "it has values where the result has none, which no note can state";
    case TidyOutcome::kNotCheckable:
      return "the result has a value at too few sample points to check it";
    case TidyOutcome::kNoExpression:
      return "the result is no expression";
    case TidyOutcome::kTooLong:
      return "the result is too long to tidy";
  }
  return {};
}

// The text is set once the passes have settled, before the check, so a form may carry a text and
// still not be fit to show.
TidyForm TidyResult(std::string_view result, const Parameters* parameters) {
  TidyForm form;
  if (result.size() > kMaxTidyLength) {
    form.outcome = TidyOutcome::kTooLong;
    return form;
  }
  if (CheckSyntax(result).code != 0) {
    form.outcome = TidyOutcome::kNoExpression;
    return form;
  }
  Algebra algebra;
  std::vector<Restriction> restrictions;
  Magnitudes magnitudes;
  std::vector<std::string> steps;
  // On failure Tidied has already put the reason into form.outcome.
  std::optional<std::string> first =
      Tidied(algebra, result, restrictions, magnitudes, steps, form.outcome);
  if (!first) {
    return form;
  }
  const std::optional<Settled> settled = Settle(result, std::move(*first), std::move(steps));
  // Passes that never come back to an earlier text are reported as kTooLong too.
  if (!settled) {
    form.outcome = TidyOutcome::kTooLong;
    return form;
  }
  form.text = settled->text;
  // Both texts are evaluated for the check and again for the domains.
  const PointEvaluator resultValue(result, 32, parameters);
  const PointEvaluator tidyValue(form.text, 32, parameters);
  // The settled text is compared with the result itself, not with the pass before it, so this one
  // check spans all the passes.
  form.outcome = CheckTidyForm(resultValue, magnitudes, tidyValue);
  if (!form.Shown()) {
    return form;
  }
  std::vector<Restriction> formRestrictions;
  Magnitudes formMagnitudes;
  // Read into the algebra that holds the result's restrictions, so that the nodes of both lists
  // belong to the one algebra CompareDomains is given.
  if (ReadText(algebra, form.text, formRestrictions, formMagnitudes) < 0 || algebra.Failed()) {
    form.outcome = TidyOutcome::kTooLong;
    return form;
  }
  DomainComparison domains =
      CompareDomains(algebra, restrictions, formRestrictions, resultValue, tidyValue, parameters);
  // The comparison has the last word and may replace kShown. Notes and steps are filled in either
  // way, so callers have to ask Shown().
  form.outcome = domains.outcome;
  form.notes = std::move(domains.notes);
  // The passes can lead back to the result's own text after real steps, as when it tidies to a
  // longer one and back; those steps are then left out.
  if (form.text != result) {
    form.steps = settled->steps;
  }
  return form;
}

}  // namespace dervala
