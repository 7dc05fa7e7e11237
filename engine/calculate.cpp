#include "calculate.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "expression_text.h"
#include "input_limits.h"
#include "simplify.h"

namespace dervala {

namespace {

constexpr double kE = 2.718281828459045;
constexpr double kPi = 3.141592653589793;

thread_local int g_nestingLevel = 0;

// While a calculation runs, the values of the texts that EvaluateAt has seen. The
// calculation asks for the value of every argument twice per level (its numeric attempt,
// then the symbolic one), and each level again for all levels below it: without the
// memory, deep nesting of a long text costs the square of the depth in whole-text
// evaluations. EvaluateAt depends on nothing but its text, so a remembered value is
// exactly the value it would compute again.
struct RememberedValue {
  int code;
  double value;
};
thread_local std::unordered_map<std::string, RememberedValue>* g_rememberedValues = nullptr;

class RememberValuesDuringCalculation {
 public:
  RememberValuesDuringCalculation() {
    if (g_rememberedValues == nullptr) {
      g_rememberedValues = &m_values;
      m_owner = true;
    }
  }
  ~RememberValuesDuringCalculation() {
    if (m_owner) {
      g_rememberedValues = nullptr;
    }
  }
  RememberValuesDuringCalculation(const RememberValuesDuringCalculation&) = delete;
  RememberValuesDuringCalculation& operator=(const RememberValuesDuringCalculation&) = delete;

