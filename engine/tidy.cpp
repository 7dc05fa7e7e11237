#include "tidy.h"

#include <algorithm>
#include <cmath>

#include "expression_stack.h"
#include "point_evaluator.h"
#include "syntax_check.h"
#include "tidy_algebra.h"
#include "tidy_domain.h"
#include "tidy_forms.h"
#include "tidy_reader.h"
#include "tidy_writer.h"

namespace dervala {

namespace {

using namespace tidy;

// Instances longer than this are named by their rule alone.
constexpr std::size_t kMaxStepLength = 48;
// The relative step to a nearby point, for telling how sensitive a value is to x.
constexpr double kNearby = 1e-12;
// A form is checked only where the result has a value at this many sample points at least.
constexpr int kMinCommonPoints = 3;

bool ValueAt(const PointEvaluator& evaluator, double x, double& value) {
  return evaluator.EvaluateAt(x, value) == 0 && std::isfinite(value);
}

// The same value as far as the two ways of working it out can tell.
bool Close(double a, double b) {
  return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

// The tidy form against the result at `points`: kShown when they agree wherever the
// result has a value and it has one at kMinCommonPoints of them.
TidyOutcome Compare(const PointEvaluator& result, const PointEvaluator& tidy,
                    std::span<const double> points) {
  int common = 0;
  for (const double x : points) {
    double a = 0;
    double b = 0;
    double nearby = 0;
    // A point where the result's value moves more with the last digits of x than the
    // two evaluations may differ (sin of a huge number) tells nothing.
    if (!ValueAt(result, x, a) || !ValueAt(result, x * (1 + kNearby), nearby) ||
        !Close(a, nearby)) {
      continue;
    }
    if (!ValueAt(tidy, x, b) || !Close(a, b)) {
      return TidyOutcome::kCheckFailed;
    }
    ++common;
  }
  return common >= kMinCommonPoints ? TidyOutcome::kShown : TidyOutcome::kNotCheckable;
}

TidyOutcome Check(std::string_view result, std::string_view tidy) {
  const PointEvaluator resultValue(result, 32);
  const PointEvaluator tidyValue(tidy, 32);
  const TidyOutcome outcome = Compare(resultValue, tidyValue, SamplePoints());
  if (outcome != TidyOutcome::kNotCheckable) {
    return outcome;
  }
  return Compare(resultValue, tidyValue, DenseSamplePoints());
}

std::string FunctionName(int function) {
  const std::string_view prefix = kFunctionTable[static_cast<std::size_t>(function)].prefix;
  return function == function::kLog ? "ln" : std::string(prefix.substr(0, prefix.size() - 1));
}

// A factor or term as it stands inside a step's instance.
std::string FactorText(Writer& writer, NodeId id) {
  const Writer::Written& written = writer.Write(id);
  return written.level < Writer::Level::kProduct ? "(" + written.text + ")" : written.text;
}

std::string StepName(Writer& writer, const Algebra& algebra, const Step& step) {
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
      if (step.c >= 0) {
        instance =
            FactorText(writer, step.a) + "*" + FactorText(writer, step.b) + " = " + text(step.c);
      }
      return instance.empty() || instance.size() > kMaxStepLength ? "like factors collected"
                                                                  : instance;
    case StepKind::kLikeTerms: {
      const std::string& added = text(step.b);
      instance = text(step.a) + (added.front() == '-' ? "" : "+") + added + " = " + text(step.c);
      return instance.size() > kMaxStepLength ? "like terms collected" : instance;
    }
    case StepKind::kCancel:
      instance = "cancel " + text(step.a);
      return instance.size() > kMaxStepLength ? "common factors cancelled" : instance;
    case StepKind::kPythagoras:
      return "sin(u)^2+cos(u)^2 = 1";
    case StepKind::kHyperbolicSquares:
      return "cosh(u)^2-sinh(u)^2 = 1";
    case StepKind::kQuotientOfSines:
      return algebra[step.a].function == function::kTanh ? "sinh(u)/cosh(u) = tanh(u)"
                                                         : "sin(u)/cos(u) = tan(u)";
    case StepKind::kOddFunction: {
      const std::string name = FunctionName(algebra[step.a].function);
      return name + "(-u) = -" + name + "(u)";
    }
    case StepKind::kEvenFunction: {
      const std::string name = FunctionName(algebra[step.a].function);
      return name + "(-u) = " + name + "(u)";
    }
    case StepKind::kAbsolute:
      return "abs(u) = u where u is never negative";
    case StepKind::kLogarithmOfPower:
      return "ln(e^u) = u";
    case StepKind::kInverseFunction: {
      const std::string name = FunctionName(algebra[step.a].function);
      return "a function of " + name + "(u) as u";
    }
    case StepKind::kSquareOfRoot:
      return "sqrt(u)^2 = u";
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
  algebra.SetJournal(&journal);
  std::vector<Restriction> restrictions;
  const NodeId root = ReadText(algebra, result, restrictions);
  if (root < 0) {
    form.outcome = TidyOutcome::kNoExpression;
    return form;
  }
  Writer writer(algebra);
  FormChooser chooser(algebra, writer);
  const NodeId tidy = chooser.Best(root);
  algebra.SetJournal(nullptr);
  if (algebra.Failed()) {
    form.outcome = TidyOutcome::kTooLong;
    return form;
  }
  form.text = writer.Text(tidy);
  form.outcome = Check(result, form.text);
  if (!form.Shown()) {
    return form;
  }
  form.notes = DomainNotes(algebra, restrictions, tidy, result, form.text);
  if (form.text != result) {
    for (const Step& step : journal) {
      std::string name = StepName(writer, algebra, step);
      if (std::find(form.steps.begin(), form.steps.end(), name) == form.steps.end()) {
        form.steps.push_back(std::move(name));
      }
    }
  }
  return form;
}

}  // namespace dervala
