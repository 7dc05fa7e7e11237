#include "point_program.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "calculate.h"
#include "call_context.h"
#include "expression_stack.h"
#include "expression_text.h"
#include "stack_walk.h"

namespace dervala {

namespace {

using Step = PointEvaluator::Step;
using Kind = Step::Kind;
using Program = PointEvaluator::Program;

// What the walk of the prepared text records, before the steps are fused.
struct Recorded {
  enum class Kind { kConstant, kVariable, kNegatedVariable, kFail, kOperator, kFunction };
  Kind kind = Kind::kConstant;
  double constant = 0;            // kConstant
  int code = 0;                   // kFail
  Operator op = Operator::kNone;  // kOperator
  int function = 0;               // kFunction
  int sign = 1;                   // kFunction
};

// Where the substituted numbers stand in the prepared text.
struct Span {
  std::size_t begin;
  std::size_t end;
};

// Walks the prepared text as EvaluateAt and its nested calls would, and writes down what
// each step does instead of doing it. A failure that every x meets ends the program.
class Preparer {
 public:
  Preparer(std::string text, std::vector<Span> spans, bool negative)
      : m_text(std::move(text)), m_spans(std::move(spans)), m_negative(negative) {}

  // False when the program could depend on more than the sign of x.
  bool Prepare(CallContext& call, std::vector<Recorded>& out) {
    m_call = &call;
    m_out = &out;
    Evaluate(m_text, true);
    return m_ok;
  }

 private:
  // One EvaluateAt, nested as deep as the call stands; false when the program ends in a
  // failure here. The top text's length is checked at run time; a nested text is a part
  // of it, never longer.
  bool Evaluate(std::string_view text, bool top) {
    const CallContext::Level level(*m_call);
    if (level.TooDeep()) {
      return Fail(kTooDeep);
    }
    std::string_view normal = text;
    if (!top) {
      normal = m_call->Normalize(text);
      if (normal.data() != text.data()) {
        m_ok = false;
        return false;
      }
    }
    ExpressionStack& stack = m_call->Parse(level, normal);
    return Walk(stack);
  }

  // The walk's work: each leaf and each operator is written down as the step it is.
  struct Work : NothingOpen {
    using Value = NoValue;
    static constexpr int kStop = -1;

    Preparer& preparer;

    int Leaf(CStackItem& leaf, int, NoValue&) { return preparer.Leaf(leaf) ? 0 : kStop; }
    int Combine(Open&, CStackItem& node, const CStackItem&, const CStackItem&, NoValue&, NoValue&) {
      Recorded combine;
      combine.kind = Recorded::Kind::kOperator;
      combine.op = node.m_cOperator;
      preparer.m_out->push_back(combine);
      return 0;
    }
    int Missing(NoValue&) {
      preparer.Fail(kNotNumeric);
      return kStop;
    }
  };

  bool Walk(ExpressionStack& stack) {
    std::size_t cursor = 0;
    Work work{{}, *this};
    NoValue nothing;
    return WalkStack(stack, cursor, work, nothing, m_call->PendingRoom()) == 0;
  }

  bool Leaf(const CStackItem& item) {
    const std::string_view leaf = item.m_strExpression;
    if (item.m_nFunction >= 0 && item.m_nFunction < kFunctionCount) {
      if (!Evaluate(ArgumentText(leaf), false)) {
        return false;
      }
      Recorded call;
      call.kind = Recorded::Kind::kFunction;
      call.function = item.m_nFunction;
      call.sign = item.m_nSign;
      m_out->push_back(call);
      return true;
    }
    // Digits stay digits whatever x is, so whether the leaf is a number text does not
    // depend on x.
    if (!IsNumericText(leaf)) {
      return Fail(kNotNumeric);
    }
    const std::size_t begin = static_cast<std::size_t>(leaf.data() - m_text.data());
    const std::size_t end = begin + leaf.size();
    // The spans are in text order: the first that ends after the leaf's start is the
    // only one that can begin inside it first.
    const auto first = std::partition_point(m_spans.begin(), m_spans.end(),
                                            [&](const Span& span) { return span.end <= begin; });
    const Span* touched = first != m_spans.end() && first->begin < end ? &*first : nullptr;
    if (touched != nullptr && std::next(first) != m_spans.end() && std::next(first)->begin < end) {
      m_ok = false;
      return false;
    }
    Recorded number;
    if (touched == nullptr) {
      number.kind = Recorded::Kind::kConstant;
      number.constant = ReadNumber(leaf);
    } else if (!m_negative && touched->end == end &&
               (touched->begin == begin ||
                (touched->begin == begin + 1 && (leaf.front() == '+' || leaf.front() == '-')))) {
      number.kind =
          leaf.front() == '-' ? Recorded::Kind::kNegatedVariable : Recorded::Kind::kVariable;
    } else if (m_negative && touched->begin + 1 == begin && touched->end == end + 1) {
      // The inside of "(-digits)": the number text itself, minus sign included.
      number.kind = Recorded::Kind::kVariable;
    } else {
      // The number runs into other digits ("2x", "x.5"): its value depends on them.
      m_ok = false;
      return false;
    }
    m_out->push_back(number);
    return true;
  }

  bool Fail(int code) {
    Recorded fail;
    fail.kind = Recorded::Kind::kFail;
    fail.code = code;
    m_out->push_back(fail);
    return false;
  }

  std::string m_text;
  std::vector<Span> m_spans;
  bool m_negative;
  CallContext* m_call = nullptr;
  std::vector<Recorded>* m_out = nullptr;
  bool m_ok = true;
};

// The text as substitution with `number` writes it, and where each number stands.
std::string Substitute(std::string_view text, std::string_view number, std::vector<Span>* spans) {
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
Program Compile(const std::vector<Recorded>& recorded) {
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
  for (const Recorded& record : recorded) {
    Step step;
    switch (record.kind) {
      case Recorded::Kind::kConstant:
        step.kind = Kind::kConstant;
        step.constant = record.constant;
        operands.push_back({true, steps.size()});
        push(step);
        continue;
      case Recorded::Kind::kVariable:
      case Recorded::Kind::kNegatedVariable:
        step.kind = record.kind == Recorded::Kind::kVariable ? Kind::kNumber : Kind::kNegatedNumber;
        operands.push_back({false, steps.size()});
        push(step);
        continue;
      case Recorded::Kind::kFail:
        step.kind = Kind::kFail;
        step.code = record.code;
        push(step);
        break;
      case Recorded::Kind::kFunction: {
        step.kind = record.sign < 0 ? Kind::kNegatedFunction : Kind::kFunction;
        step.evaluate = kNumericRules[static_cast<std::size_t>(record.function)];
        step.sweep = kFunctionSweeps[static_cast<std::size_t>(record.function)]
                                    [step.kind == Kind::kNegatedFunction ? 1 : 0];
        step.sign = record.sign;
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
      case Recorded::Kind::kOperator: {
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
  std::vector<Span> spans;
  std::string text = Substitute(normalized, number, &spans);
  const std::string_view substituted = text;
  Preparer preparer(std::move(text), std::move(spans), negative);
  std::vector<Recorded> recorded;
  const bool prepared =
      RunCall(substituted, {}, [&](CallContext& call) { return preparer.Prepare(call, recorded); });
  program = Compile(recorded);
  return prepared;
}

}  // namespace dervala
