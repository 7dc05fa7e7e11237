/*
 * Turns the text of an expression into a MathML string. The text is first read into a tree that
 * already records where brackets and multiplication signs stand, so the writer makes no such
 * choices itself. It walks the tree from the root with an explicit stack of pieces, each a
 * finished bit of markup or a node still to be expanded, and appends to one string as pieces come
 * off. Text that cannot be read gives an empty string, not an empty math element.
 */
#include "mathml.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "language/language.h"

namespace dervala {

namespace {

// Opens an mrow that only kClose ends, so the two must be used in pairs to keep the elements
// nested.
constexpr std::string_view kOpen = "<mrow><mo>(</mo>";
constexpr std::string_view kClose = "<mo>)</mo></mrow>";
constexpr std::string_view kApply = "<mo>\xE2\x81\xA1</mo>";  // U+2061
constexpr std::string_view kMinus = "<mo>\xE2\x88\x92</mo>";  // U+2212

// The name a function is written with, which its LaTeX name holds: "\sin", or
// "\operatorname{sech}" for one that LaTeX has no command for.
std::string_view FunctionName(const FunctionEntry& entry) {
  // Drops the backslash. The result is a view that waits on the stack in Write, so the text behind
  // it must outlive that loop.
  std::string_view name = entry.latex.substr(1);
  constexpr std::string_view kOperator = "operatorname{";
  if (name.substr(0, kOperator.size()) == kOperator) {
    // For "operatorname{sech}", 18 characters less the 13 of the prefix and the closing brace
    // leave the 4 of "sech".
    name = name.substr(kOperator.size(), name.size() - kOperator.size() - 1);
  }
  return name;
}

std::string Write(const MathTree& tree) {
  const std::vector<MathNode>& nodes = tree.nodes;
  // Literals are held as views, so a string built on the spot, such as a rewritten number, is
  // appended directly and never put on the stack.
  struct Piece {
    int node;  // -1 for a literal
    bool bracketed;
    std::string_view literal;
  };
  const auto literal = [](std::string_view text) { return Piece{-1, false, text}; };
  const auto operand = [](int node, bool bracketed) { return Piece{node, bracketed, {}}; };
  std::string text = "<math>";
  // Children come before parents in the nodes, so the last one is the root.
  std::vector<Piece> pending{operand(static_cast<int>(nodes.size() - 1), false)};
  // Pieces wait in reverse order of writing.
  const auto then = [&](std::initializer_list<Piece> pieces) {
    // The stack gives back the last piece first, so the list is pushed from its end: for a sum,
    // the opening tag is pushed last and written first.
    for (auto piece = pieces.end(); piece != pieces.begin();) {
      pending.push_back(*--piece);
    }
  };
  std::string number;
  while (!pending.empty()) {
    const Piece piece = pending.back();
    pending.pop_back();
    if (piece.node < 0) {
      text += piece.literal;
      continue;
    }
    if (piece.bracketed) {
      // The node goes back with its flag cleared; otherwise it would be bracketed again without
      // end.
      then({literal(kOpen), operand(piece.node, false), literal(kClose)});
      continue;
    }
    const MathNode& node = nodes[static_cast<std::size_t>(piece.node)];
    // For a leaf both indexes are -1; these pieces are then built but never pushed.
    const Piece left = operand(node.left, node.bracketLeft);
    const Piece right = operand(node.right, node.bracketRight);
    switch (node.kind) {
      case MathKind::kNumber:
        number = WrittenNumber(tree.TextOf(node));
        text += "<mn>" + number + "</mn>";
        break;
      case MathKind::kVariable:
        text += "<mi>x</mi>";
        break;
      case MathKind::kConstant:
        text += tree.TextOf(node) == "pi" ? "<mi>\xCF\x80</mi>" : "<mi>e</mi>";
        break;
      case MathKind::kName:
        // A name of several letters stands upright, as <mi> shows it by itself.
        text += "<mi>";
        // PlainLeaf accepts only the letters a to z in a name, so nothing here needs XML escaping.
        text += tree.TextOf(node);
        text += "</mi>";
        break;
      case MathKind::kCall: {
        const FunctionEntry& entry = kFunctionTable[static_cast<std::size_t>(node.function)];
        switch (entry.latexForm) {
          case LatexForm::kBars:
            // A call's bracketLeft is never set, so its operand gets just the enclosure written
            // here: bars, a root sign or one pair of brackets.
            then({literal("<mrow><mo>|</mo>"), left, literal("<mo>|</mo></mrow>")});
            break;
          case LatexForm::kRoot:
            then({literal("<msqrt>"), left, literal("</msqrt>")});
            break;
          case LatexForm::kNamed: {
            const std::string_view name = FunctionName(entry);
            // The subscript is LaTeX notation and would show as raw characters inside mi, so it is
            // built with msub.
            if (name == "log_{10}") {
              then({literal("<mrow><msub><mi>log</mi><mn>10</mn></msub>"), literal(kApply),
                    literal(kOpen), left, literal(kClose), literal("</mrow>")});
            } else {
              then({literal("<mrow><mi>"), literal(name), literal("</mi>"), literal(kApply),
                    literal(kOpen), left, literal(kClose), literal("</mrow>")});
            }
            break;
          }
          case LatexForm::kGroup:
            then({left});
            break;
        }
        break;
      }
      case MathKind::kDerivative:
        then({literal("<mrow><mfrac><mi>d</mi><mrow><mi>d</mi><mi>x</mi></mrow></mfrac>"),
              literal(kOpen), left, literal(kClose), literal("</mrow>")});
        break;
      case MathKind::kPrime:
        // msup takes exactly two children, so the base is wrapped in an mrow whatever it expands
        // to.
        then({literal("<msup><mrow>"), left, literal("</mrow><mo>\xE2\x80\xB2</mo></msup>")});
        break;
      case MathKind::kNegation:
        then({literal("<mrow>"), literal(kMinus), left, literal("</mrow>")});
        break;
      case MathKind::kSum:
        then({literal("<mrow>"), left, literal("<mo>+</mo>"), right, literal("</mrow>")});
        break;
      case MathKind::kDifference:
        then({literal("<mrow>"), left, literal(kMinus), right, literal("</mrow>")});
        break;
      case MathKind::kProduct:
        then({literal("<mrow>"), left,
              literal(node.times ? "<mo>\xC2\xB7</mo>" : "<mo>\xE2\x81\xA2</mo>"), right,
              literal("</mrow>")});
        break;
      case MathKind::kQuotient:
        then({literal("<mfrac><mrow>"), left, literal("</mrow><mrow>"), right,
              literal("</mrow></mfrac>")});
        break;
      case MathKind::kPower:
        then({literal("<msup><mrow>"), left, literal("</mrow><mrow>"), right,
              literal("</mrow></msup>")});
        break;
      case MathKind::kRemainder: {
        // Both operands are truncated toward zero, and the remainder takes the sign of
        // the dividend: rem, as opposed to mod.
        constexpr std::string_view kTruncOpen =
            "<mrow><mi>trunc</mi><mo>\xE2\x81\xA1</mo>"
            "<mrow><mo>(</mo>";
        constexpr std::string_view kTruncClose = "<mo>)</mo></mrow></mrow>";
        // An operand that is already whole is written bare: 7.5 and 2 give rem(trunc(7.5), 2). The
        // opening and closing literals must test the same flag, or the mrow elements no longer
        // match.
        const bool wholeLeft = IsWholeNumber(tree, node.left);
        const bool wholeRight = IsWholeNumber(tree, node.right);
        then({literal("<mrow><mi>rem</mi>"), literal(kApply), literal(kOpen),
              literal(wholeLeft ? "" : kTruncOpen), left, literal(wholeLeft ? "" : kTruncClose),
              literal("<mo>,</mo>"), literal(wholeRight ? "" : kTruncOpen), right,
              literal(wholeRight ? "" : kTruncClose), literal(kClose), literal("</mrow>")});
        break;
      }
    }
  }
  text += "</math>";
  return text;
}

}  // namespace

std::string MathMlOf(std::string_view text, MathReading reading) {
  MathTree tree;
  if (!ReadMathTree(text, tree, reading)) {
    return {};
  }
  return Write(tree);
}

}  // namespace dervala
