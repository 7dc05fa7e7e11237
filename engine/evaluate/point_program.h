#pragma once

// The prepared evaluator's programs: what a step does, and how the calculation's walk as
// RecordEvaluation writes it down becomes one. point_evaluator.cpp runs them.

#include <cstdint>
#include <string_view>

#include "language/language.h"
#include "point_evaluator.h"

namespace dervala {

// A stack machine whose arithmetic is written out per operator, and whose operators with a
// constant operand take it from the instruction instead of the stack.
struct PointEvaluator::Step {
  enum class Kind : std::uint8_t {
    kConstant,       // push `constant`
    kNumber,         // push the number that x is written as
    kNegatedNumber,  // push its negation: a leaf "-x"
    kFail,           // every x fails here with `code`
    // Below the top, the top: they become one.
    kAdd,
    kSubtract,
    kMultiply,
    kDivide,
    kPower,
    kRemainder,
    // The top and `constant`.
    kAddConstant,
    kSubtractConstant,
    kMultiplyConstant,
    kDivideConstant,
    kPowerConstant,
    kRemainderConstant,
    // `constant` and the top.
    kConstantAdd,
    kConstantSubtract,
    kConstantMultiply,
    kConstantDivide,
    kConstantPower,
    kConstantRemainder,
    kSquare,           // the top to the power 2, as pow gives it
    kCube,             // the top to the power 3
    kFunction,         // the top through `evaluate`
    kNegatedFunction,  // the same, times `sign`
    // A part that comes back (sin(x) in sin(x)*x^(sin(x)-1)) is worked out once, kept in
    // slot `code` and pushed again; a failed first value ended the point already.
    kKeep,   // the top is kept in the slot, and stays on the stack
    kReuse,  // push the slot's value
    kEnd,    // the top is the value
  };
  // A number step merged into the next step, pushed before it runs: a turn of the loop less.
  enum class Push : std::uint8_t { kNothing, kNumber, kNegatedNumber };
  Kind kind = Kind::kConstant;
  Push push = Push::kNothing;
  int code = 0;
  double constant = 0;
  double sign = -1;  // kNegatedFunction
  int function = 0;  // kFunction, kNegatedFunction: the index in kFunctionTable
  int (*evaluate)(double argument, double& value) = nullptr;
  FunctionSweep sweep = nullptr;  // `evaluate` over a block of points, with the sign
};

// A function leaf's value times the leaf's sign, as the walk has it. The sign is a value the
// compiler does not know: a known -1 would become a negation, which flips a NaN's sign where
// the walk's multiplication keeps it. Times 1 changes no bit and is left out.
inline int ApplyFunction(const PointEvaluator::Step& step, double argument, double& value) {
  double result = 0;
  if (const int code = step.evaluate(argument, result); code < 0) {
    return code;
  }
  value = step.kind == PointEvaluator::Step::Kind::kNegatedFunction ? result * step.sign : result;
  return 0;
}

// The operator of an operator step, whichever of its operands is a constant; kNone for
// every other step.
inline Operator OperatorOf(PointEvaluator::Step::Kind kind) {
  using Kind = PointEvaluator::Step::Kind;
  switch (kind) {
    case Kind::kAdd:
    case Kind::kAddConstant:
    case Kind::kConstantAdd:
      return Operator::kAdd;
    case Kind::kSubtract:
    case Kind::kSubtractConstant:
    case Kind::kConstantSubtract:
      return Operator::kSubtract;
    case Kind::kMultiply:
    case Kind::kMultiplyConstant:
    case Kind::kConstantMultiply:
      return Operator::kMultiply;
    case Kind::kDivide:
    case Kind::kDivideConstant:
    case Kind::kConstantDivide:
      return Operator::kDivide;
    case Kind::kPower:
    case Kind::kPowerConstant:
    case Kind::kConstantPower:
    case Kind::kSquare:
    case Kind::kCube:
      return Operator::kPower;
    case Kind::kRemainder:
    case Kind::kRemainderConstant:
    case Kind::kConstantRemainder:
      return Operator::kRemainder;
    case Kind::kConstant:
    case Kind::kNumber:
    case Kind::kNegatedNumber:
    case Kind::kFail:
    case Kind::kFunction:
    case Kind::kNegatedFunction:
    case Kind::kKeep:
    case Kind::kReuse:
    case Kind::kEnd:
      break;
  }
  return Operator::kNone;
}

// The program of `normalized` with x written as `number`, bracketed when `negative`; false
// when it could depend on more than x's sign (every point then goes through the text).
bool PrepareProgram(std::string_view normalized, std::string_view number, bool negative,
                    PointEvaluator::Program& program);

}  // namespace dervala
