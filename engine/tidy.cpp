/*
 * Rewrites the text of a result into a shorter form, checks that form numerically against the
 * result and explains it. TidyResult runs the stages in order: length and syntax tests, reading
 * into an Algebra, choosing a node, writing it as text, then comparing two evaluators. The algebra
 * and the writer are shared by all later stages, because node numbers mean something only within
 * that algebra. Rewrites are recorded in a journal as they happen, and StepName turns each entry
 * into words once the form has passed its check.
 */
#include "tidy.h"

#include <algorithm>

#include "expression_stack.h"
#include "syntax_check.h"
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
// Drops the last character of the table's prefix, so a prefix "sin(" would give "sin". The
// logarithm is "ln" whatever its prefix says.
std::string FunctionName(Function function) {
  const std::string_view prefix = EntryOf(function).prefix;
  return function == Function::kLog ? "ln" : std::string(prefix.substr(0, prefix.size() - 1));
}

// A factor or term as it stands inside a step's instance.
std::string FactorText(Writer& writer, NodeId id) {
  // Anything below product level gets brackets, since x+1 beside "*y" would otherwise read as
  // x+1*y.
  const Writer::Written& written = writer.Write(id);
  return written.level < Writer::Level::kProduct ? "(" + written.text + ")" : written.text;
}

// Kinds with a fixed wording ignore the step's nodes. The others write their nodes out and fall
// back to the bare rule once the instance passes kMaxStepLength bytes; one of exactly 48 is still
// shown.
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
      // A negative c means there is no product to write: the instance stays empty and the rule's
      // name is used.
      if (step.c >= 0) {
        instance =
            FactorText(writer, step.a) + "*" + FactorText(writer, step.b) + " = " + text(step.c);
      }
      return instance.empty() || instance.size() > kMaxStepLength ? "like factors collected"
                                                                  : instance;
    case StepKind::kLikeTerms: {
      const std::string& added = text(step.b);
      // A negative term brings its own sign, so 2*x and -x give "2*x-x = x", while 2*x and x need
      // the "+".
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
      // Swapped only when that puts a positive term first; two negative terms keep their order.
      if (algebra.CoefficientOf(first).IsNegative() &&
          !algebra.CoefficientOf(second).IsNegative()) {
        std::swap(first, second);
      }
      // The minus is written here, so the second term is negated before it is written: 1 and
      // -sin(u)^2 give "1-sin(u)^2", not "1--sin(u)^2".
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

}  // namespace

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

// The views point at string literals, so they stay valid however long a caller keeps them.
std::string_view WithheldText(TidyOutcome outcome) {
  switch (outcome) {
    case TidyOutcome::kShown:
      return {};
    case TidyOutcome::kCheckFailed:
      return "it gave another value than the result";
    case TidyOutcome::kNotCheckable:
      return "the result has a value at too few sample points to check it";
    case TidyOutcome::kNoExpression:
      return "the result is no expression";
    case TidyOutcome::kTooLong:
      return "the result is too long to tidy";
  }
  return {};
}

// Each early return sets its outcome first. Up to the check these leave the text empty; a form
// that fails the check keeps its text but gets no notes or steps.
TidyForm TidyResult(std::string_view result) {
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
  std::vector<Step> journal;
  // Attached before reading, so that rewrites made while the tree is built are recorded too.
  algebra.SetJournal(&journal);
  std::vector<Restriction> restrictions;
  Magnitudes magnitudes;
  const NodeId root = ReadText(algebra, result, restrictions, magnitudes);
  if (root < 0) {
    form.outcome = TidyOutcome::kNoExpression;
    return form;
  }
  Writer writer(algebra);
  FormChooser chooser(algebra, writer);
  const NodeId tidy = chooser.Best(root);
  // Detached before the steps are named, because StepName may negate a term in this algebra while
  // the loop below walks the journal.
  algebra.SetJournal(nullptr);
  // Asked once for reading and choosing together, before the chosen node is used.
  if (algebra.Failed()) {
    form.outcome = TidyOutcome::kTooLong;
    return form;
  }
  form.text = writer.Text(tidy);
  // Both texts are evaluated for the check and again for the notes.
  const PointEvaluator resultValue(result, 32);
  const PointEvaluator tidyValue(form.text, 32);
  form.outcome = CheckTidyForm(resultValue, magnitudes, tidyValue);
  if (!form.Shown()) {
    return form;
  }
  form.notes = DomainNotes(algebra, restrictions, tidy, resultValue, tidyValue);
  if (form.text != result) {
    for (const Step& step : journal) {
      std::string name = StepName(writer, algebra, step);
      // The first occurrence keeps its place: two x*1 steps give one entry, but "cancel 2" and
      // "cancel x" both stay.
      if (std::find(form.steps.begin(), form.steps.end(), name) == form.steps.end()) {
        form.steps.push_back(std::move(name));
      }
    }
  }
  return form;
}

}  // namespace dervala
