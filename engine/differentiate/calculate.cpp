#include "calculate.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "driver.h"
#include "language/language.h"
#include "recorded_steps.h"
#include "step_recorder.h"

namespace dervala {

namespace {

constexpr double kE = 2.718281828459045;
constexpr double kPi = 3.141592653589793;

// The remainder of the operands truncated toward zero, with the sign of a; outside the 32-bit
// range, the exact remainder of the truncated values, which agrees wherever that rule applies.
int Remainder(double a, double b, double& value) {
  const std::optional<std::int32_t> wholeA = TruncateToInt32(a);
  const std::optional<std::int32_t> wholeB = TruncateToInt32(b);
  if (wholeA && wholeB) {
    if (*wholeB == 0) {
      return kDivideByZero;
    }
    // In 64 bits, so that the smallest integer by -1 does not overflow.
    value = static_cast<double>(std::int64_t{*wholeA} % std::int64_t{*wholeB});
    return 0;
  }
  const double truncatedB = std::trunc(b);
  if (truncatedB == 0) {
    return kDivideByZero;
  }
  value = std::fmod(std::trunc(a), truncatedB);
  if (value == 0) {
    value = 0;  // an integer remainder has no negative zero
  }
  return 0;
}

// A negative base takes whole exponents only.
int Power(double a, double b, double& value) {
  if (a < 0 && std::trunc(b) != b) {
    return kInvalidArgument;
  }
  value = std::pow(a, b);
  return 0;
}

}  // namespace

std::optional<std::int32_t> TruncateToInt32(double value) {
  const double truncated = std::trunc(value);
  if (!(truncated >= std::numeric_limits<std::int32_t>::min() &&
        truncated <= std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(truncated);
}

int ApplyOperator(Operator operation, double a, double b, double& value) {
  switch (operation) {
    case Operator::kAdd:
      value = a + b;
      return 0;
    case Operator::kSubtract:
      value = a - b;
      return 0;
    case Operator::kMultiply:
      value = a * b;
      return 0;
    case Operator::kDivide:
      if (b == 0) {
        return kDivideByZero;
      }
      value = a / b;
      return 0;
    case Operator::kPower:
      return Power(a, b, value);
    case Operator::kRemainder:
      return Remainder(a, b, value);
    case Operator::kNone:
      break;
  }
  return kNotNumeric;
}

namespace {

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
}

// A "+" or "-" at the start, after "(" or after an operator is the sign of its leaf.
bool IsSignAt(std::string_view text, std::size_t at) {
  return (text[at] == '+' || text[at] == '-') &&
         (at == 0 || text[at - 1] == '(' || OperatorGroup(text[at - 1]) >= 0);
}

// Whether the operator at `at` has a number text on each side as its whole operand, as the
// parser groups by binding. Bracketed operands and calls are left to the brackets' own test.
bool FoldsTwoNumbers(std::string_view text, std::size_t at) {
  const int group = OperatorGroup(text[at]);
  // An operand in brackets is left to the brackets' test; an empty one reads as 0.
  if (at == 0 || !IsWordCharacter(text[at - 1])) {
    return at == 0 || text[at - 1] != ')';
  }
  std::size_t start = at;
  while (start > 0 && IsWordCharacter(text[start - 1])) {
    --start;
  }
  if (!IsNumericText(text.substr(start, at - start))) {
    return false;
  }
  if (start > 0 && IsSignAt(text, start - 1)) {
    --start;
  }
  if (start > 0 && OperatorGroup(text[start - 1]) >= group) {
    return false;
  }
  std::size_t from = at + 1;
  while (from < text.size() && (text[from] == '+' || text[from] == '-')) {
    ++from;
  }
  if (from == text.size() || !IsWordCharacter(text[from])) {
    // An empty operand reads as 0.
    return from == text.size() || text[from] != '(';
  }
  std::size_t end = from;
  while (end < text.size() && IsWordCharacter(text[end])) {
    ++end;
  }
  if (!IsNumericText(text.substr(from, end - from))) {
    return false;
  }
  return end == text.size() || text[end] == ')' || OperatorGroup(text[end]) <= group;
}

}  // namespace

bool MayFoldNumbers(std::string_view text) {
  // The brackets still open, and how many of them were opened since the last x.
  std::size_t open = 0;
  std::size_t withoutX = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '(') {
      ++open;
      ++withoutX;
    } else if (c == ')') {
      // A group or a call of a text without x folds; so may what an unmatched one closes.
      if (withoutX > 0 || open == 0) {
        return true;
      }
      --open;
    } else if (c == 'x') {
      withoutX = 0;
    } else if (OperatorGroup(c) >= 0 && !IsSignAt(text, k) && FoldsTwoNumbers(text, k)) {
      return true;
    }
  }
  return false;
}

