#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "binding.h"
#include "function_table.h"

namespace dervala {

class CallContext;
class TextIndex;

// One node of an expression stack: an operator node (m_cOperator set) or a leaf.
struct CStackItem {
  explicit CStackItem(std::string_view expression) : m_strExpression(expression) {}

  Operator m_cOperator = Operator::kNone;
  std::string_view m_strExpression;  // the sub-expression, a view into the parsed text
  std::string m_strResult;           // calculated text or derivative, as the listing shows it
  double m_dValue = 0.0;             // numeric value
  std::int32_t m_nNote = -1;         // the nested listing printed under the node's line
  std::int32_t m_nFunction = -1;     // -1 plain leaf, else the Function of the table
  std::int32_t m_nSign = 1;          // -1 when the leaf's text starts with "-"

  bool IsOperator() const { return m_cOperator != Operator::kNone; }
};

// The nodes in pre-order: a node, its left operand's subtree, its right operand's subtree.
using ExpressionStack = std::vector<CStackItem>;

// Splits the normalised text at its binary operators into the empty `stack`; never rejects
// a text, returns 0. Nodes view into `text`, which must outlive the stack (a long sum copies
// no prefixes). An index of a text holding `text` saves every scan.
int ParseExpression(std::string_view text, ExpressionStack& stack,
                    const TextIndex* index = nullptr);
// The same, with the parser's work list handed in, so that parse after parse reuses it.
int ParseExpression(std::string_view text, ExpressionStack& stack, const TextIndex* index,
                    std::vector<std::string_view>& pending);

// The index at which the text splits: the rightmost operator of the loosest group outside
// brackets (every operator groups from the left), where a "+" or "-" that is a sign (at the
// start, or where SignMayFollow) never counts; or -1.
int FindOperator(std::string_view text);

// The function index of a leaf text: -1 for none, else the position of its entry in
// kFunctionTable (0 the group); writes -1 or 1 into `sign` when the text starts with "-"
// or "+".
int FindFunction(std::string_view text, std::int32_t& sign, const TextIndex* index = nullptr);

// The function whose name is `name`, by its position in kFunctionTable (0 for the empty
// name, the group's), or -1.
int FunctionNamed(std::string_view name);

// The inside of a call or group leaf: between its first "(" and the last ")" after it.
std::string_view ArgumentText(std::string_view leaf);

}  // namespace dervala
