#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysed_points.h"
#include "analysis_text.h"
#include "continuity.h"
#include "evaluate/evaluate.h"
#include "intersection.h"
#include "sketch.h"
#include "sketch_text.h"
#include "tangent.h"
#include "taylor.h"
#include "value_table.h"

// The analysis of a function over a range: its roots, extrema and inflection points, and the
// poles, jumps and holes on the way, found from the exact texts of its derivatives. The window
// and `dervala points` both call it; this header is all that other rooms see of analysis.
//
// The range is sampled in columns, as the plot draws it, and f, f′ and f″ are watched for a
// change of sign. A value within its rounding bound (evaluate/rounding_error.h) of 0 has no
// sign. Each change is narrowed by guarded Newton steps (sign_change.h) and judged: where f is
// continuous it is a root, extremum or inflection; where not, a pole, jump or hole. Roots lie
// between extrema and extrema between inflections, so the points of f″ are knots for f′ and
// those of f′ for f. Where a range holds more turns than a bounded number of points resolves
// (sin(x) over a million), the answer says it is incomplete. Two roots within one column whose
// f′ and f″ show nothing go unseen, as does a break no sample, sign change or step comes near.
namespace dervala {

// The texts for `function`: 0 and the texts, or the code of the derivative that could not be
// formed. f‴ is left out when only it fails. `parameters` stay names in the derivatives.
int FormAnalysedTexts(std::string_view function, AnalysedTexts& texts,
                      const Parameters* parameters = nullptr);

// The evaluators of f, f′, f″ (and f‴) prepared once for many ranges. They keep a working
// stack: one analyser serves one thread.
class FunctionAnalyser {
 public:
  // With `parameters`, the texts are evaluated with their values, prepared once here.
  explicit FunctionAnalyser(AnalysedTexts texts, const Parameters* parameters = nullptr);

  // The analyser of f - g: each derivative order is the difference of the two evaluators'
  // values (PointEvaluator::Difference), each with its own parameters.
  static FunctionAnalyser Difference(const FunctionAnalyser& f, const FunctionAnalyser& g);

  // The points in [from, to], sampled at from + (to - from) * k / columns for k = 0..columns.
  // Nothing when the range is empty or not finite or columns is not positive.
  Analysis Analyse(double from, double to, int columns) const;
  const AnalysedTexts& Texts() const { return m_texts; }
  // f (order 0), f′, f″ or f‴ (null where f‴ has no text), as the analysis evaluates it.
  const PointEvaluator* Evaluator(int order) const {
    return m_vEvaluators[static_cast<std::size_t>(order)].get();
  }

 private:
  FunctionAnalyser() = default;

  AnalysedTexts m_texts;
  // Null for f‴ without a text; written with 32 decimals as the plot does.
  std::vector<std::unique_ptr<PointEvaluator>> m_vEvaluators;
};

Analysis Analyse(const AnalysedTexts& texts, double from, double to, int columns,
                 const Parameters* parameters = nullptr);

}  // namespace dervala