double ReadNumber(std::string_view text) {
  std::string_view rest = text;
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (rest == "e") {
    return negative ? -kE : kE;
  }
  if (rest == "pi") {
    return negative ? -kPi : kPi;
  }
  // Up to 15 digits and a point: the digits as a whole number and the power of ten they are
  // divided by are both exact, and one division rounds as the reading of the decimal does.
  constexpr std::size_t kExactDigits = 15;
  constexpr std::array<double, kExactDigits + 1> kPowersOfTen = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::uint64_t digits = 0;
  std::size_t count = 0;
  std::size_t decimals = 0;
  bool point = false;
  bool plain = rest.size() <= kExactDigits + 1;
  for (std::size_t k = 0; plain && k < rest.size(); ++k) {
    const char c = rest[k];
    if (c >= '0' && c <= '9') {
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++count;
      decimals += point ? 1 : 0;
    } else {
      plain = c == '.' && !point;
      point = true;
    }
  }
  if (plain && count > 0 && count <= kExactDigits) {
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[decimals];
    return negative ? -magnitude : magnitude;
  }
  double value = 0;
  ReadDecimal(text, value);
  return value;
}

namespace calculation {

// EvaluateAt of a text of the call.
int Evaluate(CallContext& call, std::string_view text, double& value);

namespace {

// A value written into a result must be finite: "inf" or "nan" would read back as a name.
// Values only passed on (the argument of sech(0^-10)) may be infinite on the way.
int Written(double value) { return std::isfinite(value) ? 0 : kOverflow; }

// The walks are built twice from one source: with a policy recording an explanation's steps,
// and with an empty one that costs nothing. A node's step opens when the walk reaches it, so
// it stands before its operands', and gets its texts once they are formed.
class CalculationSteps {
 public:
  using Step = std::size_t;  // the step's number
  using Recorder = StepRecorder<ExplainedCalculation>;

  CalculationSteps(Recorder& recorder, int depth) : m_pRecorder(&recorder), m_nDepth(depth) {}
  // The steps `levels` further in.
  CalculationSteps Deeper(int levels) const { return {*m_pRecorder, m_nDepth + levels}; }

  // A plain leaf, worked out: its value where the numeric walk read it, else its text.
  void PlainLeaf(const CStackItem& item, bool numeric) const {
    const Step step = m_pRecorder->Open(m_nDepth, item.m_strExpression);
    Rule(step,
         IsNumericText(item.m_strExpression) ? CalculationRule::kNumber : CalculationRule::kName);
    Result(step, numeric ? FormatNumber(item.m_dValue) : std::string(item.m_strExpression));
  }
  Step FunctionLeaf(const CStackItem& item) const {
    const Step step = m_pRecorder->Open(m_nDepth, item.m_strExpression);
    (*m_pRecorder)[step].function = item.m_nFunction;
    return step;
  }
  // An operator node, unfinished until both its operands are worked out.
  Step OpenOperator(const CStackItem& item) const {
    const Step step = m_pRecorder->Open(m_nDepth, item.m_strExpression);
    Rule(step, CalculationRule::kUnfinished);
    return step;
  }
  // The steps of the value of `text`, walked once more to record them: the evaluation
  // that gave the value may have been remembered from elsewhere in the call.
  void Evaluation(CallContext& call, std::string_view text) const;

