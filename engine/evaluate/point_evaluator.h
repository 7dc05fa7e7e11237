#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "language/language.h"

namespace dervala {

// SSE code runs about twice as slow on some processors after code that left the upper AVX
// halves dirty (Qt's painting does). The sweep clears them first; so may a caller before a
// stretch of engine work. Nothing where the processor has no AVX.
void ClearUpperVectorState();

// How far rounding may have moved a value from the exact value of the steps that gave it.
struct RoundingBound {
  double error = 0;
  bool underflow = false;  // the value is 0, or below the normal doubles, by underflow
};

// An expression prepared once for evaluation at many x. EvaluateAt(x) gives exactly the
// value and code of EvaluateAt on the text with x substituted (SubstituteX), without writing
// and parsing that text each time.
//
// A substituted number has digits, one point, and brackets when negative, so every text of
// one sign parses into the same tree: each sign's tree is parsed once and replayed on the
// number's value. Shapes that could depend on the digits ("2x", "X", signs that fold again
// in a nested argument) and non-finite x keep the text path. Where the number reads back as
// x itself (32 decimals or more, 1e-15 <= |x| < 1e15) x is used unwritten; with fewer
// decimals it is rounded exactly as the text would be. Prepared programs thus give a value
// even where the substituted text would pass the length limit; an expression itself over
// the limit has no value anywhere.
//
// Parameters are written in once (SubstituteParameters): a new value needs a new evaluator,
// and the length limit holds for the expression as given. Evaluation only reads the
// programs: one evaluator may serve several threads at once.
class PointEvaluator {
 public:
  PointEvaluator(std::string_view expression, int decimals, const Parameters* parameters = nullptr);
  ~PointEvaluator();
  PointEvaluator(const PointEvaluator&);
  PointEvaluator(PointEvaluator&&) noexcept;
  PointEvaluator& operator=(const PointEvaluator&);
  PointEvaluator& operator=(PointEvaluator&&) noexcept;

  // `minuend` - `subtrahend` as each program's value, then the subtraction, so that both
  // values are exactly their own evaluators' (curves compared where they meet). Where one
  // goes through its text, so does the difference, as "(minuend)-(subtrahend)". Both must
  // have the same decimals.
  static PointEvaluator Difference(const PointEvaluator& minuend, const PointEvaluator& subtrahend);

  int EvaluateAt(double x, double& value) const;
  // EvaluateAt, and in `bound` how far rounding may have moved the value from the exact
  // value of its steps, and whether it underflowed (rounding_error.h); an error of NaN
  // where the value comes from the substituted text, whose steps are not followed.
  int EvaluateWithError(double x, double& value, RoundingBound& bound) const;
  // EvaluateAt at every x of `xs`, the same values and codes: codes[k] is 0 or the failure
  // at xs[k], values[k] the value or a quiet NaN where it failed. The three spans have one
  // size. Faster than point by point: each step runs over a block.
  void EvaluateSweep(std::span<const double> xs, std::span<double> values,
                     std::span<int> codes) const;
  // False when every point goes through the substituted text.
  bool Prepared() const { return m_bPrepared; }
  // Whether some finite x fails for length alone (the expression is over the limit, or goes
  // through the text, which x's digits can lengthen): callers that draw or analyse refuse
  // it rather than show a function without values.
  bool MayBeTooLong() const;

  // One instruction of a prepared program, and the program of one sign of the number.
  struct Step;
  struct Program {
    std::vector<Step> steps;
    std::size_t depth = 0;  // the most values it holds at once
    std::size_t kept = 0;   // values kept for kReuse
  };
  // The program that x takes when it reads x as x itself (to within 5e-33, where 32
  // decimals round a smaller x), for the interval evaluation of a range of x; null where
  // x goes through the text, fails on its length, or is rounded to fewer decimals.
  const Program* ExactProgramAt(double x) const;

 private:
  PointEvaluator() = default;

  // Which program x takes and the number it reads as, or the length limit, or the text.
  enum class Path : unsigned char;
  Path PathAt(double x, double& number) const;
  Path WrittenPathAt(double x, double& number) const;
  int EvaluateText(double x, double& value) const;

  std::string m_strExpression;
  int m_nDecimals = 0;
  bool m_bPrepared = false;
  bool m_bDirect = false;        // x is its own number from 1e-15 to 1e15
  bool m_bTooLong = false;       // the expression is longer than the length limit
  std::size_t m_nVariables = 0;  // occurrences of "x"
  Program m_positive;
  Program m_negative;
};

}  // namespace dervala
