#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dervala {

class CallContext;
class TextIndex;

// The binary operators, by the characters that write them. Every rule over operators is a
// switch without a default, so that a missing one does not compile.
enum class Operator : char {
  kNone = 0,  // a leaf
  kAdd = '+',
  kSubtract = '-',
  kMultiply = '*',
  kDivide = '/',
  kPower = '^',
  kRemainder = '%',
};

inline char OperatorChar(Operator op) { return static_cast<char>(op); }

// The precedence group of an operator character, lowest first: 0 for "+-", 1 for "*/",
// 2 for "^%"; -1 for any other character.
inline int OperatorGroup(char c) {
  switch (c) {
    case '+':
    case '-':
      return 0;
    case '*':
    case '/':
      return 1;
    case '^':
    case '%':
      return 2;
    default:
      return -1;
  }
}

// Whether a "+" or "-" right after `before` is a sign of the operand that follows rather
// than an operator: after an operator of a tighter group than "+-" ("*/^%"). A "+" or "-"
// at the start of a text is a sign too; one after another "+" or "-" is an operator whose
// left operand is empty, and reads as 0 there.
inline bool SignMayFollow(char before) { return OperatorGroup(before) > 0; }

// One node of an expression stack: an operator node (m_cOperator set) or a leaf.
struct CStackItem {
  explicit CStackItem(std::string_view expression) : m_strExpression(expression) {}

  Operator m_cOperator = Operator::kNone;
  std::string_view m_strExpression;  // the sub-expression, a view into the parsed text
  std::string m_strResult;           // calculated text or derivative, as the listing shows it
  double m_dValue = 0.0;             // numeric value
  std::int32_t m_nNote = -1;         // the nested listing printed under the node's line
  std::int32_t m_nFunction = -1;     // -1 plain leaf, 0 bracketed group, 1..30 function
  std::int32_t m_nSign = 1;          // -1 when the leaf's text starts with "-"

  bool IsOperator() const { return m_cOperator != Operator::kNone; }
};

// The nodes in pre-order: a node, its left operand's subtree, its right operand's subtree.
using ExpressionStack = std::vector<CStackItem>;

// Splits the normalised text at its binary operators into `stack`, which must be empty.
// Never rejects a text; returns 0. The nodes view their texts inside `text`, which must
// outlive the stack: a long sum then costs no copy of every prefix. With an index of a
// text that holds `text`, every split and every closing bracket is found without a scan.
int ParseExpression(std::string_view text, ExpressionStack& stack,
                    const TextIndex* index = nullptr);
// The same, with the parser's work list handed in, so that parse after parse reuses it.
int ParseExpression(std::string_view text, ExpressionStack& stack, const TextIndex* index,
                    std::vector<std::string_view>& pending);

// The index at which the text splits: the rightmost operator of the lowest group ("+-",
// then "*/", then "^%") outside brackets, where a "+" or "-" at the start or right after
// "*/^%" is a sign and never counts; or -1.
int FindOperator(std::string_view text);

// The function index of a leaf text (-1, 0 or 1..30); writes -1 or 1 into `sign` when
// the text starts with "-" or "+".
int FindFunction(std::string_view text, std::int32_t& sign, const TextIndex* index = nullptr);

// The inside of a call or group leaf: between its first "(" and the last ")" after it.
std::string_view ArgumentText(std::string_view leaf);

// How a function's call is written in LaTeX: its name before the argument in brackets, a
// square root's argument in braces, an absolute value between bars, a group as its inside.
enum class LatexForm { kGroup, kNamed, kRoot, kBars };

// Everything about one function, so that parser, calculation, differentiation, LaTeX, the
// clean-up, the help page and the function menu all read the same entry. Every field is
// given by the one constructor, so an entry that forgets one does not compile.
struct FunctionEntry {
  constexpr FunctionEntry(std::string_view prefixText, std::string_view symbolicPrefixText,
                          std::string_view derivativeTemplate, int (*numericRule)(double, double&),
                          std::string_view latexName, LatexForm form)
      : prefix(prefixText),
        symbolicPrefix(symbolicPrefixText),
        derivative(derivativeTemplate),
        evaluate(numericRule),
        latex(latexName),
        latexForm(form) {}

  std::string_view prefix;          // the name with its "(": what the parser matches
  std::string_view symbolicPrefix;  // written before a calculated argument
  // Derivative template: "D" stands for the inner derivative, "U" for the inner text.
  // A template without "D" needs no inner derivative.
  std::string_view derivative;
  // The numeric rule with its domain: 0 and the value, or a negative calculation code.
  int (*evaluate)(double argument, double& value);
  std::string_view latex;  // the LaTeX name, for kNamed and kRoot: \sin, \sqrt
  LatexForm latexForm;
};

inline constexpr int kFunctionCount = 31;
extern const std::array<FunctionEntry, kFunctionCount> kFunctionTable;

// A function's numeric rule over a block of points, in place: at every point that has not
// failed yet (all of them while `failed` is false), the value, or the failure written into
// `codes`; `failed` then says whether any point of the block has failed. The second of a
// function's two sweeps multiplies each value by `sign`. Each is the table's rule compiled
// into its own loop, which saves a call through a pointer at every point.
using FunctionSweep = void (*)(double* values, int* codes, std::size_t count, bool& failed,
                               double sign);
extern const std::array<std::array<FunctionSweep, 2>, kFunctionCount> kFunctionSweeps;

// For each character, whether it is the last letter of a function's name ("n" of "sin",
// "0" of "log10"): a "(" after it is the bracket of a call.
extern const std::array<bool, 256> kFunctionNameEnds;
inline bool EndsFunctionName(char c) { return kFunctionNameEnds[static_cast<unsigned char>(c)]; }

// Function `index` (1 to 30) applied to x, as the help page and the function menu list
// it: "sin(x)".
std::string FunctionOfX(int index);

}  // namespace dervala
