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

// The analysis of a function over a range: its roots, extrema and inflection points, and
// the poles, jumps and holes on the way, found from the exact texts of its derivatives.
// The window marks them on the plot; `dervala points` lists them. Both call this same code.
// This is the face of the analysis room: with the points' data, their lines, continuity,
// tangents and the intersections of two curves that it includes, it is all that other
// rooms and folders see of it.
//
// The range is sampled in columns, as the plot draws it, and each function (f, f′, f″) is
// watched for a change of sign from one sample to the next. A sign counts only where
// rounding cannot have made it: every value has a bound on its rounding error
// (evaluate/rounding_error.h), and a value within it of 0 has no sign (the f″ of abs(x-2), 0 but
// for ±1e-17; an underflowed e^(1/x) left of 0, 0 but for the smallest doubles). Each change is
// narrowed down to full double precision by Newton steps on the next derivative's text,
// guarded by halving (sign_change.h), and then judged: where the function is continuous,
// the change is a root of it; where it is not, it is a pole or a jump of it. So:
// - a root of f is a sign change of f where f is continuous;
// - an extremum is a sign change of f′ where f is continuous, a minimum when f′ goes from
//   - to +; f′ itself may jump there (the corner of abs(x) is a minimum);
// - an inflection point is a sign change of f″ where f is continuous;
// - a sign change of f, f′ or f″ where f is not continuous is a pole of f when |f| still
//   grows as it nears the break, a jump of f when its sides differ by more than rounding
//   explains ("from 0 to 0" is none), and a hole where f has no value at one point that
//   both sides go to (sin(x)/x at 0, with its limit);
// - f reaching zero without crossing ((x-1)^2 at 1, written out or not) shows as an
//   extremum where f is 0 within its error, or within what its slopes allow it to change
//   to the next double: it is listed as a root too;
// - a column over which f changes by more than 4 times what its slope at the ends
//   allows, and a sample where f alone has no value, are searched for a break as well:
//   that finds the jumps of sign(x)+2, the pole of 1/x and the hole of x/x sampled at 0;
// - where f has values at one sample and none at the next, its domain ends between them:
//   followed there, the end is a root where f goes to 0 and has a value (sqrt(x) at 0,
//   not sqrt(x)*ln(x)), and a pole where it grows without bound (1/sqrt(x) at 0);
// - where f's values grow past the largest double, a pole is where they leap there from
//   values far below it or from none (e^(1/x) just right of 0).
// Points are placed at the x written shortest where the evidence leaves a choice: the
// poles of 1/(x^2-4) at -2 and 2, the root of the written-out (x-1)^3 at 1, whose values
// are rounding noise from 0.99999 to 1.00001.
//
// Roots lie between extrema, and extrema between inflection points: the points of f″ are
// knots where f′ is watched too, and those of f′ where f is (x^3-3*x over a million either
// side keeps its roots at ±1.73 and its extrema at ±1 within one column). Every column is
// checked to tell the sign changes of f″ apart: f runs smoothly over it (its slopes
// integrate to its change), or f″ and f′ run one way there as f‴ and f″ tell, or the
// column is halved (or cut where f‴ changes sign) until each part does, or what is left is
// a break. Where a range holds more turns than that can resolve within a bounded number of
// points (sin(x) over a million), the answer says that it is incomplete.
//
// Continuity is told by the test the plot's drawing uses to keep lines off poles and jumps
// (ClassifyStep and ClassifyEnd in continuity.h, asked through function_breaks.h): between
// the points two units in the last place either side of the found x (or a millionth of the
// column), a line with the exact slopes at its ends must fit the function to within a
// thousandth of its change over the column and the rounding of its values, or fit after
// halving. Extrema and inflections within a column of a pole or a jump are passed over,
// where the derivative texts lose their digits to cancellation. Two roots within one
// column whose f′ and f″ show nothing go unseen (the window's columns are one pixel wide),
// and so does a hole or a pole that no sample, sign change or step comes near.
namespace dervala {

// The texts for `function`: 0 and the texts, or the code of the derivative that could not
// be formed (its message is ErrorText's). f‴ is left out when only it fails. The names of
// `parameters` are constants of the derivatives, which keep them as names; their values
// do not matter here (a new value needs no new texts).
int FormAnalysedTexts(std::string_view function, AnalysedTexts& texts,
                      const Parameters* parameters = nullptr);

// The evaluators of f, f′, f″ (and f‴) prepared once, for analyses of many ranges. The
// evaluators keep a working stack: one analyser serves one thread.
class FunctionAnalyser {
 public:
  // With `parameters`, the texts are evaluated with their values, prepared once here.
  explicit FunctionAnalyser(AnalysedTexts texts, const Parameters* parameters = nullptr);

  // The analyser of f - g: its texts are "(f)-(g)", "(f′)-(g′)", "(f″)-(g″)" (and f‴ where
  // both have one), each evaluated as the two evaluators give their values, then
  // subtracted (PointEvaluator::Difference), with the parameters' values each was given.
  static FunctionAnalyser Difference(const FunctionAnalyser& f, const FunctionAnalyser& g);

  // The points in [from, to], sampled at from + (to - from) * k / columns for k = 0 to
  // columns (from the ends' shares where the width is too large for a double). Nothing
  // when the range is empty or not finite or columns is not positive.
  Analysis Analyse(double from, double to, int columns) const;
  const AnalysedTexts& Texts() const { return m_texts; }
  // f (order 0), f′, f″ or f‴ (null where f‴ has no text), as the analysis evaluates it.
  const PointEvaluator* Evaluator(int order) const {
    return m_vEvaluators[static_cast<std::size_t>(order)].get();
  }

 private:
  FunctionAnalyser() = default;

  AnalysedTexts m_texts;
  // f, f′, f″ and f‴ (null without its text), written with 32 decimals as the plot does.
  std::vector<std::unique_ptr<PointEvaluator>> m_vEvaluators;
};

Analysis Analyse(const AnalysedTexts& texts, double from, double to, int columns,
                 const Parameters* parameters = nullptr);

}  // namespace dervala
