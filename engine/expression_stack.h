#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dervala {

// One node of an expression stack: an operator node (m_cOperator set) or a leaf.
struct CStackItem {
  explicit CStackItem(std::string_view expression) : m_strExpression(expression) {}

  char m_cOperator = 0;               // one of "+-*/^%", 0 for a leaf
  std::string_view m_strExpression;   // the sub-expression, a view into the parsed text
  std::string m_strResult;            // calculated text or derivative
  double m_dValue = 0.0;              // numeric value
  std::string m_strNote;              // nested listing printed under the node's line
  std::int32_t m_nFunction = -1;      // -1 plain leaf, 0 bracketed group, 1..30 function
  std::int32_t m_nSign = 1;           // -1 when the leaf's text starts with "-"

  // Calculates a leaf; 0 or a negative calculation code.
  int CalculateLeaf(bool numericOnly);
  // The text of this node as an operand of a derivative: bracketed when compound.
  std::string OperandText() const;
  // Writes the derivative of a leaf into m_strResult; 0 or a negative calculation code.
  int DifferentiateLeaf();
};

// The nodes in pre-order: a node, its left operand's subtree, its right operand's subtree.
using ExpressionStack = std::vector<CStackItem>;

using OperatorGroups = std::array<std::string_view, 3>;
// Lowest precedence first; each group is tried in turn.
inline constexpr OperatorGroups kOperatorGroups = {"+-", "*/", "^%"};

// Splits the normalised text at its binary operators into `stack`, which must be empty.
// Never rejects a text; returns 0. The nodes view their texts inside `text`, which must
// outlive the stack: a long sum then costs no copy of every prefix.
int ParseExpression(std::string_view text, ExpressionStack& stack);

// The index at which the text splits (the rightmost operator of the lowest group outside
// brackets, a sign never counting), or -1.
int FindOperator(std::string_view text, const OperatorGroups& groups = kOperatorGroups);

// The function index of a leaf text (-1, 0 or 1..30); writes -1 or 1 into `sign` when
// the text starts with "-" or "+".
int FindFunction(std::string_view text, std::int32_t& sign);

// The inside of a call or group leaf: between its first "(" and the last ")" after it.
std::string_view ArgumentText(std::string_view leaf);

// Indents a listing one tab further; removes the tabs left at its end.
void IndentListing(std::string& listing);

// Appends one line per node, in stack order, and releases each node once it is written:
// an operator node's line is its operator, a leaf's is `open` text `close` result; each
// line is followed by the node's note, indented.
void AppendListing(ExpressionStack& stack, std::string_view open, std::string_view close,
                   std::string& listing);

// Everything about one function, so that parser, calculation, differentiation, the help
// page and the function menu all read the same entry.
struct FunctionEntry {
  std::string_view prefix;          // the name with its "(": what the parser matches
  std::string_view symbolicPrefix;  // written before a calculated argument
  // Derivative template: "D" stands for the inner derivative, "U" for the inner text.
  // A template without "D" needs no inner derivative.
  std::string_view derivative;
  // The numeric rule with its domain: 0 and the value, or a negative calculation code.
  int (*evaluate)(double argument, double& value);
};

inline constexpr int kFunctionCount = 31;
extern const std::array<FunctionEntry, kFunctionCount> kFunctionTable;

// Function `index` (1 to 30) applied to x, as the help page and the function menu list
// it: "sin(x)".
std::string FunctionOfX(int index);

}  // namespace dervala
