#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "evaluate/evaluate.h"
#include "language/language.h"
#include "tidy.h"

// The check of a tidy form against its result at sample points.
namespace dervala::tidy {

// The points at which a tidy form is checked, and its notes judged: both signs, inside
// and outside [-1, 1], none a simple number that a result might divide by.
std::span<const double> SamplePoints();
// Many more, for a result that has a value at too few of those: asin(x+7.61) has one only
// between -8.61 and -6.61.
std::span<const double> DenseSamplePoints();

// The value at x, when the evaluation succeeds and gives a finite number.
bool ValueAt(const PointEvaluator& evaluator, double x, double& value);

// The size of what a text's evaluation adds and subtracts, to bound how far rounding took its
// value (cosh(x)^2-sinh(x)^2 at 27 is 0 or 2^24, and its tidy form 1 is right). At repeats
// the recorded operations with |a|+|b| for sums.
class Magnitudes {
 public:
  void Number(double value) { m_vSteps.push_back({Kind::kNumber, value}); }
  void Variable() { m_vSteps.push_back({Kind::kVariable}); }
  void Negate() { m_vSteps.push_back({Kind::kNegate}); }
  void Apply(Operator op) { m_vSteps.push_back({Kind::kOperator, 0, op}); }
  void Call(Function function) { m_vSteps.push_back({Kind::kCall, 0, Operator::kNone, function}); }

  // The magnitude at x, or 0 when the text has no value there.
  double At(double x) const;

 private:
  enum class Kind { kNumber, kVariable, kNegate, kOperator, kCall };
  struct Step {
    Kind kind;
    double value = 0;
    Operator op = Operator::kNone;
    Function function = Function::kGroup;
  };
  std::vector<Step> m_vSteps;
};

// kShown when the tidy form has a value wherever the result has one, the same value as
// far as rounding in the result can tell, at enough points to tell; otherwise why not.
TidyOutcome CheckTidyForm(std::string_view result, const Magnitudes& magnitudes,
                          std::string_view tidy);
// The same, with the two texts prepared for evaluation by the caller.
TidyOutcome CheckTidyForm(const PointEvaluator& result, const Magnitudes& magnitudes,
                          const PointEvaluator& tidy);

}  // namespace dervala::tidy