  void Rule(Step step, CalculationRule rule) const { (*m_pRecorder)[step].rule = rule; }
  void Result(Step step, std::string_view result) const {
    if (m_pRecorder->Fits(result.size())) {
      (*m_pRecorder)[step].result = result;
    }
  }
  // The part of `text` from `start` on.
  void ResultFrom(Step step, const std::string& text, std::size_t start) const {
    Result(step, std::string_view(text).substr(start));
  }
  void NumberResult(Step step, double value) const { Result(step, FormatNumber(value)); }
  void Folded(Step step, double value) const {
    Rule(step, CalculationRule::kFolded);
    NumberResult(step, value);
  }
  // A failure ended the step's work: it says so, with the message.
  void Failed(Step step, int code) const {
    (*m_pRecorder)[step].failure = code;
    Result(step, ErrorText(code));
  }

  bool Records() const { return true; }
  // The steps of an attempt that gave way to another are no part of the explanation.
  std::size_t Mark() const { return m_pRecorder->Mark(); }
  void Return(std::size_t mark) const { m_pRecorder->Return(mark); }

 private:
  Recorder* m_pRecorder;
  int m_nDepth;
};

class NoCalculationSteps {
 public:
  using Step = NoStep;

  NoCalculationSteps Deeper(int) const { return {}; }
  void PlainLeaf(const CStackItem&, bool) const {}
  Step FunctionLeaf(const CStackItem&) const { return {}; }
  Step OpenOperator(const CStackItem&) const { return {}; }
  void Evaluation(CallContext&, std::string_view) const {}
  void Rule(Step, CalculationRule) const {}
  void Result(Step, std::string_view) const {}
  void ResultFrom(Step, const std::string&, std::size_t) const {}
  void NumberResult(Step, double) const {}
  void Folded(Step, double) const {}
  void Failed(Step, int) const {}
  bool Records() const { return false; }
  std::size_t Mark() const { return 0; }
  void Return(std::size_t) const {}
};

template <class Steps>
int CalculateText(CallContext& call, std::string_view text, std::string& out, std::int32_t* note,
                  Steps steps);

// A calculated operand starting with "+" after an operator or a group's "-" would read as an
// empty operand ("-+x" is -0+x): the "+" goes, as normalisation folds signs. `at` is where the
// operand starts in `out`.
void DropSignAfterSign(std::string& out, std::size_t at) {
  if (at < out.size() && out[at] == '+') {
    out.erase(at, 1);
  }
}

// Works out a leaf. The symbolic walk hands in `out` for the leaf's calculated text; the
// numeric walks hand in none. `listed` keeps the listing's texts while it has room.
template <class Steps>
int CalculateLeaf(CallContext& call, CStackItem& item, bool numericOnly, bool listed,
                  std::string* out, Steps steps) {
  const bool record = listed && call.ListingHasRoom();
  if (item.m_nFunction < 0 || item.m_nFunction >= kFunctionCount) {
    if (record) {
      item.m_strResult = item.m_strExpression;
    }
    if (out != nullptr) {
      *out += item.m_strExpression;
    }
    // Only the numeric walks read a plain leaf's value.
    if (numericOnly) {
      if (!IsNumericText(item.m_strExpression)) {
        return kNotNumeric;
      }
      item.m_dValue = ReadNumber(item.m_strExpression);
    }
    steps.PlainLeaf(item, numericOnly);
    return 0;
  }
  const FunctionEntry& entry = kFunctionTable[static_cast<std::size_t>(item.m_nFunction)];
  const std::string_view argument = ArgumentText(item.m_strExpression);
  double argumentValue = 0;
  const int argumentCode = Evaluate(call, argument, argumentValue);
  const auto step = steps.FunctionLeaf(item);
  if (argumentCode == 0) {
    steps.Rule(step, CalculationRule::kFunctionOfNumber);
    steps.Deeper(1).Evaluation(call, argument);
    double value = 0;
    int code = kNumericRules[static_cast<std::size_t>(item.m_nFunction)](argumentValue, value);
    if (code == 0 && out != nullptr) {
      code = Written(value);
    }
    if (code < 0) {
      steps.Failed(step, code);
      return code;
    }
    item.m_dValue = value * item.m_nSign;
    if (record || out != nullptr) {
      std::string number = FormatNumber(item.m_dValue);
      if (out != nullptr) {
        *out += number;
      }
      steps.Result(step, number);
      if (record) {
        item.m_strResult = std::move(number);
      }
    } else {
      steps.NumberResult(step, item.m_dValue);
    }
    return 0;
  }
  if (numericOnly) {
    return argumentCode;
  }
  steps.Rule(step, CalculationRule::kFunctionKept);
  // The argument's calculated text goes straight where this leaf's text goes: nested
  // calls copy nothing of what the calls inside them wrote.
  const std::size_t start = out->size();
  if (item.m_nSign == -1) {
    out->push_back('-');
  }
  *out += entry.symbolicPrefix;
  if (const int code =
          CalculateText(call, argument, *out, listed ? &item.m_nNote : nullptr, steps.Deeper(1));
      code < 0) {
    steps.Failed(step, code);
    return code;
  }
  if (item.m_nFunction != 0) {
    out->push_back(')');
  } else if (item.m_nSign == -1) {
    DropSignAfterSign(*out, start + 1);
  }
  steps.ResultFrom(step, *out, start);
  if (record && call.ListingHasRoom()) {
    item.m_strResult.assign(*out, start);
  }
  return 0;
}

// The numeric walk: the value of every node. The first failure ends it. The node at the
// cursor stands where `steps` stand in an explanation, each operand one further in.
template <class Steps>
struct NumericWork {
  using Value = double;
  using Open = typename Steps::Step;

