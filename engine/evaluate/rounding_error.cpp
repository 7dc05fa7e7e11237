#include "rounding_error.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "differentiate/differentiate.h"
#include "point_program.h"

namespace dervala {

namespace {

using Step = PointEvaluator::Step;
using Kind = Step::Kind;

constexpr double kUnit = std::numeric_limits<double>::epsilon();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();
constexpr double kSmallestNormal = std::numeric_limits<double>::min();
// An operand's error below this share of it moves a function's value alike either way.
constexpr double kOneSided = 0x1p-20;
// Integers up to this size are exact in a double.
constexpr double kExactIntegers = 9007199254740992.0;

// No default values: the run's stack is not cleared before each run.
struct Bounded {
  double value;
  double error;
  bool underflow;  // the value is 0 or below the normal doubles by underflow
};

// A result below the normal doubles owes that to underflow where its own step or an
// operand underflowed; 1 + e^-1000 is 1, with nothing lost that matters.
bool Underflows(double result, bool own, bool operands) {
  return std::fabs(result) < kSmallestNormal && (own || operands);
}

// A result below the normal doubles lost digits to underflow, or all of them: 0 from
// operands that are not 0 is no exact zero.
double UnderflowError(double result, bool exactZero) {
  if (result == 0) {
    return exactZero ? 0 : kTiny;
  }
  return std::fabs(result) < kSmallestNormal ? 2 * kTiny : 0;
}

Bounded Constant(double constant) {
  const bool exact = constant == std::trunc(constant) && std::fabs(constant) <= kExactIntegers;
  return {constant, exact ? 0 : kUnit / 2 * std::fabs(constant), false};
}

Bounded Add(const Bounded& a, const Bounded& b) {
  const double sum = a.value + b.value;
  // The rounding of the sum itself, exactly (Knuth's two-sum).
  const double bPart = sum - a.value;
  const double rounding = (a.value - (sum - bPart)) + (b.value - bPart);
  const double own = std::isfinite(rounding) ? std::fabs(rounding) : kUnit * std::fabs(sum);
  return {sum, a.error + b.error + own, Underflows(sum, false, a.underflow || b.underflow)};
}

Bounded Multiply(const Bounded& a, const Bounded& b) {
  const double product = a.value * b.value;
  const double rounding = std::fma(a.value, b.value, -product);
  const double own = std::isfinite(rounding) ? std::fabs(rounding) : kUnit * std::fabs(product);
  const double carried =
      std::fabs(a.value) * b.error + std::fabs(b.value) * a.error + a.error * b.error;
  const double lost = UnderflowError(product, a.value == 0 || b.value == 0);
  return {product, carried + own + lost, Underflows(product, lost > 0, a.underflow || b.underflow)};
}

// The quotient, or the failure of a zero divisor; a divisor within its error of 0 leaves
// the quotient unknown.
int Divide(const Bounded& a, const Bounded& b, Bounded& result) {
  if (b.value == 0) {
    return kDivideByZero;
  }
  const double quotient = a.value / b.value;
  const double remainder = std::fma(-quotient, b.value, a.value);
  double own = std::fabs(remainder / b.value);
  if (!std::isfinite(own)) {
    own = kUnit * std::fabs(quotient);
  }
  const double size = std::fabs(b.value);
  const double carried =
      b.error < size ? (a.error + std::fabs(quotient) * b.error) / (size - b.error) : kInfinity;
  const double lost = UnderflowError(quotient, a.value == 0);
  result = {quotient, 2 * kUnit * own + own + carried + lost,
            Underflows(quotient, lost > 0, a.underflow || b.underflow)};
  return 0;
}

// How far `apply` moves from `result` with each operand moved by its error, summed; infinite
// where a moved operand has no value. For a `continuous` one a sub-ULP error is scaled from
// a one-ULP move.
template <class Apply>
double ChangeAcross(const Bounded& a, const Bounded& b, double result, Apply apply,
                    bool continuous = true) {
  // How far the value moves at the moved operands; infinite where it has none there.
  const auto moved = [&](double x, double y) {
    double value = 0;
    if (apply(x, y, value) < 0 || std::isnan(value)) {
      return kInfinity;
    }
    return std::fabs(value - result);
  };
  // An error far below its operand moves the value alike either way, to first order: one
  // side, taken twice, tells it.
  const auto across = [continuous](double value, double error, auto at) {
    if (error == 0) {
      return 0.0;
    }
    if (continuous && error <= kOneSided * std::fabs(value)) {
      // Moved by at least a unit in the last place, or it may round back to itself (1 and
      // its error 1e-16), and scaled back to the error.
      const double size = std::fabs(value);
      const double step = std::max(error, std::nextafter(size, kInfinity) - size);
      return 2 * at(value + step) * (error / step);
    }
    return std::max(at(value - error), at(value + error));
  };
  const double change = across(a.value, a.error, [&](double x) { return moved(x, b.value); }) +
                        across(b.value, b.error, [&](double y) { return moved(a.value, y); });
  return std::isnan(change) ? kInfinity : change;
}

int BinaryOperator(Operator op, const Bounded& a, const Bounded& b, Bounded& result) {
  switch (op) {
    case Operator::kAdd:
      result = Add(a, b);
      return 0;
    case Operator::kSubtract:
      result = Add(a, Bounded{-b.value, b.error, b.underflow});
      return 0;
    case Operator::kMultiply:
      result = Multiply(a, b);
      return 0;
    case Operator::kDivide:
      return Divide(a, b, result);
    case Operator::kPower:
    case Operator::kRemainder:
    case Operator::kNone:
      break;
  }
  double value = 0;
  if (const int code = ApplyOperator(op, a.value, b.value, value); code < 0) {
    return code;
  }
  const auto apply = [op](double x, double y, double& moved) {
    return ApplyOperator(op, x, y, moved);
  };
  // A power of 0 is no underflow; a remainder of whole numbers is exact; a square's own
  // rounding is worked out exactly, as a product's is.
  const bool exactZero = op == Operator::kRemainder || a.value == 0;
  double own = op == Operator::kRemainder ? 0 : kUnit * std::fabs(value);
  if (op == Operator::kPower && b.value == 2 && b.error == 0) {
    const double rounding = std::fma(a.value, a.value, -value);
    own = std::isfinite(rounding) ? std::fabs(rounding) : own;
  }
  const double lost = UnderflowError(value, exactZero);
  // A remainder steps at whole numbers, which an operand that rounds back to itself does
  // not reach.
  const bool continuous = op != Operator::kRemainder;
  result = {value, ChangeAcross(a, b, value, apply, continuous) + own + lost,
            Underflows(value, lost > 0, a.underflow || b.underflow)};
  return 0;
}

int Function(const Step& step, const Bounded& a, Bounded& result) {
  double value = 0;
  if (const int code = ApplyFunction(step, a.value, value); code < 0) {
    return code;
  }
  const auto apply = [&step](double x, double, double& moved) {
    return ApplyFunction(step, x, moved);
  };
  const double error =
      ChangeAcross(a, Bounded{0, 0, false}, value, apply) + kUnit * std::fabs(value);
  double lost = 0;
  if (value == 0 && a.value != 0) {
    // Exactly 0 where the neighbours are not (sin(0), sqrt(0)) is an exact zero; 0 where
    // they are 0 too (sech(800)) has underflowed.
    double below = 0;
    double above = 0;
    const bool belowZero =
        ApplyFunction(step, std::nextafter(a.value, -kInfinity), below) >= 0 && below == 0;
    const bool aboveZero =
        ApplyFunction(step, std::nextafter(a.value, kInfinity), above) >= 0 && above == 0;
    lost = UnderflowError(value, !(belowZero || aboveZero));
  } else {
    lost = UnderflowError(value, true);
  }
  result = {value, error + lost, Underflows(value, lost > 0, a.underflow)};
  return 0;
}

int RunOn(const PointEvaluator::Program& program, double number, double& value,
          RoundingBound& bound, Bounded* stack) {
  Bounded* end = stack;  // one past the top
  for (const Step& step : program.steps) {
    switch (step.push) {
      case Step::Push::kNothing:
        break;
      case Step::Push::kNumber:
        *end++ = {number, 0, false};
        break;
      case Step::Push::kNegatedNumber:
        *end++ = {-number, 0, false};
        break;
    }
    int code = 0;
    switch (step.kind) {
      case Kind::kConstant:
        *end++ = Constant(step.constant);
        break;
      case Kind::kNumber:
        *end++ = {number, 0, false};
        break;
      case Kind::kNegatedNumber:
        *end++ = {-number, 0, false};
        break;
      case Kind::kFail:
        return step.code;
      case Kind::kAdd:
      case Kind::kSubtract:
      case Kind::kMultiply:
      case Kind::kDivide:
      case Kind::kPower:
      case Kind::kRemainder:
        code = BinaryOperator(OperatorOf(step.kind), end[-2], end[-1], end[-2]);
        --end;
        break;
      case Kind::kAddConstant:
      case Kind::kSubtractConstant:
      case Kind::kMultiplyConstant:
      case Kind::kDivideConstant:
      case Kind::kPowerConstant:
      case Kind::kRemainderConstant:
        code = BinaryOperator(OperatorOf(step.kind), end[-1], Constant(step.constant), end[-1]);
        break;
      case Kind::kConstantAdd:
      case Kind::kConstantSubtract:
      case Kind::kConstantMultiply:
      case Kind::kConstantDivide:
      case Kind::kConstantPower:
      case Kind::kConstantRemainder:
        code = BinaryOperator(OperatorOf(step.kind), Constant(step.constant), end[-1], end[-1]);
        break;
      case Kind::kSquare:
      case Kind::kCube:
        // pow's value, which the run's product is the very bits of (power_products.h).
        code = BinaryOperator(Operator::kPower, end[-1],
                              Constant(step.kind == Kind::kSquare ? 2 : 3), end[-1]);
        break;
      case Kind::kFunction:
      case Kind::kNegatedFunction:
        code = Function(step, end[-1], end[-1]);
        break;
      case Kind::kKeep:
        stack[program.depth + static_cast<std::size_t>(step.code)] = end[-1];
        break;
      case Kind::kReuse:
        *end++ = stack[program.depth + static_cast<std::size_t>(step.code)];
        break;
      case Kind::kEnd:
        value = end[-1].value;
        bound.error = 2 * end[-1].error;
        if (!std::isfinite(bound.error)) {
          bound.error = kInfinity;
        }
        bound.underflow = end[-1].underflow;
        return 0;
    }
    if (code < 0) {
      return code;
    }
  }
  return kNotNumeric;
}

}  // namespace

int RunWithRoundingError(const PointEvaluator::Program& program, double number, double& value,
                         RoundingBound& bound) {
  // The values kept for reuse stand above the stack.
  constexpr std::size_t kLocalDepth = 64;
  if (program.depth + program.kept > kLocalDepth) {
    std::vector<Bounded> stack(program.depth + program.kept);
    return RunOn(program, number, value, bound, stack.data());
  }
  std::array<Bounded, kLocalDepth> stack;
  return RunOn(program, number, value, bound, stack.data());
}

}  // namespace dervala
