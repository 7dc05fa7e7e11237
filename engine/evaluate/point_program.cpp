#include "point_program.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "context/context.h"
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

// What a part of the program works out, told apart by the step that makes it and the
// parts it takes: equal keys, equal values.
struct PartKey {
  Kind kind;
  std::uintptr_t function;  // its rule: ln and log are one
  std::uint64_t sign;
  std::uint64_t constant;
  int left;
  int right;
  auto operator<=>(const PartKey&) const = default;
};

// The recorded walk as steps. A constant operand moves into its operator: pushing it can
// neither fail nor reorder anything. An all-constant operation is folded here with the walk's
// own operations where it succeeds, and stays where it fails, to fail as the walk would. A
// part that calls out (function, power, remainder) and comes again is reused: the same
// operations give the same bits, and a point whose first one failed never gets to the second.
Program Compile(const std::vector<RecordedStep>& recorded) {
  struct Operand {
    bool constant;
    std::size_t at;     // the step that pushed it
    std::size_t first;  // the first step of its part
    int part;           // which part it is, for a non-constant
    bool callsOut;
  };
  struct Seen {
    std::size_t at;
    int slot;
  };
  std::vector<Step> steps;
  std::vector<bool> dropped;
  std::vector<Operand> operands;
  std::map<PartKey, int> parts;
  std::vector<Seen> seen;  // by part: where it was first worked out
  std::vector<std::pair<std::size_t, int>> keeps;
  int slots = 0;
  // A part of constants that stays (it fails) is like no other.
  int unlike = -10;
  const auto push = [&](const Step& step) {
    steps.push_back(step);
    dropped.push_back(false);
  };
  // The operand just pushed at `at`, from `first`, is the part `key`: a new one, or one
  // seen before, whose steps give way to a reuse of its kept value.
  const auto settle = [&](Operand operand, const PartKey& key) {
    const auto [found, added] = parts.try_emplace(key, static_cast<int>(seen.size()));
    operand.part = found->second;
    if (added) {
      seen.push_back({operand.at, -1});
      return operand;
    }
    if (!operand.callsOut) {
      return operand;
    }
    Seen& earlier = seen[static_cast<std::size_t>(operand.part)];
    if (earlier.slot < 0) {
      earlier.slot = slots++;
      keeps.emplace_back(earlier.at, earlier.slot);
    }
    std::fill(dropped.begin() + static_cast<std::ptrdiff_t>(operand.first), dropped.end(), true);
    Step reuse;
    reuse.kind = Kind::kReuse;
    reuse.code = earlier.slot;
    operand.at = operand.first = steps.size();
    push(reuse);
    return operand;
  };
  for (const RecordedStep& record : recorded) {
    Step step;
    switch (record.kind) {
      case RecordedStep::Kind::kConstant:
        step.kind = Kind::kConstant;
        step.constant = record.constant;
        operands.push_back({true, steps.size(), steps.size(), -1, false});
        push(step);
        continue;
      case RecordedStep::Kind::kVariable:
      case RecordedStep::Kind::kNegatedVariable:
        step.kind =
            record.kind == RecordedStep::Kind::kVariable ? Kind::kNumber : Kind::kNegatedNumber;
        operands.push_back(
            {false, steps.size(), steps.size(), step.kind == Kind::kNumber ? -1 : -2, false});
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
        const PartKey key{step.kind,
                          reinterpret_cast<std::uintptr_t>(step.evaluate),
                          BitCast<std::uint64_t>(step.sign),
                          0,
                          argument.constant ? -3 : argument.part,
                          0};
        const std::size_t first = argument.first;
        const bool constantArgument = argument.constant;
        push(step);
        argument = {false, steps.size() - 1, first, unlike--, true};
        if (!constantArgument) {
          argument = settle(argument, key);
        }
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
        const bool callsOut = left.callsOut || right.callsOut || record.op == Operator::kPower ||
                              record.op == Operator::kRemainder;
        const bool constants = left.constant && right.constant;
        const PartKey key{step.kind,
                          0,
                          0,
                          BitCast<std::uint64_t>(step.constant),
                          form == 2 ? -3 : left.part,
                          form == 1 ? -3 : right.part};
        const std::size_t first = left.first;
        push(step);
        left = {false, steps.size() - 1, first, unlike--, callsOut};
        if (!constants) {
          left = settle(left, key);
        }
        continue;
      }
    }
    break;  // a failure ends the program
  }
  // Each kept value is kept right after the step that makes it.
  std::vector<int> keepAfter(steps.size(), -1);
  for (const auto& [at, slot] : keeps) {
    keepAfter[at] = slot;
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
      case Kind::kReuse:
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
    if (keepAfter[k] >= 0) {
      Step keep;
      keep.kind = Kind::kKeep;
      keep.code = keepAfter[k];
      program.steps.push_back(keep);
    }
  }
  program.kept = static_cast<std::size_t>(slots);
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
