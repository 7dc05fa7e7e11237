#include "point_evaluator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>

#include "calculate.h"
#include "call_context.h"
#include "expression_stack.h"
#include "expression_text.h"

namespace dervala {

namespace {

using Instruction = PointEvaluator::Instruction;
using Kind = PointEvaluator::Instruction::Kind;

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
  bool Prepare(CallContext& call, std::vector<Instruction>& out) {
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

  bool Walk(ExpressionStack& stack) {
    std::vector<bool> pending;  // per open operator node: left operand done
    std::vector<Operator> operators;
    std::size_t cursor = 0;
    for (;;) {
      if (cursor >= stack.size()) {
        return Fail(kNotNumeric);
      }
      CStackItem& item = stack[cursor++];
      if (item.IsOperator()) {
        pending.push_back(false);
        operators.push_back(item.m_cOperator);
        continue;
      }
      if (!Leaf(item)) {
        return false;
      }
      for (;;) {
        if (pending.empty()) {
          return true;
        }
        if (!pending.back()) {
          pending.back() = true;
          break;
        }
        Instruction combine;
        combine.kind = Kind::kOperator;
        combine.op = operators.back();
        m_out->push_back(combine);
        pending.pop_back();
        operators.pop_back();
      }
    }
  }

  bool Leaf(const CStackItem& item) {
    const std::string_view leaf = item.m_strExpression;
    if (item.m_nFunction >= 0 && item.m_nFunction < kFunctionCount) {
      if (!Evaluate(ArgumentText(leaf), false)) {
        return false;
      }
      Instruction call;
      call.kind = Kind::kFunction;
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
    Instruction number;
    if (touched == nullptr) {
      number.kind = Kind::kConstant;
      number.constant = ReadNumber(leaf);
    } else if (!m_negative && touched->end == end &&
               (touched->begin == begin ||
                (touched->begin == begin + 1 && (leaf.front() == '+' || leaf.front() == '-')))) {
      number.kind = leaf.front() == '-' ? Kind::kNegatedVariable : Kind::kVariable;
    } else if (m_negative && touched->begin + 1 == begin && touched->end == end + 1) {
      // The inside of "(-digits)": the number text itself, minus sign included.
      number.kind = Kind::kVariable;
    } else {
      // The number runs into other digits ("2x", "x.5"): its value depends on them.
      m_ok = false;
      return false;
    }
    m_out->push_back(number);
    return true;
  }

  bool Fail(int code) {
    Instruction fail;
    fail.kind = Kind::kFail;
    fail.code = code;
    m_out->push_back(fail);
    return false;
  }

  std::string m_text;
  std::vector<Span> m_spans;
  bool m_negative;
  CallContext* m_call = nullptr;
  std::vector<Instruction>* m_out = nullptr;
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

}  // namespace

PointEvaluator::PointEvaluator(std::string_view expression, int decimals)
    : m_strExpression(expression), m_nDecimals(decimals) {
  for (char c : expression) {
    m_nVariables += c == 'x' ? 1 : 0;
  }
  // An upper-case X is a letter only after normalisation, which runs after
  // substitution; the prepared text could not tell it from the variable.
  if (expression.find('X') != std::string_view::npos) {
    return;
  }
  std::string normalized(expression);
  NormalizeExpression(normalized);
  bool prepared = true;
  for (const bool negative : {false, true}) {
    Program& program = negative ? m_negative : m_positive;
    std::string number = FormatFixed(negative ? -1.5 : 1.5, decimals);
    if (negative) {
      number = "(" + number + ")";
    }
    std::vector<Span> spans;
    std::string text = Substitute(normalized, number, &spans);
    const std::string_view substituted = text;
    Preparer preparer(std::move(text), std::move(spans), negative);
    prepared =
        RunCall(substituted, {},
                [&](CallContext& call) { return preparer.Prepare(call, program.instructions); }) &&
        prepared;
  }
  m_bPrepared = prepared;
  // The longest number that x itself stands for: 15 whole digits, the point, the
  // decimals, and "(-" ")".
  const std::size_t longest = 15 + 1 + static_cast<std::size_t>(decimals) + 3;
  m_bNeverTooLong =
      m_strExpression.size() - m_nVariables + m_nVariables * longest <= kMaxExpressionLength;
}

int PointEvaluator::EvaluateAt(double x, double& value) const {
  if (!m_bPrepared || !std::isfinite(x)) {
    return dervala::EvaluateAt(SubstituteX(m_strExpression, x, m_nDecimals), value);
  }
  // With 32 decimals a number from 1e-15 on has at least 17 significant digits, which
  // read back as the very double they were written from.
  const double size = std::fabs(x);
  if (m_nDecimals >= 32 && size >= 1e-15 && size < 1e15) {
    if (!m_bNeverTooLong) {
      std::size_t whole = 1;
      for (double power = 10; power <= size; power *= 10) {
        ++whole;
      }
      const std::size_t written =
          whole + 1 + static_cast<std::size_t>(m_nDecimals) + (x < 0 ? 3 : 0);
      if (m_strExpression.size() - m_nVariables + m_nVariables * written > kMaxExpressionLength) {
        return kTooLong;
      }
    }
    return Run(x < 0 ? m_negative : m_positive, x, value);
  }
  const std::string number = FormatFixed(x, m_nDecimals);
  const bool negative = !number.empty() && number.front() == '-';
  const std::size_t written = number.size() + (negative ? 2 : 0);
  if (m_strExpression.size() - m_nVariables + m_nVariables * written > kMaxExpressionLength) {
    return kTooLong;
  }
  return Run(negative ? m_negative : m_positive, ReadNumber(number), value);
}

void PointEvaluator::EvaluateSweep(std::span<const double> xs, std::span<double> values,
                                   std::span<int> codes) const {
  for (std::size_t k = 0; k < xs.size(); ++k) {
    double value = std::numeric_limits<double>::quiet_NaN();
    codes[k] = EvaluateAt(xs[k], value);
    values[k] = codes[k] < 0 ? std::numeric_limits<double>::quiet_NaN() : value;
  }
}

int PointEvaluator::Run(const Program& program, double number, double& value) const {
  std::vector<double>& stack = m_vStack;
  stack.clear();
  for (const Instruction& step : program.instructions) {
    switch (step.kind) {
      case Kind::kConstant:
        stack.push_back(step.constant);
        break;
      case Kind::kVariable:
        stack.push_back(number);
        break;
      case Kind::kNegatedVariable:
        stack.push_back(-number);
        break;
      case Kind::kFail:
        return step.code;
      case Kind::kOperator: {
        const double right = stack.back();
        stack.pop_back();
        double combined = 0;
        if (const int code = ApplyOperator(step.op, stack.back(), right, combined); code < 0) {
          return code;
        }
        stack.back() = combined;
        break;
      }
      case Kind::kFunction: {
        double result = 0;
        const FunctionEntry& entry = kFunctionTable[static_cast<std::size_t>(step.function)];
        if (const int code = entry.evaluate(stack.back(), result); code < 0) {
          return code;
        }
        stack.back() = result * step.sign;
        break;
      }
    }
  }
  if (stack.empty()) {
    return kNotNumeric;
  }
  value = stack.back();
  return 0;
}

}  // namespace dervala
