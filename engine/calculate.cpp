#include "calculate.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "driver.h"
#include "explanation.h"
#include "expression_text.h"
#include "step_recorder.h"

namespace dervala {

namespace {

constexpr double kE = 2.718281828459045;
constexpr double kPi = 3.141592653589793;

// The remainder of the operands truncated toward zero, with the sign of a. Outside the
// 32-bit range (and for the smallest integer by -1) it is the exact remainder of the
// truncated values, which is what the 32-bit rule gives wherever it is defined.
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

std::string ErrorText(int code) {
  switch (code) {
    case kInvalidArgument:
      return "Invalid argument";
    case kDivideByZero:
      return "Divide by zero";
    case kNotNumeric:
      return "Not numeric";
    case kTooLong:
      return "Expression too long";
    case kTooDeep:
      return "Expression nested too deeply";
    case kOverflow:
      return "Overflow";
    default:
      return "Unknow error";
  }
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
  double value = 0;
  ReadDecimal(text, value);
  return value;
}

namespace calculation {

namespace {

using Recorder = StepRecorder<ExplainedCalculation>;

// A value that a calculation writes into its result must be finite: "inf" or "nan" would
// read back as a name. Values that are only passed on, such as the argument of
// sech(0^-10), may be infinite on the way.
int Written(double value) { return std::isfinite(value) ? 0 : kOverflow; }

// The walks come in two builds: one that records the steps of an explanation, and one
// without a trace of that work, for the calls that want none.
template <bool kExplain>
int CalculateText(CallContext& call, std::string_view text, std::string& out, std::int32_t* note,
                  Recorder* steps, int depth);
template <bool kExplain>
int EvaluateNodes(CallContext& call, ExpressionStack& stack, std::size_t& cursor, double& value,
                  bool record, Recorder* steps, int depth);

void SetResult(Recorder& steps, std::size_t step, std::string_view result) {
  if (steps.Fits(result.size())) {
    steps[step].result = result;
  }
}

// A calculated operand that starts with "+" (a leaf such as "+x", alone or in groups)
// after an operator or a group's "-" would leave a pair that the parser reads as an
// operator with an empty operand ("-+x" is -0+x): the "+" goes, as normalisation folds
// the signs of a text. `at` is where the operand starts in `out`.
void DropSignAfterSign(std::string& out, std::size_t at) {
  if (at < out.size() && out[at] == '+') {
    out.erase(at, 1);
  }
}

// The step of an operator node, unfinished until both its operands are worked out.
void OpenOperatorStep(Recorder& steps, int depth, const CStackItem& item,
                      std::vector<std::size_t>& open) {
  const std::size_t step = steps.Open(depth, item.m_strExpression);
  steps[step].rule = CalculationRule::kUnfinished;
  open.push_back(step);
}

// The steps whose work a failure ended: each says so, with the message.
void Fail(Recorder& steps, const std::vector<std::size_t>& open, int code) {
  for (const std::size_t step : open) {
    steps[step].failure = code;
    SetResult(steps, step, ErrorText(code));
  }
}

// The steps of an evaluation that succeeded, walked once more to record them: the
// evaluation that gave the value may have been remembered from elsewhere in the call.
void ExplainEvaluation(CallContext& call, std::string_view text, Recorder& steps, int depth) {
  const CallContext::Level level(call);
  if (level.TooDeep()) {
    return;
  }
  ExpressionStack& stack = call.Parse(level, call.Normalize(text));
  std::size_t cursor = 0;
  double value = 0;
  EvaluateNodes<true>(call, stack, cursor, value, false, &steps, depth);
}

// Works out a leaf. The symbolic walk hands in `out`, where the leaf's calculated text is
// written; the numeric walks hand in none. `listed` keeps the texts the listing shows, as
// long as the listing has room for them; `steps` records the leaf's step at `depth`.
template <bool kExplain>
int CalculateLeaf(CallContext& call, CStackItem& item, bool numericOnly, bool listed,
                  std::string* out, Recorder* steps, int depth) {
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
    if constexpr (kExplain) {
      const std::size_t step = steps->Open(depth, item.m_strExpression);
      (*steps)[step].rule =
          IsNumericText(item.m_strExpression) ? CalculationRule::kNumber : CalculationRule::kName;
      SetResult(*steps, step,
                numericOnly ? FormatNumber(item.m_dValue) : std::string(item.m_strExpression));
    }
    return 0;
  }
  const FunctionEntry& entry = kFunctionTable[static_cast<std::size_t>(item.m_nFunction)];
  const std::string_view argument = ArgumentText(item.m_strExpression);
  double argumentValue = 0;
  const int argumentCode = Evaluate(call, argument, argumentValue);
  std::size_t step = 0;
  if constexpr (kExplain) {
    step = steps->Open(depth, item.m_strExpression);
    (*steps)[step].function = item.m_nFunction;
  }
  if (argumentCode == 0) {
    if constexpr (kExplain) {
      (*steps)[step].rule = CalculationRule::kFunctionOfNumber;
      ExplainEvaluation(call, argument, *steps, depth + 1);
    }
    double value = 0;
    int code = entry.evaluate(argumentValue, value);
    if (code == 0 && out != nullptr) {
      code = Written(value);
    }
    if (code < 0) {
      if constexpr (kExplain) {
        Fail(*steps, {step}, code);
      }
      return code;
    }
    item.m_dValue = value * item.m_nSign;
    if (record || out != nullptr || kExplain) {
      std::string number = FormatNumber(item.m_dValue);
      if (out != nullptr) {
        *out += number;
      }
      if constexpr (kExplain) {
        SetResult(*steps, step, number);
      }
      if (record) {
        item.m_strResult = std::move(number);
      }
    }
    return 0;
  }
  if (numericOnly) {
    return argumentCode;
  }
  if constexpr (kExplain) {
    (*steps)[step].rule = CalculationRule::kFunctionKept;
  }
  // The argument's calculated text goes straight where this leaf's text goes: nested
  // calls copy nothing of what the calls inside them wrote.
  const std::size_t start = out->size();
  if (item.m_nSign == -1) {
    out->push_back('-');
  }
  *out += entry.symbolicPrefix;
  if (const int code = CalculateText<kExplain>(call, argument, *out,
                                               listed ? &item.m_nNote : nullptr, steps, depth + 1);
      code < 0) {
    if constexpr (kExplain) {
      Fail(*steps, {step}, code);
    }
    return code;
  }
  if (item.m_nFunction != 0) {
    out->push_back(')');
  } else if (item.m_nSign == -1) {
    DropSignAfterSign(*out, start + 1);
  }
  if constexpr (kExplain) {
    SetResult(*steps, step, std::string_view(*out).substr(start));
  }
  if (record && call.ListingHasRoom()) {
    item.m_strResult.assign(*out, start);
  }
  return 0;
}

// The numeric walk in the stack's pre-order, with an explicit list of pending operator
// nodes instead of recursion, so that a long chain of operators cannot overflow the
// machine stack. The first failure ends the walk, as it would end a recursion. The node at
// the cursor stands at `depth` in an explanation, each operand one further in.
template <bool kExplain>
int EvaluateNodes(CallContext& call, ExpressionStack& stack, std::size_t& cursor, double& value,
                  bool record, Recorder* steps, int depth) {
  struct Pending {
    std::size_t node;
    bool haveLeft;
    double left;
  };
  std::vector<Pending> pending;
  pending.reserve(16);
  std::vector<std::size_t> openSteps;  // the steps of the pending nodes, when explaining
  for (;;) {
    if (cursor >= stack.size()) {
      return kNotNumeric;
    }
    const std::size_t index = cursor++;
    CStackItem& item = stack[index];
    if (item.IsOperator()) {
      if constexpr (kExplain) {
        OpenOperatorStep(*steps, depth + static_cast<int>(pending.size()), item, openSteps);
      }
      pending.push_back({index, false, 0});
      continue;
    }
    if (const int code = CalculateLeaf<kExplain>(call, item, true, record, nullptr, steps,
                                                 depth + static_cast<int>(pending.size()));
        code < 0) {
      return code;
    }
    double result = item.m_dValue;
    // Hand the value up until an operator still needs its right operand.
    for (;;) {
      if (pending.empty()) {
        value = result;
        return 0;
      }
      Pending& parent = pending.back();
      if (!parent.haveLeft) {
        parent.haveLeft = true;
        parent.left = result;
        break;
      }
      CStackItem& node = stack[parent.node];
      double combined = 0;
      if (const int code = ApplyOperator(node.m_cOperator, parent.left, result, combined);
          code < 0) {
        return code;
      }
      node.m_dValue = combined;
      result = combined;
      if constexpr (kExplain) {
        (*steps)[openSteps.back()].rule = CalculationRule::kFolded;
        SetResult(*steps, openSteps.back(), FormatNumber(combined));
        openSteps.pop_back();
      }
      pending.pop_back();
    }
  }
}

// The symbolic walk appends the calculated text of the whole sub-expression to `out`: an
// operator opens "(" speculatively, its operands follow, and when both come out numeric
// the span is replaced by the folded number. A long chain then costs no copy of every
// partial result.
template <bool kExplain>
int CalculateStack(CallContext& call, ExpressionStack& stack, std::size_t& cursor, std::string& out,
                   bool record, Recorder* steps, int depth) {
  struct Pending {
    std::size_t node;
    std::size_t start;       // where "(" stands in `out`
    std::size_t operatorAt;  // where the operator stands, once the left operand is done
  };
  constexpr std::size_t kNotYet = std::string::npos;
  std::vector<Pending> pending;
  pending.reserve(16);
  std::vector<std::size_t> openSteps;  // the steps of the pending nodes, when explaining
  const auto fail = [&](int code) {
    if constexpr (kExplain) {
      Fail(*steps, openSteps, code);
    }
    return code;
  };
  for (;;) {
    if (cursor >= stack.size()) {
      return kNotNumeric;
    }
    const std::size_t index = cursor++;
    CStackItem& item = stack[index];
    if (item.IsOperator()) {
      if constexpr (kExplain) {
        OpenOperatorStep(*steps, depth + static_cast<int>(pending.size()), item, openSteps);
      }
      pending.push_back({index, out.size(), kNotYet});
      out.push_back('(');
      continue;
    }
    if (const int code = CalculateLeaf<kExplain>(call, item, false, record, &out, steps,
                                                 depth + static_cast<int>(pending.size()));
        code < 0) {
      return fail(code);
    }
    for (;;) {
      if (pending.empty()) {
        return 0;
      }
      Pending& parent = pending.back();
      CStackItem& node = stack[parent.node];
      if (parent.operatorAt == kNotYet) {
        parent.operatorAt = out.size();
        out.push_back(OperatorChar(node.m_cOperator));
        break;
      }
      DropSignAfterSign(out, parent.operatorAt + 1);
      const std::string_view text(out);
      const std::string_view left =
          text.substr(parent.start + 1, parent.operatorAt - parent.start - 1);
      const std::string_view right = text.substr(parent.operatorAt + 1);
      const bool folds = IsNumericText(left) && IsNumericText(right);
      if constexpr (kExplain) {
        (*steps)[openSteps.back()].rule = folds ? CalculationRule::kFolded : CalculationRule::kKept;
      }
      if (folds) {
        double folded = 0;
        if (const int code =
                ApplyOperator(node.m_cOperator, ReadNumber(left), ReadNumber(right), folded);
            code < 0) {
          return fail(code);
        }
        if (const int code = Written(folded); code < 0) {
          return fail(code);
        }
        out.resize(parent.start);
        out += FormatNumber(folded);
      } else {
        out.push_back(')');
      }
      if constexpr (kExplain) {
        SetResult(*steps, openSteps.back(), std::string_view(out).substr(parent.start));
        openSteps.pop_back();
      }
      pending.pop_back();
    }
  }
}

// One run of the calculation driver: the numeric attempt, and the symbolic one where that
// fails, appending the calculated text to `out`. With `note`, the run's listing becomes a
// block of the call's listing, whose number goes there. The steps of a numeric attempt
// that fails are no part of the explanation.
template <bool kExplain>
int CalculateText(CallContext& call, std::string_view text, std::string& out, std::int32_t* note,
                  Recorder* steps, int depth) {
  const CallContext::Level level(call);
  if (level.TooDeep()) {
    return kTooDeep;
  }
  const bool record = note != nullptr && call.Listings();
  ExpressionStack& stack = call.Parse(level, call.Normalize(text));
  std::size_t cursor = 0;
  double value = 0;
  int code = 0;
  std::size_t mark = 0;
  if constexpr (kExplain) {
    mark = steps->Mark();
  }
  if (EvaluateNodes<kExplain>(call, stack, cursor, value, record, steps, depth) == 0 &&
      Written(value) == 0) {
    out += FormatNumber(value);
  } else {
    if constexpr (kExplain) {
      steps->Return(mark);
    }
    cursor = 0;
    code = CalculateStack<kExplain>(call, stack, cursor, out, record, steps, depth);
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
  return EvaluateNodes<false>(call, stack, cursor, value, false, nullptr, 0);
}

// Explaining is rare: kept out of the way of the code that runs for every call, so that
// the two do not share the instruction cache.
[[gnu::cold]] std::string CalculateExplained(std::string_view text, std::string* listing,
                                             bool simplify, int* failure,
                                             ExplainedCalculation& explanation,
                                             Workspace* workspace) {
  explanation = {};
  return RunDriver(text, listing, simplify, true, failure, workspace,
                   [&](CallContext& call, std::string& out, std::int32_t* note) {
                     Recorder steps(explanation);
                     const int code = CalculateText<true>(call, text, out, note, &steps, 0);
                     // A limit of the engine leaves no result to explain; any other failure
                     // is explained up to the step where it happened.
                     steps.Finish(code == kTooLong || code == kTooDeep);
                     return code;
                   });
}

}  // namespace

int Evaluate(CallContext& call, std::string_view text, double& value) {
  const CallContext::Level level(call);
  if (level.TooDeep()) {
    return kTooDeep;
  }
  // A calculation asks for the value of every argument twice per level (its numeric
  // attempt, then the symbolic one), and each level again for all levels below it: the
  // memory keeps deep nesting from costing the square of the depth in evaluations.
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

std::string Calculate(std::string_view text, std::string* listing, bool simplify, int* failure,
                      ExplainedCalculation* explanation, Workspace* workspace) {
  if (explanation == nullptr) {
    return RunDriver(text, listing, simplify, true, failure, workspace,
                     [&](CallContext& call, std::string& out, std::int32_t* note) {
                       return calculation::CalculateText<false>(call, text, out, note, nullptr, 0);
                     });
  }
  return calculation::CalculateExplained(text, listing, simplify, failure, *explanation, workspace);
}

std::string Calculate(std::string_view text, std::string& listing, bool simplify, int* failure) {
  return Calculate(text, &listing, simplify, failure);
}

int EvaluateAt(std::string_view text, double& value) {
  if (text.size() > kMaxExpressionLength) {
    return kTooLong;
  }
  return RunCall(text, {},
                 [&](CallContext& call) { return calculation::Evaluate(call, text, value); });
}

int EvaluateAtX(std::string_view expression, double x, int decimals, double& value) {
  return EvaluateAt(SubstituteX(expression, x, decimals), value);
}

}  // namespace dervala