  CallContext& call;
  bool record;
  Steps steps;

  Open Enter(CStackItem& node, int depth) { return steps.Deeper(depth).OpenOperator(node); }
  int Leaf(CStackItem& leaf, int depth, double& value) {
    const int code = CalculateLeaf(call, leaf, true, record, nullptr, steps.Deeper(depth));
    value = leaf.m_dValue;
    return code;
  }
  void Between(Open&, CStackItem&) {}
  int Combine(Open& open, CStackItem& node, const CStackItem&, const CStackItem&, double& left,
              double& value) {
    double combined = 0;
    if (const int code = ApplyOperator(node.m_cOperator, left, value, combined); code < 0) {
      return code;
    }
    node.m_dValue = combined;
    value = combined;
    steps.Folded(open, combined);
    return 0;
  }
  void Abandon(Open&, int) {}
  int Missing(double&) { return kNotNumeric; }
};

template <class Steps>
int EvaluateNodes(CallContext& call, ExpressionStack& stack, std::size_t& cursor, double& value,
                  bool record, Steps steps) {
  NumericWork<Steps> work{call, record, steps};
  return WalkStack(stack, cursor, work, value, call.PendingRoom());
}

void CalculationSteps::Evaluation(CallContext& call, std::string_view text) const {
  const CallContext::Level level(call);
  if (level.TooDeep()) {
    return;
  }
  ExpressionStack& stack = call.Parse(level, call.Normalize(text));
  std::size_t cursor = 0;
  double value = 0;
  EvaluateNodes(call, stack, cursor, value, false, *this);
}

// The symbolic walk appends the sub-expression's calculated text to `out`: an operator opens
// "(" speculatively, and when both operands come out numeric the span becomes the folded
// number, so a long chain copies no partial results. A failure ends every node it lies in.
template <class Steps>
struct SymbolicWork {
  using Value = NoValue;
  struct Open {
    std::size_t start;       // where "(" stands in `out`
    std::size_t operatorAt;  // where the operator stands, once the left operand is done
    [[no_unique_address]] typename Steps::Step step;
  };

