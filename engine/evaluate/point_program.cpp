#include "point_program.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "differentiate/differentiate.h"
#include "language/language.h"

namespace dervala {

namespace {

using Step = PointEvaluator::Step;
using Kind = Step::Kind;
using Program = PointEvaluator::Program;

// The text as substitution with `number` writes it, and where each number stands.
std::string Substitute(std::string_view text, std::string_view number,
                       std::vector<TextSpan>* spans) {
  std::string out;
  out.reserve(text.size() + number.size());
  for (char c : text) {
    if (c == 'x') {
      if (spans != nullptr) {
        spans->push_back({out.size(), out.size() + number.size()});
      }
      out += number;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

Kind Fused(Operator op, int form) {
  // form 0: below op top, 1: top op constant, 2: constant op top.
  static constexpr Kind kKinds[6][3] = {
      {Kind::kAdd, Kind::kAddConstant, Kind::kConstantAdd},
      {Kind::kSubtract, Kind::kSubtractConstant, Kind::kConstantSubtract},
      {Kind::kMultiply, Kind::kMultiplyConstant, Kind::kConstantMultiply},
      {Kind::kDivide, Kind::kDivideConstant, Kind::kConstantDivide},
      {Kind::kPower, Kind::kPowerConstant, Kind::kConstantPower},
      {Kind::kRemainder, Kind::kRemainderConstant, Kind::kConstantRemainder},
  };
  int row = 0;
  switch (op) {
    case Operator::kAdd:
      row = 0;
      break;
    case Operator::kSubtract:
      row = 1;
      break;
    case Operator::kMultiply:
      row = 2;
      break;
    case Operator::kDivide:
      row = 3;
      break;
    case Operator::kPower:
      row = 4;
      break;
    case Operator::kRemainder:
      row = 5;
      break;
    case Operator::kNone:
      break;
  }
  return kKinds[row][form];
}

// The recorded walk as steps. A constant operand moves into its operator: pushing a
// constant can neither fail nor change what the other operand does, so the operator
// meets the same values in the same order. An operator or a function whose operands are
// all constants is worked out here, with the very operations the walk applies, where it
// succeeds; where it fails, it stays, so that it fails when the walk would. A group with
// no sign is its inside.
Program Compile(const std::vector<RecordedStep>& recorded) {
  struct Operand {
    bool constant;
    std::size_t at;  // the step that pushed it
  };
  std::vector<Step> steps;
  std::vector<bool> dropped;
  std::vector<Operand> operands;
  const auto push = [&](const Step& step) {
    steps.push_back(step);
    dropped.push_back(false);
  };
  for (const RecordedStep& record : recorded) {
    Step step;
    switch (record.kind) {
      case RecordedStep::Kind::kConstant:
        step.kind = Kind::kConstant;
        step.constant = record.constant;
        operands.push_back({true, steps.size()});
        push(step);
        continue;
      case RecordedStep::Kind::kVariable:
      case RecordedStep::Kind::kNegatedVariable:
        step.kind =
            record.kind == RecordedStep::Kind::kVariable ? Kind::kNumber : Kind::kNegatedNumber;
        operands.push_back({false, steps.size()});
        push(step);
        continue;
      case RecordedStep::Kind::kFail:
        step.kind = Kind::kFail;
        step.code = record.code;
        push(step);
        break;
      case RecordedStep::Kind::kFunction: {
        step.kind = record.sign < 0 ? Kind::kNegatedFunction : Kind::kFunction;
        step.evaluate = kNumericRules[static_cast<std::size_t>(record.function)];
        step.sweep = kFunctionSweeps[static_cast<std::size_t>(record.function)]
                                    [step.kind == Kind::kNegatedFunction ? 1 : 0];
        step.sign = record.sign;
        step.function = record.function;
        Operand& argument = operands.back();
        if (argument.constant) {
          Step& pushed = steps[argument.at];
          if (double value = 0; ApplyFunction(step, pushed.constant, value) == 0) {
            pushed.constant = value;
            continue;
          }
        } else if (record.function == 0 && step.kind == Kind::kFunction) {
          continue;
        }
        argument = {false, steps.size()};
        push(step);
        continue;
      }
      case RecordedStep::Kind::kOperator: {
        const Operand right = operands.back();
        operands.pop_back();
        Operand& left = operands.back();
        if (left.constant && right.constant) {
          Step& pushed = steps[left.at];
          if (double value = 0;
              ApplyOperator(record.op, pushed.constant, steps[right.at].constant, value) == 0) {
            pushed.constant = value;
            dropped[right.at] = true;
            continue;
          }
        }
        int form = 0;
        if (right.constant && !left.constant) {
          form = 1;
          step.constant = steps[right.at].constant;
          dropped[right.at] = true;
        } else if (left.constant && !right.constant) {
          form = 2;
          step.constant = steps[left.at].constant;
          dropped[left.at] = true;
        }
        step.kind = Fused(record.op, form);
        if (step.kind == Kind::kPowerConstant && (step.constant == 2 || step.constant == 3)) {
          step.kind = step.constant == 2 ? Kind::kSquare : Kind::kCube;
        }
        left = {false, steps.size()};
        push(step);
        continue;
      }
    }
    break;  // a failure ends the program
  }
  Program program;
  std::size_t depth = 0;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    if (dropped[k]) {
      continue;
    }
    const Step& step = steps[k];
    switch (step.kind) {
      case Kind::kConstant:
      case Kind::kNumber:
      case Kind::kNegatedNumber:
        program.depth = std::max(program.depth, ++depth);
        break;
      case Kind::kAdd:
      case Kind::kSubtract:
      case Kind::kMultiply:
      case Kind::kDivide:
      case Kind::kPower:
      case Kind::kRemainder:
        --depth;
        break;
      default:
        break;
    }
    program.steps.push_back(step);
  }
  // A program ends in a failure or with its value on the stack.
  Step end;
  end.kind = Kind::kEnd;
  if (depth == 0 && (program.steps.empty() || program.steps.back().kind != Kind::kFail)) {
    end.kind = Kind::kFail;
    end.code = kNotNumeric;
  }
  program.steps.push_back(end);
  // A number pushed right before a step is pushed by that step.
  std::vector<Step> merged;
  for (const Step& step : program.steps) {
    if (!merged.empty() && merged.back().push == Step::Push::kNothing &&
        (merged.back().kind == Kind::kNumber || merged.back().kind == Kind::kNegatedNumber)) {
      const Step::Push push =
          merged.back().kind == Kind::kNumber ? Step::Push::kNumber : Step::Push::kNegatedNumber;
      merged.back() = step;
      merged.back().push = push;
      continue;
    }
    merged.push_back(step);
  }
  program.steps = std::move(merged);
  return program;
}

}  // namespace

bool PrepareProgram(std::string_view normalized, std::string_view number, bool negative,
                    Program& program) {
  std::vector<TextSpan> spans;
  const std::string text = Substitute(normalized, number, &spans);
  std::vector<RecordedStep> recorded;
  const bool prepared = RecordEvaluation(text, spans, negative, recorded);
  program = Compile(recorded);
  return prepared;
}

}  // namespace dervala
