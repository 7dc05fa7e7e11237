#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "expression_stack.h"

namespace dervala {

// An expression prepared once for evaluation at many x. EvaluateAt(x) gives exactly the
// value and the code of EvaluateAtX(expression, x, decimals) called outside any other
// engine call, without writing, normalising and parsing the substituted text each time.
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
// it at all.
class PointEvaluator {
 public:
  PointEvaluator(std::string_view expression, int decimals);

  int EvaluateAt(double x, double& value) const;
  // EvaluateAt at every x of `xs`, the same values and codes: codes[k] is 0 or the failure
  // at xs[k], and values[k] the value, or a quiet NaN where the point failed. The three
  // spans have one size. The plot's columns, the fit and the analysis of a range call this
  // rather than one point at a time.
  void EvaluateSweep(std::span<const double> xs, std::span<double> values,
                     std::span<int> codes) const;
  // False when every point goes through the substituted text.
  bool Prepared() const { return m_bPrepared; }

  struct Instruction {
    enum class Kind { kConstant, kVariable, kNegatedVariable, kFail, kOperator, kFunction };
    Kind kind = Kind::kConstant;
    double constant = 0;            // kConstant
    int code = 0;                   // kFail
    Operator op = Operator::kNone;  // kOperator
    int function = 0;               // kFunction
    int sign = 1;                   // kFunction
  };
  // The postfix program of one sign of the substituted number.
  struct Program {
    std::vector<Instruction> instructions;
  };

 private:
  int Run(const Program& program, double number, double& value) const;

  std::string m_strExpression;
  int m_nDecimals;
  bool m_bPrepared = false;
  bool m_bNeverTooLong = false;  // no x in the fast range can make the text too long
  std::size_t m_nVariables = 0;  // occurrences of "x"
  Program m_positive;
  Program m_negative;
  mutable std::vector<double> m_vStack;
};

}  // namespace dervala
