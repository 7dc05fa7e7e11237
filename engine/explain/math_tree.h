#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The tree of an expression as a reader of mathematics sees it: where brackets and
// multiplication signs stand when written the usual way. LaTeX and the typeset view both read
// it, so they always agree.
namespace dervala {

enum class MathKind {
  kNumber,
  kVariable,  // x
  kConstant,  // e or pi
  kName,      // any other word
  kCall,      // a function of the table applied to its operand
  kNegation,
  kSum,
  kDifference,
  kProduct,
  kQuotient,
  kPower,
  kRemainder,
  kDerivative,  // d(E): the derivative of E still to be formed, in an explanation's forms
  kPrime,       // u′: the derivative of u, as an explanation's rules write it
};

struct MathNode {
  MathKind kind = MathKind::kNumber;
  int function = -1;  // of a call: its index in the function table, past the group
  int left = -1;      // the operand of a call, a negation or a derivative, or the left one
  int right = -1;
  // The subtree of a node is the nodes from `first` to the node itself.
  int first = 0;
  // Where the node stands in the tree's text, without the brackets around it: a leaf's
  // word, a call from its name to its ")", an operation from its left operand to its right.
  std::size_t begin = 0;
  std::size_t end = 0;
  // Written the usual way, the left (or only) operand and the right operand stand in
  // brackets; a product writes a multiplication sign.
  bool bracketLeft = false;
  bool bracketRight = false;
  bool times = false;
};

struct MathTree {
  std::string text;  // the text read, its signs folded
  // Children before parents, the root last; empty when the text is no expression.
  std::vector<MathNode> nodes;

  std::string_view TextOf(const MathNode& node) const {
    return std::string_view(text).substr(node.begin, node.end - node.begin);
  }
};

// What a text may hold beside the expression language.
enum class MathReading {
  kResult,  // what Calculate and Differentiate return
  // Also what explanations write beside the language: "d(E)", a derivative still to be
  // formed; "u′", a derivative by its prime; "·", a product with its sign.
  kDerivatives,
};

// Reads `text` into `tree`, signs folded first. False, and no nodes, when it is no expression:
// a message, unbalanced brackets, a missing operand, juxtaposed operands ("2x", "(x)(x)"), a
// name with digits, or a character outside the language.
// The text's operators group from the left and a leading sign binds tighter than "^", so
// brackets stand where the usual reading would differ: «2^3^2» is (2^3)^2, «-x^2» is (-x)^2.
// A multiplication sign stands before a number, between a number and a fraction or e, between
// absolute values, before a bracket after a name, and next to a name of several letters.
// One pass and no recursion, however deep the nesting.
bool ReadMathTree(std::string_view text, MathTree& tree,
                  MathReading reading = MathReading::kResult);

// A number as it is written: "0.5" for ".5", "2" for "2.".
std::string WrittenNumber(std::string_view number);

// Whether node `index` is a number without a point, a remainder, or the negation of one:
// what truncation toward zero leaves as it is, so that a remainder need not write it.
bool IsWholeNumber(const MathTree& tree, int index);

}  // namespace dervala
