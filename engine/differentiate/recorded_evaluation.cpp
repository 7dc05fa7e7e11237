#include "calculate.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "call_context.h"

namespace dervala {

namespace {

// Walks the prepared text as EvaluateAt and its nested calls would, and writes down what
// each step does instead of doing it. A failure that every x meets ends the program.
class Preparer {
 public:
  Preparer(std::string_view text, const std::vector<TextSpan>& spans, bool negative)
      : m_text(text), m_spans(spans), m_negative(negative) {}

  // False when the program could depend on more than the sign of x.
  bool Prepare(CallContext& call, std::vector<RecordedStep>& out) {
    m_call = &call;
    m_out = &out;
    Evaluate(m_text, true);
    return m_ok;
  }

 private:
  // One EvaluateAt, nested as deep as the call stands; false when the program ends in a failure
  // here. Only the top text's length is checked at run time: nested texts are parts of it.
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
      RecordedStep combine;
      combine.kind = RecordedStep::Kind::kOperator;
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
      RecordedStep call;
      call.kind = RecordedStep::Kind::kFunction;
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
    const auto first = std::partition_point(
        m_spans.begin(), m_spans.end(), [&](const TextSpan& span) { return span.end <= begin; });
    const TextSpan* touched = first != m_spans.end() && first->begin < end ? &*first : nullptr;
    if (touched != nullptr && std::next(first) != m_spans.end() && std::next(first)->begin < end) {
      m_ok = false;
      return false;
    }
    RecordedStep number;
    if (touched == nullptr) {
      number.kind = RecordedStep::Kind::kConstant;
      number.constant = ReadNumber(leaf);
    } else if (!m_negative && touched->end == end &&
               (touched->begin == begin ||
                (touched->begin == begin + 1 && (leaf.front() == '+' || leaf.front() == '-')))) {
      number.kind = leaf.front() == '-' ? RecordedStep::Kind::kNegatedVariable
                                        : RecordedStep::Kind::kVariable;
    } else if (m_negative && touched->begin + 1 == begin && touched->end == end + 1) {
      // The inside of "(-digits)": the number text itself, minus sign included.
      number.kind = RecordedStep::Kind::kVariable;
    } else {
      // The number runs into other digits ("2x", "x.5"): its value depends on them.
      m_ok = false;
      return false;
    }
    m_out->push_back(number);
    return true;
  }

  bool Fail(int code) {
    RecordedStep fail;
    fail.kind = RecordedStep::Kind::kFail;
    fail.code = code;
    m_out->push_back(fail);
    return false;
  }

  std::string_view m_text;
  const std::vector<TextSpan>& m_spans;
  bool m_negative;
  CallContext* m_call = nullptr;
  std::vector<RecordedStep>* m_out = nullptr;
  bool m_ok = true;
};

}  // namespace

bool RecordEvaluation(std::string_view text, const std::vector<TextSpan>& spans, bool negative,
                      std::vector<RecordedStep>& steps) {
  Preparer preparer(text, spans, negative);
  return RunCall(text, {}, [&](CallContext& call) { return preparer.Prepare(call, steps); });
}

}  // namespace dervala
