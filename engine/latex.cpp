#include "latex.h"

#include <array>
#include <cstddef>
#include <vector>

#include "expression_stack.h"
#include "expression_text.h"

namespace dervala {

namespace {

enum class Kind {
  kNumber,
  kVariable,
  kConstant,
  kName,
  kCall,
  kNegation,
  kSum,
  kDifference,
  kProduct,
  kQuotient,
  kPower,
  kRemainder,
};

// How a node binds, for the choice of brackets around it.
enum class Shape { kAtom, kNegation, kSum, kProduct, kFraction, kPower };

// The first or last thing a node writes, for the choice of the multiplication sign: a
// digit, x, a letter that names something, an upright name, e, a control word (a
// function or \pi), a sign, a fraction, an opening bracket or bar, something closed.
enum class Edge {
  kDigit,
  kVariable,
  kLetter,
  kWord,
  kE,
  kMacro,
  kSign,
  kFraction,
  kBracket,
  kBar,
  kClosed,
};

// Where an operand stands.
enum class Place {
  kFree,
  kSumLeft,
  kSumRight,
  kProductLeft,
  kProductRight,
  kBase,
  kNegated,
};

struct Node {
  Kind kind = Kind::kNumber;
  std::string_view text;  // the number or name of a leaf
  int function = -1;      // of a call
  int left = -1;          // the operand of a call or a negation, or the left operand
  int right = -1;
  // Worked out from the operands once they are known.
  bool bracketLeft = false;
  bool bracketRight = false;
  bool times = false;        // a product that writes \cdot
  bool leadingSign = false;  // starts with "-" unbracketed
  Edge first = Edge::kDigit;
  Edge last = Edge::kDigit;
};

Shape ShapeOf(Kind kind) {
  switch (kind) {
    case Kind::kNumber:
    case Kind::kVariable:
    case Kind::kConstant:
    case Kind::kName:
    case Kind::kCall:
    case Kind::kRemainder:  // written as a function of its two operands
      return Shape::kAtom;
    case Kind::kNegation:
      return Shape::kNegation;
    case Kind::kSum:
    case Kind::kDifference:
      return Shape::kSum;
    case Kind::kProduct:
      return Shape::kProduct;
    case Kind::kQuotient:
      return Shape::kFraction;
    case Kind::kPower:
      return Shape::kPower;
  }
  return Shape::kAtom;
}

bool NeedsBrackets(Place place, const Node& operand) {
  const Shape shape = ShapeOf(operand.kind);
  const bool loose = shape == Shape::kSum;
  switch (place) {
    case Place::kFree:
    case Place::kSumLeft:
      return false;
    case Place::kSumRight:
      return loose || operand.leadingSign;
    case Place::kProductLeft:
      return loose;
    case Place::kProductRight:
      return loose || shape == Shape::kProduct || operand.leadingSign;
    case Place::kBase:
      return shape != Shape::kAtom;
    case Place::kNegated:
      return loose || operand.leadingSign;
  }
  return true;
}

// Juxtaposition misleads before a number ("x2"), between a number and a fraction (a
// mixed number) or e (an exponent, "2e"), between bars, before a bracket after a name (a
// call), and next to an upright name, which would run into the letters beside it.
bool NeedsTimes(Edge before, Edge after) {
  const bool letter = before == Edge::kVariable || before == Edge::kLetter || before == Edge::kE;
  switch (after) {
    case Edge::kDigit:
    case Edge::kSign:
      return true;
    case Edge::kFraction:
      return before == Edge::kDigit;
    case Edge::kE:
      return before == Edge::kDigit || before == Edge::kWord;
    case Edge::kBar:
      return before == Edge::kBar;
    case Edge::kBracket:
      return before == Edge::kLetter || before == Edge::kWord;
    case Edge::kWord:
      return letter || before == Edge::kWord;
    case Edge::kVariable:
    case Edge::kLetter:
      return before == Edge::kWord;
    case Edge::kMacro:
    case Edge::kClosed:
      return false;
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

// A word or number without its sign, as a number, x, a constant or a name; false for
// anything else, such as "y2" or "1.2.3". A name of x's only ("xx") is refused too: with
// x written as a number it reads as a number.
bool PlainLeaf(std::string_view body, Node& node) {
  node.text = body;
  if (IsDigit(body.front()) || body.front() == '.') {
    std::size_t points = 0;
    for (char c : body) {
      points += c == '.' ? 1 : 0;
    }
    node.kind = Kind::kNumber;
    return points < body.size() && points <= 1;
  }
  bool onlyX = true;
  for (char c : body) {
    if (!IsLetter(c)) {
      return false;
    }
    onlyX = onlyX && c == 'x';
  }
  if (body == "inf" || body == "nan") {
    return false;  // what a value that is not finite would be written as: no name
  }
  if (body == "x") {
    node.kind = Kind::kVariable;
  } else if (body == "e" || body == "pi") {
    node.kind = Kind::kConstant;
  } else if (onlyX) {
    return false;
  } else {
    node.kind = Kind::kName;
  }
  return true;
}

// The function whose name is `word`, 1 to 30, or -1.
int FunctionNamed(std::string_view word) {
  for (int index = 1; index < kFunctionCount; ++index) {
    const std::string_view prefix = kFunctionTable[static_cast<std::size_t>(index)].prefix;
    if (prefix.size() == word.size() + 1 && prefix.starts_with(word)) {
      return index;
    }
  }
  return -1;
}

// Reads the tree of a text in one pass, with explicit stacks instead of recursion. The
// engine's parser splits a text level by level and keeps every call whole for a nested
// run; here that would cost the length of the text once per level of nesting. The
// language is the same: the operator groups "+-", "*/" and "^%", every operator
// left-associative, and a sign only where that parser sees one, at the start of a text or
// an argument or after an operator of a tighter group than "+-". Wherever that parser
// would make something else of the text (a sign after "+" or "-", an empty operand,
// operands side by side, unbalanced brackets), the text is refused. Children get lower
// indexes than their parents.
class TreeReader {
 public:
  explicit TreeReader(std::vector<Node>& nodes) : m_nodes(nodes) {}

  // The root's index, or -1 when the text is no expression.
  int Read(std::string_view text) {
    m_frames.assign(1, Frame{-1, false, 0});
    bool wantOperand = true;
    bool signAllowed = true;
    bool negated = false;
    std::size_t at = 0;
    while (at < text.size()) {
      const char c = text[at];
      if (!wantOperand) {
        if (const int group = OperatorGroup(c); group >= 0) {
          Reduce(group);
          m_operators.push_back(c);
          wantOperand = true;
          signAllowed = SignMayFollow(c);
          ++at;
        } else if (c == ')' && m_frames.size() > 1) {
          Reduce(0);
          const Frame frame = m_frames.back();
          m_frames.pop_back();
          int node = m_operands.back();
          m_operands.pop_back();
          if (frame.function > 0) {
            node = NewOperation(Kind::kCall, node);
            m_nodes.back().function = frame.function;
          }
          Push(node, frame.negated);
          ++at;
        } else {
          return -1;
        }
        continue;
      }
      if ((c == '+' || c == '-') && signAllowed) {
        negated = c == '-';
        signAllowed = false;
        ++at;
        continue;
      }
      std::size_t end = at;
      int function = -1;
      if (IsLetter(c)) {
        while (end < text.size() && (IsLetter(text[end]) || IsDigit(text[end]))) {
          ++end;
        }
        if (end < text.size() && text[end] == '(') {
          function = FunctionNamed(text.substr(at, end - at));
          if (function < 0) {
            return -1;
          }
        }
      } else if (IsDigit(c) || c == '.') {
        while (end < text.size() && (IsDigit(text[end]) || text[end] == '.')) {
          ++end;
        }
      } else if (c == '(') {
        function = 0;
      } else {
        return -1;
      }
      if (function >= 0) {
        m_frames.push_back({function, negated, m_operators.size()});
        at = end + 1;
        signAllowed = true;
        negated = false;
        continue;
      }
      // A word or number runs up to an operator or a closing bracket.
      if (end < text.size() && OperatorGroup(text[end]) < 0 && text[end] != ')') {
        return -1;
      }
      Node leaf;
      if (!PlainLeaf(text.substr(at, end - at), leaf)) {
        return -1;
      }
      Push(NewNode(leaf), negated);
      at = end;
      wantOperand = false;
      negated = false;
    }
    if (wantOperand || m_frames.size() != 1) {
      return -1;
    }
    Reduce(0);
    return m_operands.back();
  }

 private:
  struct Frame {
    int function;  // 0 for a bracketed group, -1 for the whole text
    bool negated;
    std::size_t operators;  // where its operators start on the stack
  };

  static Kind OperatorKind(char operation) {
    switch (operation) {
      case '+':
        return Kind::kSum;
      case '-':
        return Kind::kDifference;
      case '*':
        return Kind::kProduct;
      case '/':
        return Kind::kQuotient;
      case '^':
        return Kind::kPower;
      default:
        return Kind::kRemainder;
    }
  }

  int NewNode(const Node& node) {
    m_nodes.push_back(node);
    return static_cast<int>(m_nodes.size() - 1);
  }

  // A call, a negation or an operator node over the operands given.
  int NewOperation(Kind kind, int left, int right = -1) {
    Node node;
    node.kind = kind;
    node.left = left;
    node.right = right;
    return NewNode(node);
  }

  void Push(int node, bool negated) {
    m_operands.push_back(negated ? NewOperation(Kind::kNegation, node) : node);
  }

  // Applies the operators of the current frame that bind at least as tightly as `group`:
  // all are left-associative.
  void Reduce(int group) {
    while (m_operators.size() > m_frames.back().operators &&
           OperatorGroup(m_operators.back()) >= group) {
      const int right = m_operands.back();
      m_operands.pop_back();
      const int left = m_operands.back();
      m_operands.back() = NewOperation(OperatorKind(m_operators.back()), left, right);
      m_operators.pop_back();
    }
  }

  std::vector<Node>& m_nodes;
  std::vector<Frame> m_frames;
  std::vector<char> m_operators;
  std::vector<int> m_operands;
};

struct Edges {
  Edge first;
  Edge last;
};

Edges EdgesOf(const Node& node, bool bracketed) {
  return bracketed ? Edges{Edge::kBracket, Edge::kClosed} : Edges{node.first, node.last};
}

// Brackets, edges and multiplication signs, children first.
void Lay(std::vector<Node>& nodes) {
  for (std::size_t index = 0; index < nodes.size(); ++index) {
    Node& node = nodes[index];
    const auto operand = [&](int child) -> const Node& {
      return nodes[static_cast<std::size_t>(child)];
    };
    const auto operands = [&](Place leftPlace, Place rightPlace) {
      node.bracketLeft = NeedsBrackets(leftPlace, operand(node.left));
      node.bracketRight = NeedsBrackets(rightPlace, operand(node.right));
      node.first = EdgesOf(operand(node.left), node.bracketLeft).first;
      node.last = EdgesOf(operand(node.right), node.bracketRight).last;
    };
    switch (node.kind) {
      case Kind::kNumber:
        node.first = node.last = Edge::kDigit;
        break;
      case Kind::kVariable:
        node.first = node.last = Edge::kVariable;
        break;
      case Kind::kConstant:
        node.first = node.last = node.text == "pi" ? Edge::kMacro : Edge::kE;
        break;
      case Kind::kName:
        node.first = node.last = node.text.size() == 1 ? Edge::kLetter : Edge::kWord;
        break;
      case Kind::kCall: {
        const bool bars =
            kFunctionTable[static_cast<std::size_t>(node.function)].latexForm == LatexForm::kBars;
        node.first = bars ? Edge::kBar : Edge::kMacro;
        node.last = bars ? Edge::kBar : Edge::kClosed;
      } break;
      case Kind::kNegation:
        node.bracketLeft = NeedsBrackets(Place::kNegated, operand(node.left));
        node.first = Edge::kSign;
        node.last = EdgesOf(operand(node.left), node.bracketLeft).last;
        node.leadingSign = true;
        break;
      case Kind::kSum:
      case Kind::kDifference:
        operands(Place::kSumLeft, Place::kSumRight);
        node.leadingSign = !node.bracketLeft && operand(node.left).leadingSign;
        break;
      case Kind::kProduct: {
        operands(Place::kProductLeft, Place::kProductRight);
        node.leadingSign = !node.bracketLeft && operand(node.left).leadingSign;
        const Edge before = EdgesOf(operand(node.left), node.bracketLeft).last;
        const Edge after = EdgesOf(operand(node.right), node.bracketRight).first;
        node.times = NeedsTimes(before, after);
        break;
      }
      case Kind::kQuotient:
        operands(Place::kFree, Place::kFree);
        node.first = Edge::kFraction;
        node.last = Edge::kClosed;
        break;
      case Kind::kPower:
        operands(Place::kBase, Place::kFree);
        node.last = Edge::kClosed;
        break;
      case Kind::kRemainder:
        operands(Place::kFree, Place::kFree);
        node.first = Edge::kMacro;
        node.last = Edge::kClosed;
        break;
    }
  }
}

// Appends pieces, with the blank that keeps a control word such as \pi from running into
// a letter after it.
class LatexWriter {
 public:
  void Append(std::string_view piece) {
    // An empty piece keeps the flag: in a product without a sign, \pi, an empty piece and x still
    // give "\pi x".
    if (piece.empty()) {
      return;
    }
    if (m_afterControlWord && IsLetter(piece.front())) {
      m_text.push_back(' ');
    }
    m_text += piece;
    // The piece ends in a control word when its trailing letters follow a backslash: \sin does,
    // \operatorname{sech} ends in a brace and x has no backslash. Only this piece is looked at, so
    // a control word has to arrive whole.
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

// A number without a point or a remainder, or its negation: truncation leaves it as it is.
bool IsWholeNumber(const std::vector<Node>& nodes, int index) {
  const Node* node = &nodes[static_cast<std::size_t>(index)];
  if (node->kind == Kind::kNegation) {
    node = &nodes[static_cast<std::size_t>(node->left)];
  }
  return node->kind == Kind::kRemainder ||
         (node->kind == Kind::kNumber && node->text.find('.') == std::string_view::npos);
}

std::string Write(const std::vector<Node>& nodes, int root) {
  struct Piece {
    int node;  // -1 for a literal
    bool bracketed;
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
    if (piece.bracketed) {
      then({literal("\\left("), operand(piece.node, false), literal("\\right)")});
      continue;
    }
    const Node& node = nodes[static_cast<std::size_t>(piece.node)];
    const Piece left = operand(node.left, node.bracketLeft);
    const Piece right = operand(node.right, node.bracketRight);
    switch (node.kind) {
      case Kind::kNumber: {
        std::string_view number = node.text;
        if (number.front() == '.') {
          writer.Append("0");
        }
        if (number.back() == '.') {
          number.remove_suffix(1);
        }
        writer.Append(number);
        break;
      }
      case Kind::kVariable:
        writer.Append("x");
        break;
      case Kind::kConstant:
        writer.Append(node.text == "pi" ? "\\pi" : "e");
        break;
      case Kind::kName:
        if (node.text.size() == 1) {
          writer.Append(node.text);
        } else {
          then({literal("\\mathrm{"), literal(node.text), literal("}")});
        }
        break;
      case Kind::kCall: {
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
          case LatexForm::kGroup:
            then({left});
            break;
        }
        break;
      }
      case Kind::kNegation:
        then({literal("-"), left});
        break;
      case Kind::kSum:
        then({left, literal("+"), right});
        break;
      case Kind::kDifference:
        then({left, literal("-"), right});
        break;
      case Kind::kProduct:
        then({left, literal(node.times ? "\\cdot " : ""), right});
        break;
      case Kind::kQuotient:
        then({literal("\\frac{"), left, literal("}{"), right, literal("}")});
        break;
      case Kind::kPower:
        then({left, literal("^{"), right, literal("}")});
        break;
      case Kind::kRemainder: {
        // Both operands are truncated toward zero, and the remainder takes the sign of
        // the dividend: rem, as opposed to mod.
        const bool wholeLeft = IsWholeNumber(nodes, node.left);
        const bool wholeRight = IsWholeNumber(nodes, node.right);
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
  // Every entry point folds the signs of its text before it parses it; the result texts
  // are folded already, but a text that was not cleaned up ("(--1)") means the same.
  std::string folded(text);
  FoldSigns(folded);
  std::vector<Node> nodes;
  const int root = TreeReader(nodes).Read(folded);
  if (root < 0) {
    return {};
  }
  Lay(nodes);
  return Write(nodes, root);
}

}  // namespace dervala
