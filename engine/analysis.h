#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "point_evaluator.h"

// The analysis of a function over a range: its roots, extrema and inflection points, and
// the poles and jumps on the way, found from the exact texts of its derivatives. The window
// marks them on the plot; `dervala points` lists them. Both call this same code.
//
// The range is sampled in columns, as the plot draws it, and each function (f, f′, f″) is
// watched for a change of sign from one sample to the next. Each change is narrowed down
// to full double precision by Newton steps on the next derivative's text, guarded by
// halving (sign_change.h), and then judged: where the function is continuous, the change
// is a root of it; where it is not, it is a pole or a jump of it. So:
// - a root of f is a sign change of f where f is continuous;
// - an extremum is a sign change of f′ where f is continuous, a minimum when f′ goes from
//   - to +; f′ itself may jump there (the corner of abs(x) is a minimum);
// - an inflection point is a sign change of f″ where f is continuous;
// - a sign change of f, f′ or f″ where f is not continuous is a pole of f when |f| still
//   grows as it nears the break, else a jump of f;
// - f touching zero without crossing (x^2 at 0) shows as an extremum where f is 0 to
//   within a billionth of its size at the column's ends: it is listed as a root too;
// - a column over which f changes by more than 4 times what its slope at the ends
//   allows, and the sample where f alone has no value, are searched for a break as well:
//   that finds the jumps of sign(x)+2 and the pole of 1/x sampled at 0 itself;
// - where f has values at one sample and none at the next, its domain ends between them:
//   followed there, the end is a root where f goes to 0 (sqrt(x) at 0) and a pole where
//   it grows without bound (1/sqrt(x) at 0), wherever the samples fall.
// Continuity is told by the test the plot's drawing uses to keep lines off poles and jumps
// (ClassifyStep and ClassifyEnd in continuity.h, asked through function_breaks.h): between
// the points two units in the last place either side of the found x, a line with the
// exact slopes at its ends must fit the function to within a thousandth of its change over
// the column, or fit after halving; what never fits is a jump, or a pole where |f| still
// grows toward it. A root's neighbours differ from it by next to nothing. Sign changes of
// rounding noise (the f″ of abs(x-2), 0 but for ±1e-17) are passed over, and so are
// extrema and inflections within a column of a pole or a jump, where the derivative texts
// lose their digits to cancellation. Two roots within one column go unseen (the window's
// columns are one pixel wide), and so does a pole where neither f, f′ nor f″ changes sign
// and no sample falls beside f's domain.
namespace dervala {

// f as plotted and its derivatives, each formed from the one before as Differentiate
// forms it (CalculateAndDifferentiateTimes).
struct AnalysedTexts {
  std::string function;
  std::string first;
  std::string second;
  // Newton steps on roots of f″ use it; without it they are secant steps.
  std::optional<std::string> third;
};

// The texts for `function`: 0 and the texts, or the code of the derivative that could not
// be formed (its message is ErrorText's). f‴ is left out when only it fails.
int FormAnalysedTexts(std::string_view function, AnalysedTexts& texts);

// A hole is a point where f has no value but a limit, the same from both sides (sin(x)/x
// at 0): `value` holds the limit.
enum class PointKind { kRoot, kMinimum, kMaximum, kInflection, kPole, kJump, kHole };

// How a point was found, in the terms a student can check by hand.
struct PointSearch {
  enum class Way {
    kSignChange,  // the watched function changes sign between two samples: narrowed
    kZeroSample,  // the watched function is exactly 0 at a sample, of opposite signs beside
    kEndZero,     // f is exactly 0 at a sample at the end of the range or of its domain
    kTouch,       // f touches zero where f′ changes sign: the extremum there, `order` 1
    kStep,        // f changes over a column by more than its slope allows: halved down
    kNoValue,     // f has no value at a sample but has values beside it
    kDomainEnd,   // f has values at one sample and none at the next: followed to its end
    kOverflow,    // f's values are too large for a double at a stretch of samples
  };
  Way way = Way::kSignChange;
  int order = 0;  // the watched function: 0 for f, 1 for f′, 2 for f″
  // The samples between which the change was seen (for kZeroSample, the samples beside
  // the zero; for kEndZero, both the one sample beside it).
  double left = 0;
  double leftValue = 0;
  double right = 0;
  double rightValue = 0;
  int newtonSteps = 0;         // on the text of the next derivative, or secant steps without it
  int bisectionSteps = 0;      // of the narrowing of a sign change
  bool secant = false;         // no text of the next derivative: secant steps instead of Newton's
  bool watchedBreaks = false;  // the watched function jumps or has a pole there itself
};

struct MarkedPoint {
  PointKind kind = PointKind::kRoot;
  double x = 0;
  // f(x); for a pole or a jump, f just left and just right of x (NaN where it has none)
  double value = 0;
  double left = 0;
  double right = 0;
  PointSearch search;
};

struct Analysis {
  // Every point found, in the order of x; at one x a root comes before an extremum.
  std::vector<MarkedPoint> points;
  // False where f, f′ or f″ changes sign in more places than the columns can tell apart,
  // so that `points` lists some of them only.
  bool complete = true;
};

// The evaluators of f, f′, f″ (and f‴) prepared once, for analyses of many ranges. The
// evaluators keep a working stack: one analyser serves one thread.
class FunctionAnalyser {
 public:
  explicit FunctionAnalyser(AnalysedTexts texts);

  // The points in [from, to], sampled at from + (to - from) * k / columns for k = 0 to
  // columns. Nothing when the range is empty or not finite or columns is not positive.
  Analysis Analyse(double from, double to, int columns) const;
  const AnalysedTexts& Texts() const { return m_texts; }

 private:
  AnalysedTexts m_texts;
  // f, f′, f″ and f‴ (null without its text), written with 32 decimals as the plot does.
  std::vector<std::unique_ptr<PointEvaluator>> m_vEvaluators;
};

Analysis Analyse(const AnalysedTexts& texts, double from, double to, int columns);

}  // namespace dervala
