/*
 * Turns a result text into LaTeX maths in two stages. LatexOf has ReadMathTree parse the text into
 * a flat array of nodes, and Write then walks that array from its root with an explicit stack, so
 * deep nesting costs heap and not call stack. Output goes through a LatexWriter, which remembers
 * whether the last piece ended in a control word. AppendTextLatex stands apart from this path and
 * escapes a single character for text mode.
 */
#include "latex.h"

#include <array>
#include <cstddef>
#include <vector>

#include "language/language.h"
#include "math_tree.h"

namespace dervala {

namespace {

bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

// Appends pieces, with the blank that keeps a control word such as \pi from running into
// a letter after it.
class LatexWriter {
 public:
  void Append(std::string_view piece) {
    // An empty piece must leave m_afterControlWord as it is: a product without a sign puts an
    // empty literal between \pi and x, and the blank is still needed there.
    if (piece.empty()) {
      return;
    }
    if (m_afterControlWord && IsLetter(piece.front())) {
      m_text.push_back(' ');
    }
    m_text += piece;
    // Counts back over the trailing letters and looks for a backslash before them. "\pi" counts as
    // a control word, while "\cdot " and "\left(" do not, because they end in a character that
    // already closes the word.
    std::size_t letters = piece.size();
    while (letters > 0 && IsLetter(piece[letters - 1])) {
      --letters;
    }
    m_afterControlWord = letters > 0 && letters < piece.size() && piece[letters - 1] == '\\';
  }

  std::string Take() { return std::move(m_text); }

 private:
  std::string m_text;
  bool m_afterControlWord = false;
};

constexpr std::string_view kTruncOpen = "\\operatorname{trunc}\\left(";

std::string Write(const MathTree& tree) {
  const std::vector<MathNode>& nodes = tree.nodes;
  // The root is the last node, so the tree must not be empty; LatexOf calls this only after
  // ReadMathTree has succeeded.
  const int root = static_cast<int>(nodes.size() - 1);
  struct Piece {
    int node;  // -1 for a literal
    bool bracketed;
    // Only viewed, so the characters must outlive the piece's wait on the stack.
    std::string_view literal;
  };
  const auto literal = [](std::string_view text) { return Piece{-1, false, text}; };
  const auto operand = [](int node, bool bracketed) { return Piece{node, bracketed, {}}; };
  LatexWriter writer;
  std::vector<Piece> pending{operand(root, false)};
  // Pieces wait in reverse order of writing.
  const auto then = [&](std::initializer_list<Piece> pieces) {
    for (auto piece = pieces.end(); piece != pieces.begin();) {
      pending.push_back(*--piece);
    }
  };
  while (!pending.empty()) {
    const Piece piece = pending.back();
    pending.pop_back();
    if (piece.node < 0) {
      writer.Append(piece.literal);
      continue;
    }
    // The node goes back without its bracket flag, so its next turn passes this test and reaches
    // the switch.
    if (piece.bracketed) {
      then({literal("\\left("), operand(piece.node, false), literal("\\right)")});
      continue;
    }
    const MathNode& node = nodes[static_cast<std::size_t>(piece.node)];
    const Piece left = operand(node.left, node.bracketLeft);
    const Piece right = operand(node.right, node.bracketRight);
    switch (node.kind) {
      case MathKind::kNumber:
        writer.Append(WrittenNumber(tree.TextOf(node)));
        break;
      case MathKind::kVariable:
        writer.Append("x");
        break;
      case MathKind::kConstant:
        writer.Append(tree.TextOf(node) == "pi" ? "\\pi" : "e");
        break;
      case MathKind::kName:
        if (node.end - node.begin == 1) {
          writer.Append(tree.TextOf(node));
        } else {
          then({literal("\\mathrm{"), literal(tree.TextOf(node)), literal("}")});
        }
        break;
      case MathKind::kCall: {
        const FunctionEntry& entry = kFunctionTable[static_cast<std::size_t>(node.function)];
        switch (entry.latexForm) {
          case LatexForm::kBars:
            then({literal("\\left|"), left, literal("\\right|")});
            break;
          case LatexForm::kRoot:
            then({literal(entry.latex), literal("{"), left, literal("}")});
            break;
          case LatexForm::kNamed:
            then({literal(entry.latex), literal("\\left("), left, literal("\\right)")});
            break;
          // Writes the operand alone; brackets appear only if the node's bracketLeft asks for
          // them.
          case LatexForm::kGroup:
            then({left});
            break;
        }
        break;
      }
      case MathKind::kDerivative:
        then({literal("\\frac{d}{dx}\\left("), left, literal("\\right)")});
        break;
      case MathKind::kPrime:
        then({left, literal("'")});
        break;
      case MathKind::kNegation:
        then({literal("-"), left});
        break;
      case MathKind::kSum:
        then({left, literal("+"), right});
        break;
      case MathKind::kDifference:
        then({left, literal("-"), right});
        break;
      case MathKind::kProduct:
        then({left, literal(node.times ? "\\cdot " : ""), right});
        break;
      case MathKind::kQuotient:
        then({literal("\\frac{"), left, literal("}{"), right, literal("}")});
        break;
      case MathKind::kPower:
        then({left, literal("^{"), right, literal("}")});
        break;
      case MathKind::kRemainder: {
        // Both operands are truncated toward zero, and the remainder takes the sign of
        // the dividend: rem, as opposed to mod.
        const bool wholeLeft = IsWholeNumber(tree, node.left);
        const bool wholeRight = IsWholeNumber(tree, node.right);
        // Empty literals let one list serve whole and other operands alike. For 7%x the left side
        // stays 7 and the right becomes \operatorname{trunc}\left(x\right), whose closing bracket
        // is a literal of its own because kTruncOpen leaves it open.
        then({literal("\\operatorname{rem}\\left("), literal(wholeLeft ? "" : kTruncOpen), left,
              literal(wholeLeft ? "" : "\\right)"), literal(", "),
              literal(wholeRight ? "" : kTruncOpen), right, literal(wholeRight ? "" : "\\right)"),
              literal("\\right)")});
        break;
      }
    }
  }
  return writer.Take();
}

}  // namespace

std::string LatexOf(std::string_view text) {
  MathTree tree;
  if (!ReadMathTree(text, tree)) {
    return {};
  }
  return Write(tree);
}

void AppendTextLatex(std::string& latex, char c) {
  switch (c) {
    case '<':
    case '>':
      latex += '$';
      latex += c;
      latex += '$';
      break;
    case '\\':
      // The empty group ends the control word, so a letter that follows cannot run into it.
      latex += "\\textbackslash{}";
      break;
    case '{':
    case '}':
    case '$':
    case '&':
    case '#':
    case '_':
    case '%':
      latex += '\\';
      latex += c;
      break;
    case '^':
      // ^ and ~ are accents after a backslash; the empty group takes the accent, which would
      // otherwise land on the next character.
      latex += "\\^{}";
      break;
    case '~':
      latex += "\\~{}";
      break;
    default:
      latex += c;
      break;
  }
}

}  // namespace dervala
