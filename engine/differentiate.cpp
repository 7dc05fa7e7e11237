#include "differentiate.h"

#include <vector>

#include "calculate.h"
#include "expression_text.h"
#include "input_limits.h"
#include "simplify.h"

namespace dervala {

namespace {

bool IsZero(std::string_view derivative) { return derivative == "0"; }

std::string Join(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view piece : pieces) {
    size += piece.size();
  }
  std::string text;
  text.reserve(size);
  for (std::string_view piece : pieces) {
    text += piece;
  }
  return text;
}

// A template of the function table with "D" and "U" filled in.
std::string ExpandTemplate(std::string_view pattern, std::string_view derivative,
                           std::string_view inner) {
  std::string text;
  for (char c : pattern) {
    if (c == 'D') {
      text += derivative;
    } else if (c == 'U') {
      text += inner;
    } else {
      text.push_back(c);
    }
  }
  return text;
}

// The sum, difference, product, quotient and power rules. U and V are formed only when
// a rule needs them, so a long sum does not copy every partial operand. The remainder
// is piecewise constant: its operands are truncated to whole numbers.
std::string ApplyRule(char operation, const CStackItem& left, std::string& du,
                      const CStackItem& right, std::string& dv) {
  const auto u = [&] { return left.OperandText(); };
  const auto v = [&] { return right.OperandText(); };
  const char op[2] = {operation, '\0'};
  if (operation == '%') {
    return "0";
  }
  if (IsZero(du)) {
    switch (operation) {
      case '+':
        return std::move(dv);
      case '-':
        return Join({"(-", dv, ")"});
      case '*':
        return Join({u(), "*", dv});
      case '/':
        return Join({"(-", u(), "*", dv, ")/(", v(), ")^2"});
      case '^': {
        const std::string base = u();
        return base == "e" ? Join({dv, "*", base, "^", v()})
                           : Join({dv, "*", base, "^", v(), "*ln(", base, ")"});
      }
      default:
        return {};
    }
  }
  if (IsZero(dv)) {
    switch (operation) {
      case '+':
      case '-':
        return std::move(du);
      case '*':
        return Join({du, "*", v()});
      case '/':
        return Join({"(", du, ")/", v()});
      case '^': {
        const std::string exponent = v();
        // Only a numeric exponent can be lowered by one here; any other constant
        // exponent (sign(x), a bracketed number) keeps the general form.
        if (IsNumericText(exponent)) {
          return Join({exponent, "*", u(), "^", FormatNumber(ReadNumber(exponent) - 1), "*", du});
        }
        return Join({exponent, "*", u(), "^(", exponent, "-1)*", du});
      }
      default:
        return {};
    }
  }
  switch (operation) {
    case '+':
    case '-':
      return Join({"(", du, op, dv, ")"});
    case '*':
      return Join({"(", u(), "*", dv, "+", du, "*", v(), ")"});
    case '/': {
      const std::string denominator = v();
      return Join({"(", du, "*", denominator, "-", u(), "*", dv, ")/(", denominator, ")^2"});
    }
    case '^': {
      const std::string base = u();
      const std::string exponent = v();
      return Join({"(", exponent, "*", base, "^(", exponent, "-1)*", du, "+", base, "^", exponent,
                   "*ln(", base, ")*", dv, ")"});
    }
    default:
      return {};
  }
}

}  // namespace

std::string CStackItem::OperandText() const {
  if (IsNumericText(m_strExpression)) {
    return std::string(m_strExpression);
  }
  if (m_strExpression.find_first_of("+-/*^") != std::string_view::npos) {
    return Join({"(", m_strExpression, ")"});
  }
  return std::string(m_strExpression);
}

int CStackItem::DifferentiateLeaf() {
  const std::string_view text = m_strExpression;
  if (m_nFunction < 0 || m_nFunction >= kFunctionCount) {
    if (text == "x" || text == "+x") {
      m_strResult = "1";
    } else if (text == "-x") {
      m_strResult = "-1";
    } else if (IsNumericText(text)) {
      m_strResult = "0";
    } else {
      m_strResult = Join({"d", text, "/dx"});
    }
    return 0;
  }
  const FunctionEntry& entry = kFunctionTable[static_cast<std::size_t>(m_nFunction)];
  const std::string_view inner = ArgumentText(text);
  std::string derivative;
  if (entry.derivative.find('D') != std::string_view::npos) {
    int code = 0;
    derivative = Differentiate(inner, m_strNote, false, &code);
    if (code < 0) {
      return code;
    }
  }
  std::string result;
  if (m_nSign == -1) {
    result.push_back('-');
  }
  result += ExpandTemplate(entry.derivative, derivative, inner);
  if (result.size() > kMaxExpressionLength) {
    return kTooLong;
  }
  m_strResult = std::move(result);
  return 0;
}

// The walk in the stack's pre-order with an explicit list of pending operator nodes, so
// that a long chain of operators cannot overflow the machine stack.
int DifferentiateStack(ExpressionStack& stack, std::size_t& cursor, std::string& derivative) {
  struct Pending {
    std::size_t node;
    std::size_t left;
    std::size_t right;
    bool haveLeft;
    std::string du;
  };
  std::vector<Pending> pending;
  for (;;) {
    if (cursor >= stack.size()) {
      derivative = "0";
      return 0;
    }
    const std::size_t index = cursor++;
    CStackItem& item = stack[index];
    if (item.m_cOperator != 0) {
      pending.push_back({index, cursor, 0, false, {}});
      continue;
    }
    if (const int code = item.DifferentiateLeaf(); code < 0) {
      return code;
    }
    std::string result = item.m_strResult;
    for (;;) {
      if (pending.empty()) {
        derivative = std::move(result);
        return 0;
      }
      Pending& parent = pending.back();
      if (!parent.haveLeft) {
        parent.haveLeft = true;
        parent.du = std::move(result);
        parent.right = cursor;
        break;
      }
      // Operator nodes keep no copy of their derivative: only the parent reads it, and
      // a copy in every node of a long chain would cost memory quadratic in its length.
      result = ApplyRule(stack[parent.node].m_cOperator, stack[parent.left], parent.du,
                         stack[parent.right], result);
      // A derivative that the engine could not read back is refused; this also bounds
      // the texts that products and powers make, which grow with the square of the chain.
      if (result.size() > kMaxExpressionLength) {
        return kTooLong;
      }
      pending.pop_back();
    }
  }
}

std::string Differentiate(std::string_view text, std::string& listing, bool simplify, int* failure) {
  NestingGuard guard;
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
  code = DifferentiateStack(stack, cursor, result);
  if (code < 0) {
    result = ErrorText(code);
  }

  AppendListing(stack, "d(", ")/dx = ", listing);

  if (simplify && code == 0) {
    SimplifyResult(result);
  }
  if (failure != nullptr) {
    *failure = code;
  }
  return result;
}

std::string Differentiate(std::string_view text, std::string* listing, bool simplify, int* failure) {
  std::string unused;
  return Differentiate(text, listing != nullptr ? *listing : unused, simplify, failure);
}

CalculatedDerivative CalculateAndDifferentiate(std::string_view text, bool simplify,
                                               bool listings) {
  (void)listings;
  CalculatedDerivative result;
  result.calculation = Calculate(text, result.calculationListing, simplify, &result.calculationFailure);
  if (result.calculationFailure < 0) {
    result.derivative = result.calculation;
    result.failure = result.calculationFailure;
    return result;
  }
  result.derivative = Differentiate(result.calculation, result.derivativeListing, simplify, &result.failure);
  return result;
}

}  // namespace dervala
