/*
 * Turns expression text into an algebra node by walking the stack that the engine's parser makes
 * of it. The walk hands leaves and operators to Work, which passes them on to the Reader; a
 * bracket's or call's argument is read by a nested Read. Along the way the restrictions and
 * magnitudes of the caller are filled in, operands before the operation that uses them. A part
 * that cannot be read gives -1, which is passed up through the nested reads.
 */
#include "tidy_reader.h"

#include <string>

#include "differentiate/differentiate.h"
#include "language/language.h"

namespace dervala::tidy {

namespace {

bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

class Reader {
 public:
  Reader(Algebra& algebra, std::vector<Restriction>& restrictions, Magnitudes& magnitudes)
      : m_algebra(algebra), m_restrictions(restrictions), m_magnitudes(magnitudes) {}

  // Calls itself through Leaf and Call while an outer walk is still under way, so the stack and
  // cursor are local and m_pending is shared. After a failure value may hold a partial result,
  // hence the explicit -1; restrictions appended up to then stay in the caller's list.
  NodeId Read(std::string_view text) {
    std::string normal(text);
    NormalizeExpression(normal);
    ExpressionStack stack;
    ParseExpression(normal, stack);
    std::size_t cursor = 0;
    Work work{{}, *this};
    NodeId value = -1;
    return WalkStack(stack, cursor, work, value, m_pending) == 0 ? value : -1;
  }

 private:
  // The walk's work: each leaf read into the algebra, each operator applied to its operands.
  struct Work : NothingOpen {
    using Value = NodeId;
    static constexpr int kStop = -1;

    Reader& reader;

    int Leaf(CStackItem& leaf, int, NodeId& value) {
      value = reader.Leaf(leaf);
      return value < 0 ? kStop : 0;
    }
    // On entry value is the right operand, and on return it is the result.
    int Combine(Open&, CStackItem& node, const CStackItem&, const CStackItem&, NodeId& left,
                NodeId& value) {
      value = reader.Combine(node.m_cOperator, left, value);
      return 0;
    }
    int Missing(NodeId&) { return kStop; }
  };

  // Restrictions are taken from the operands before the algebra builds the result: in x/x the
  // divisor must be seen while it is still there to look at. The comma gives each lambda an int to
  // return, as Quietly hands on its callable's result.
  NodeId Combine(Operator op, NodeId left, NodeId right) {
    m_magnitudes.Apply(op);
    switch (op) {
      case Operator::kAdd:
        return m_algebra.Add(left, right);
      case Operator::kSubtract:
        return m_algebra.Subtract(left, right);
      case Operator::kMultiply:
        return m_algebra.Multiply(left, right);
      case Operator::kDivide:
        m_algebra.Quietly(
            [&] { return AddDivisorRestrictions(m_algebra, right, m_restrictions), 0; });
        return m_algebra.Divide(left, right);
      case Operator::kPower:
        m_algebra.Quietly(
            [&] { return AddPowerRestrictions(m_algebra, left, right, m_restrictions), 0; });
        return m_algebra.Power(left, right);
      case Operator::kRemainder:
        m_algebra.Quietly(
            [&] { return AddRemainderRestrictions(m_algebra, right, m_restrictions), 0; });
        return m_algebra.Remainder(left, right);
      case Operator::kNone:
        break;
    }
    return -1;
  }

  // A leading sign belongs to the leaf, so it is applied before an operator sees the node: in
  // "-x^2" the power gets -x. The negation is recorded after the operand it acts on.
  NodeId Leaf(const CStackItem& item) {
    std::string_view text = item.m_strExpression;
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
      text.remove_prefix(1);
    }
    NodeId value = item.m_nFunction >= 0 ? Call(FunctionAt(item.m_nFunction), text) : Plain(text);
    if (value < 0) {
      return -1;
    }
    if (negative) {
      m_magnitudes.Negate();
    }
    return negative ? m_algebra.Negate(value) : value;
  }

  NodeId Call(Function function, std::string_view text) {
    // The call must end where its bracket closes: "sin(x)2" is no call of the algebra.
    const std::size_t open = text.find('(');
    int depth = 0;
    for (std::size_t k = open; k < text.size(); ++k) {
      depth += text[k] == '(' ? 1 : text[k] == ')' ? -1 : 0;
      // In "sin(x)2" the depth is back to 0 at the bracket with one character still to come, so
      // the text is refused.
      if (depth == 0 && k + 1 != text.size()) {
        return -1;
      }
    }
    const std::string_view inside = ArgumentText(text);
    const NodeId argument = Read(inside);
    if (argument < 0) {
      return -1;
    }
    if (function != Function::kGroup) {
      m_magnitudes.Call(function);
    }
    if (function == Function::kGroup) {
      // Brackets around a single leaf, or around brackets, are never needed.
      std::string normal(inside);
      NormalizeExpression(normal);
      if (FindOperator(normal) < 0) {
        m_algebra.Record(StepKind::kBrackets);
      }
      return argument;
    }
    m_algebra.Quietly(
        [&] { return AddCallRestrictions(m_algebra, function, argument, m_restrictions), 0; });
    return m_algebra.Call(function, argument);
  }

  NodeId Plain(std::string_view text) {
    if (text == "x") {
      m_magnitudes.Variable();
      return m_algebra.Variable();
    }
    // Recorded ahead of the tests for e and pi, which return early, so whatever IsNumericText
    // accepts is recorded whichever node it becomes.
    if (IsNumericText(text)) {
      m_magnitudes.Number(ReadNumber(text));
    }
    if (text == "e") {
      return m_algebra.E();
    }
    if (text == "pi") {
      return m_algebra.Pi();
    }
    if (IsNumericText(text)) {
      // Digits that do not fit a 64-bit fraction stay a literal, which keeps their text beside the
      // rounded value.
      if (const std::optional<Rational> exact = ReadDecimalExactly(text)) {
        return m_algebra.Number(*exact);
      }
      return m_algebra.Literal(text, ReadNumber(text));
    }
    for (const char c : text) {
      if (!IsLetter(c)) {
        return -1;
      }
    }
    // A name of x's only reads as a number once x is one.
    if (text.find_first_not_of('x') == std::string_view::npos) {
      return -1;
    }
    return m_algebra.Name(text);
  }

  Algebra& m_algebra;
  std::vector<Restriction>& m_restrictions;
  Magnitudes& m_magnitudes;
  PendingNodes m_pending;  // for the walks of every text the reader reads
};

}  // namespace

NodeId ReadText(Algebra& algebra, std::string_view text, std::vector<Restriction>& restrictions,
                Magnitudes& magnitudes) {
  return Reader(algebra, restrictions, magnitudes).Read(text);
}

}  // namespace dervala::tidy