  CallContext& call;
  std::string& out;
  bool record;
  Steps steps;

  Open Enter(CStackItem& node, int depth) {
    const Open open{out.size(), 0, steps.Deeper(depth).OpenOperator(node)};
    out.push_back('(');
    return open;
  }
  int Leaf(CStackItem& leaf, int depth, NoValue&) {
    return CalculateLeaf(call, leaf, false, record, &out, steps.Deeper(depth));
  }
  void Between(Open& open, CStackItem& node) {
    open.operatorAt = out.size();
    out.push_back(OperatorChar(node.m_cOperator));
  }
  int Combine(Open& open, CStackItem& node, const CStackItem&, const CStackItem&, NoValue&,
              NoValue&) {
    DropSignAfterSign(out, open.operatorAt + 1);
    const std::string_view text(out);
    const std::string_view left = text.substr(open.start + 1, open.operatorAt - open.start - 1);
    const std::string_view right = text.substr(open.operatorAt + 1);
    const bool folds = IsNumericText(left) && IsNumericText(right);
    steps.Rule(open.step, folds ? CalculationRule::kFolded : CalculationRule::kKept);
    if (folds) {
      double folded = 0;
      if (const int code =
              ApplyOperator(node.m_cOperator, ReadNumber(left), ReadNumber(right), folded);
          code < 0) {
        return code;
      }
      if (const int code = Written(folded); code < 0) {
        return code;
      }
      out.resize(open.start);
      out += FormatNumber(folded);
    } else {
      out.push_back(')');
    }
    steps.ResultFrom(open.step, out, open.start);
    return 0;
  }
  void Abandon(Open& open, int code) { steps.Failed(open.step, code); }
  int Missing(NoValue&) { return kNotNumeric; }
};

template <class Steps>
int CalculateStack(CallContext& call, ExpressionStack& stack, std::size_t& cursor, std::string& out,
                   bool record, Steps steps) {
  SymbolicWork<Steps> work{call, out, record, steps};
  NoValue nothing;
  return WalkStack(stack, cursor, work, nothing, call.PendingRoom());
}

// One run of the calculation driver: the numeric attempt, then the symbolic one where it
// fails, appending to `out`. With `note`, the run's listing becomes a block of the call's
// listing, numbered there. A failed numeric attempt's steps are no part of the explanation.
template <class Steps>
int CalculateText(CallContext& call, std::string_view text, std::string& out, std::int32_t* note,
                  Steps steps) {
  const CallContext::Level level(call);
  if (level.TooDeep()) {
    return kTooDeep;
  }
  const bool record = note != nullptr && call.Listings();
  ExpressionStack& stack = call.Parse(level, call.Normalize(text));
  std::size_t cursor = 0;
  double value = 0;
  int code = 0;
  const std::size_t mark = steps.Mark();
  // Where this very text's value failed before (a function's argument) and a retry would leave
  // no trace in a listing or explanation, the numeric attempt is skipped.
  const CallContext::RememberedValue* known =
      record || steps.Records() || !call.RemembersValues() ? nullptr : call.Recall(text);
  if ((known == nullptr || known->code == 0) &&
      EvaluateNodes(call, stack, cursor, value, record, steps) == 0 && Written(value) == 0) {
    out += FormatNumber(value);
  } else {
    steps.Return(mark);
    cursor = 0;
    code = CalculateStack(call, stack, cursor, out, record, steps);
  }
  if (note != nullptr && call.Listings()) {
    *note = call.ListStack(stack, level.Depth(), "c(", ") = ");
  }
  return code;
}

int EvaluateText(CallContext& call, const CallContext::Level& level, std::string_view text,
                 double& value) {
  ExpressionStack& stack = call.Parse(level, call.Normalize(text));
  std::size_t cursor = 0;
  return EvaluateNodes(call, stack, cursor, value, false, NoCalculationSteps());
}

// A calculation asks for the value of every argument more than once: it remembers them.
CallContext::Options CallOptions(const CalculationRequest& request) {
  return {.listings = request.listings, .rememberValues = true, .workspace = request.workspace};
}

// Explaining is rare: kept out of the way of the code that runs for every call, so that
// the two do not share the instruction cache.
[[gnu::cold]] FormedText CalculateExplained(std::string_view text,
                                            const CalculationRequest& request) {
  ExplainedCalculation& explanation = *request.explanation;
  explanation = {};
  FormedText formed = RunDriver(text, request.simplify, CallOptions(request),
                                [&](CallContext& call, std::string& out, std::int32_t* note) {
                                  CalculationSteps::Recorder recorder(explanation);
                                  const int walked = CalculateText(call, text, out, note,
                                                                   CalculationSteps(recorder, 0));
                                  // A limit of the engine leaves no result to explain; any other
                                  // failure is explained up to the step where it happened.
                                  recorder.Finish(walked == kTooLong || walked == kTooDeep);
                                  return walked;
                                });
  // So does a result too long to be read back.
  if (formed.failure == kTooLong) {
    explanation = {};
  }
  return formed;
}

}  // namespace

int Evaluate(CallContext& call, std::string_view text, double& value) {
  const CallContext::Level level(call);
  if (level.TooDeep()) {
    return kTooDeep;
  }
  // Each level asks for every argument's value twice (numeric, then symbolic), and again for all
  // levels below: remembering keeps deep nesting from costing the square of the depth.
  if (call.RemembersValues()) {
    if (const CallContext::RememberedValue* known = call.Recall(text)) {
      if (known->code == 0) {
        value = known->value;
      }
      return known->code;
    }
  }
  double result = 0;
  const int code = EvaluateText(call, level, text, result);
  // How deep the engine may still nest depends on where it stands, not on the text.
  if (call.RemembersValues() && code != kTooDeep) {
    call.Remember(text, {code, result});
  }
  if (code == 0) {
    value = result;
  }
  return code;
}

}  // namespace calculation