 private:
  std::unordered_map<std::string, RememberedValue> m_values;
  bool m_owner = false;
};

// Truncation toward zero to a 32-bit integer, where the value has one.
bool TruncateToInt32(double value, std::int64_t& whole) {
  const double truncated = std::trunc(value);
  if (!(truncated >= std::numeric_limits<std::int32_t>::min() &&
        truncated <= std::numeric_limits<std::int32_t>::max())) {
    return false;
  }
  whole = static_cast<std::int64_t>(truncated);
  return true;
}

// The remainder of the operands truncated toward zero, with the sign of a. Outside the
// 32-bit range (and for the smallest integer by -1) it is the exact remainder of the
// truncated values, which is what the 32-bit rule gives wherever it is defined.
int Remainder(double a, double b, double& value) {
  std::int64_t wholeA = 0;
  std::int64_t wholeB = 0;
  if (TruncateToInt32(a, wholeA) && TruncateToInt32(b, wholeB)) {
    if (wholeB == 0) {
      return kDivideByZero;
    }
    value = static_cast<double>(wholeA % wholeB);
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

int ApplyOperator(char operation, double a, double b, double& value) {
  switch (operation) {
    case '+':
      value = a + b;
      return 0;
    case '-':
      value = a - b;
      return 0;
    case '*':
      value = a * b;
      return 0;
    case '/':
      if (b == 0) {
        return kDivideByZero;
      }
      value = a / b;
      return 0;
    case '^':
      return Power(a, b, value);
    case '%':
      return Remainder(a, b, value);
    default:
      return kNotNumeric;
  }
}

namespace {

// `record` keeps the result texts that the listings show; point evaluation needs only
// the values and skips them.
int CalculateLeafAs(CStackItem& item, bool numericOnly, bool record) {
  if (item.m_nFunction < 0 || item.m_nFunction >= kFunctionCount) {
    if (record || !numericOnly) {
      item.m_strResult = item.m_strExpression;
    }
    if (numericOnly && !IsNumericText(item.m_strExpression)) {
      item.m_strNote.clear();
      return kNotNumeric;
    }
    item.m_dValue = ReadNumber(item.m_strExpression);
    return 0;
  }
  const FunctionEntry& entry = kFunctionTable[static_cast<std::size_t>(item.m_nFunction)];
  const std::string_view argument = ArgumentText(item.m_strExpression);
  double argumentValue = 0;
  const int argumentCode = EvaluateAt(argument, argumentValue);
  if (argumentCode == 0) {
    double value = 0;
    if (const int code = entry.evaluate(argumentValue, value); code < 0) {
      return code;
    }
    item.m_dValue = value * item.m_nSign;
    if (record) {
      item.m_strResult = FormatNumber(item.m_dValue);
    }
    return 0;
  }
  if (numericOnly) {
    return argumentCode;
  }
  int innerCode = 0;
  std::string inner = Calculate(argument, item.m_strNote, false, &innerCode);
  if (innerCode < 0) {
    return innerCode;
  }
  std::string text;
  text.reserve(inner.size() + entry.symbolicPrefix.size() + 2);
  if (item.m_nSign == -1) {
    text.push_back('-');
  }
  if (item.m_nFunction == 0) {
    text += inner;
  } else {
    text += entry.symbolicPrefix;
    text += inner;
    text.push_back(')');
  }
  item.m_strResult = std::move(text);
  return 0;
}

// The numeric walk in the stack's pre-order, with an explicit list of pending operator
// nodes instead of recursion, so that a long chain of operators cannot overflow the
// machine stack. The first failure ends the walk, as it would end a recursion.
int EvaluateNodes(ExpressionStack& stack, std::size_t& cursor, double& value, bool record) {
  struct Pending {
    std::size_t node;
    bool haveLeft;
    double left;
  };
  std::vector<Pending> pending;
  for (;;) {
    if (cursor >= stack.size()) {
      return kNotNumeric;
    }
    const std::size_t index = cursor++;
    CStackItem& item = stack[index];
    if (item.m_cOperator != 0) {
      pending.push_back({index, false, 0});
      continue;
    }
    if (const int code = CalculateLeafAs(item, true, record); code < 0) {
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
      if (const int code = ApplyOperator(node.m_cOperator, parent.left, result, combined); code < 0) {
        return code;
      }
      node.m_dValue = combined;
      result = combined;
      pending.pop_back();
    }
  }
}

}  // namespace

int CheckInput(std::string_view text, bool& normalized) {
  normalized = true;
  if (text.size() > kMaxExpressionLength) {
    return kTooLong;
  }
  int depth = 0;
  char previous = '\0';
  for (char c : text) {
    switch (c) {
      case '(':
        if (++depth > kMaxNestingDepth) {
          return kTooDeep;
        }
        break;
      case ')':
        --depth;
        break;
      case ' ':
        normalized = false;
        break;
      case '-':
        normalized = normalized && previous != '-' && previous != '+';
        break;
      default:
        normalized = normalized && !(c >= 'A' && c <= 'Z');
        break;
    }
    previous = c;
  }
  return 0;
}

int CheckInput(std::string_view text) {
  bool normalized = false;
  return CheckInput(text, normalized);
}

NestingGuard::NestingGuard() { ++g_nestingLevel; }
NestingGuard::~NestingGuard() { --g_nestingLevel; }
bool NestingGuard::Exceeded() const { return g_nestingLevel > kMaxNestingDepth + 1; }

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

int CStackItem::CalculateLeaf(bool numericOnly) { return CalculateLeafAs(*this, numericOnly, true); }

int EvaluateStack(ExpressionStack& stack, std::size_t& cursor, double& value) {
  return EvaluateNodes(stack, cursor, value, true);
}

// The symbolic walk writes the calculated text of the whole sub-expression into one
// buffer: an operator opens "(" speculatively, its operands follow, and when both come
// out numeric the span is replaced by the folded number. A long chain then costs no copy
// of every partial result.
int CalculateStack(ExpressionStack& stack, std::size_t& cursor, std::string& out) {
  struct Pending {
    std::size_t node;
    std::size_t start;     // where "(" stands in the buffer
    std::size_t operatorAt;  // where the operator stands, once the left operand is done
  };
  constexpr std::size_t kNotYet = std::string::npos;
  std::vector<Pending> pending;
  std::string buffer;
  for (;;) {
    if (cursor >= stack.size()) {
      return kNotNumeric;
    }
    const std::size_t index = cursor++;
    CStackItem& item = stack[index];
    if (item.m_cOperator != 0) {
      pending.push_back({index, buffer.size(), kNotYet});
      buffer.push_back('(');
      continue;
    }
    if (const int code = item.CalculateLeaf(false); code < 0) {
      if (pending.empty()) {
        out = ErrorText(code);
      }
      return code;
    }
    buffer += item.m_strResult;
    for (;;) {
      if (pending.empty()) {
        out = std::move(buffer);
        return 0;
      }
      Pending& parent = pending.back();
      CStackItem& node = stack[parent.node];
      if (parent.operatorAt == kNotYet) {
        parent.operatorAt = buffer.size();
        buffer.push_back(node.m_cOperator);
        break;
      }
      const std::string_view text(buffer);
      const std::string_view left = text.substr(parent.start + 1, parent.operatorAt - parent.start - 1);
      const std::string_view right = text.substr(parent.operatorAt + 1);
      if (IsNumericText(left) && IsNumericText(right)) {
        double folded = 0;
        if (const int code = ApplyOperator(node.m_cOperator, ReadNumber(left), ReadNumber(right), folded);
            code < 0) {
          return code;
        }
        buffer.resize(parent.start);
        buffer += FormatNumber(folded);
      } else {
        buffer.push_back(')');
      }
      pending.pop_back();
    }
  }
}

std::string Calculate(std::string_view text, std::string& listing, bool simplify, int* failure) {
  NestingGuard guard;
  RememberValuesDuringCalculation remember;
  int code = guard.Exceeded() ? kTooDeep : CheckInput(text);
  if (code < 0) {
    if (failure != nullptr) {
      *failure = code;
    }
    return ErrorText(code);
  }
  std::string normalized(text);
  NormalizeExpression(normalized);
  ExpressionStack stack;
  ParseExpression(normalized, stack);

  std::string result;
  std::size_t cursor = 0;
  double value = 0;
  if (EvaluateStack(stack, cursor, value) == 0) {
    result = FormatNumber(value);
  } else {
    cursor = 0;
    code = CalculateStack(stack, cursor, result);
    if (code < 0) {
      result = ErrorText(code);
    }
  }

  AppendListing(stack, "c(", ") = ", listing);

  if (simplify && code == 0) {
    SimplifyResult(result);
  }
  if (failure != nullptr) {
    *failure = code;
  }
  return result;
}

std::string Calculate(std::string_view text, std::string* listing, bool simplify, int* failure) {
  std::string unused;
  return Calculate(text, listing != nullptr ? *listing : unused, simplify, failure);
}

namespace {

int EvaluateText(std::string_view text, double& value) {
  bool alreadyNormalized = false;
  if (const int code = CheckInput(text, alreadyNormalized); code < 0) {
    return code;
  }
  std::string normalized;
  if (!alreadyNormalized) {
    normalized = text;
    NormalizeExpression(normalized);
    text = normalized;
  }
  ExpressionStack stack;
  ParseExpression(text, stack);
  std::size_t cursor = 0;
  return EvaluateNodes(stack, cursor, value, false);
}

}  // namespace

int EvaluateAt(std::string_view text, double& value) {
  NestingGuard guard;
  if (guard.Exceeded()) {
    return kTooDeep;
  }
  double result = 0;
  int code = 0;
  if (g_rememberedValues == nullptr) {
    code = EvaluateText(text, result);
  } else if (const auto known = g_rememberedValues->find(std::string(text)); known != g_rememberedValues->end()) {
    code = known->second.code;
    result = known->second.value;
  } else {
    code = EvaluateText(text, result);
    // How deep the engine may still nest depends on where it stands, not on the text.
    if (code != kTooDeep) {
      g_rememberedValues->emplace(std::string(text), RememberedValue{code, result});
    }
  }
  if (code == 0) {
    value = result;
  }
  return code;
}

int EvaluateAtX(std::string_view expression, double x, int decimals, double& value) {
  return EvaluateAt(SubstituteX(expression, x, decimals), value);
}

}  // namespace dervala
