#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "language/language.h"

namespace dervala {

// Code of the plain SSE kind, as the engine is compiled, runs about twice as slow on some
// processors after code that used the upper halves of the wider AVX registers and left
// them so (Qt's painting does). The sweep clears them first; so may a caller before a
// stretch of work with the engine, such as inking a plot's columns. Nothing where the
// processor has no AVX.
void ClearUpperVectorState();

// How far rounding may have moved a value from the exact value of the steps that gave it.
struct RoundingBound {
  double error = 0;
  bool underflow = false;  // the value is 0, or below the normal doubles, by underflow
};

// An expression prepared once for evaluation at many x. EvaluateAt(x) gives exactly the
// value and the code of EvaluateAt on the expression with x substituted (SubstituteX),
// without writing, normalising and parsing the substituted text each time.
//
// Substitution writes a number made of digits and one point, in brackets after a minus
// sign when negative. Such a number contains no operator, no letter and a fixed bracket
// pattern, so every text of one sign parses into the same tree; only the leaves that
// are the number itself (with a sign of their own) change with x. The evaluator parses
// each sign's text once and replays the tree on the value that the number text reads
// back as. Expressions whose shape could depend on the digits (a number written against
// the substituted one, as in "2x", an upper-case "X", signs that fold again in a nested
// argument) and non-finite x keep the text path. Where the number written for x reads
// back as x itself (32 decimals or more, 1e-15 <= |x| < 1e15), x is used without writing
// it at all; with fewer decimals the number is rounded as the text would be, exactly.
// Since no text is written, the prepared programs give the substituted text's value even
// where that text would be longer than the length limit (a sum of thousands of x, each
// written with 32 decimals); an expression itself longer than the limit has no value
// anywhere, as no command accepts it.
//
// With parameters, the expression is prepared with their values written in
// (SubstituteParameters), once: a new value needs a new evaluator. The length limit holds
// for the expression as given, not for the longer text the values may make.
//
// Evaluation reads nothing but the prepared programs: one evaluator may serve several
// threads at once.
class PointEvaluator {
 public:
  PointEvaluator(std::string_view expression, int decimals, const Parameters* parameters = nullptr);
  ~PointEvaluator();
  PointEvaluator(const PointEvaluator&);
  PointEvaluator(PointEvaluator&&) noexcept;
  PointEvaluator& operator=(const PointEvaluator&);
  PointEvaluator& operator=(PointEvaluator&&) noexcept;

  // The evaluator of `minuend` - `subtrahend`: the program of each as it is, then the
  // subtraction, so that each of the two values is exactly what its own evaluator gives
  // (two curves compared where they meet), and no text longer than either is written
  // where both are prepared. Where one goes through its text, the difference does too,
  // as "(minuend)-(subtrahend)". Both are written with the same decimals.
  static PointEvaluator Difference(const PointEvaluator& minuend, const PointEvaluator& subtrahend);

  int EvaluateAt(double x, double& value) const;
  // EvaluateAt, and in `bound` how far rounding may have moved the value from the exact
  // value of its steps, and whether it underflowed (rounding_error.h); an error of NaN
  // where the value comes from the substituted text, whose steps are not followed.
  int EvaluateWithError(double x, double& value, RoundingBound& bound) const;
  // EvaluateAt at every x of `xs`, the same values and codes: codes[k] is 0 or the failure
  // at xs[k], and values[k] the value, or a quiet NaN where the point failed. The three
  // spans have one size. The plot's columns, the fit and the analysis of a range call this
  // rather than one point at a time: each step of the program runs over a block of points.
  void EvaluateSweep(std::span<const double> xs, std::span<double> values,
                     std::span<int> codes) const;
  // False when every point goes through the substituted text.
  bool Prepared() const { return m_bPrepared; }
  // Whether some finite x fails for length alone: the expression is longer than the limit,
  // or goes through the substituted text, which x's digits can make longer than it. A
  // caller that draws or analyses the text refuses it then, instead of showing a function
  // without values.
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