FormedText Calculate(std::string_view text, const CalculationRequest& request) {
  if (request.explanation != nullptr) {
    return calculation::CalculateExplained(text, request);
  }
  return RunDriver(text, request.simplify, calculation::CallOptions(request),
                   [&](CallContext& call, std::string& out, std::int32_t* note) {
                     // Room for the calculated text in one piece: its brackets make it
                     // longer than the text, its folded numbers seldom much longer.
                     out.reserve(2 * text.size());
                     return calculation::CalculateText(call, text, out, note,
                                                       calculation::NoCalculationSteps());
                   });
}

int EvaluateAt(std::string_view text, double& value, const Parameters* parameters) {
  if (text.size() > kMaxExpressionLength) {
    return kTooLong;
  }
  if (parameters != nullptr && !parameters->Empty()) {
    // At any length of the substituted text, as EvaluateAtX's.
    const std::string substituted = SubstituteParameters(text, *parameters);
    return RunCall(substituted, {}, [&](CallContext& call) {
      return calculation::Evaluate(call, substituted, value);
    });
  }
  return RunCall(text, {},
                 [&](CallContext& call) { return calculation::Evaluate(call, text, value); });
}

int EvaluateAtX(std::string_view expression, double x, int decimals, double& value,
                const Parameters* parameters) {
  if (expression.size() > kMaxExpressionLength) {
    return kTooLong;
  }
  // At any length of the substituted text: x's digits alone may make a text within the
  // limit longer than it, and so may the parameters' values.
  std::string withValues;
  if (parameters != nullptr && !parameters->Empty()) {
    withValues = SubstituteParameters(expression, *parameters);
    expression = withValues;
  }
  const std::string substituted = SubstituteX(expression, x, decimals);
  return RunCall(substituted, {}, [&](CallContext& call) {
    return calculation::Evaluate(call, substituted, value);
  });
}

}  // namespace dervala
