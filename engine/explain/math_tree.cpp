#include "math_tree.h"

#include <cstddef>
#include <vector>

#include "language/language.h"

namespace dervala {

namespace {

// The first or last thing a node writes, for the choice of the multiplication sign: a
// digit, x, a letter that names something, an upright name, e, a function's name or \pi,
// a sign, a fraction, an opening bracket or bar, something closed.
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

// Where an operand stands: beside an operator, after a sign, or enclosed (an exponent
// raised, a fraction's part, a function's argument), where it needs no brackets.
struct Place {
  Operator op = Operator::kNone;
  Side side = Side::kLeft;
  bool negated = false;
};

constexpr Place kEnclosed{};
constexpr Place kBase{Operator::kPower, Side::kLeft};
constexpr Place kNegated{Operator::kNone, Side::kLeft, true};

// What the choice of brackets and signs needs to know of a node beside the node itself.
struct Outline {
  bool leadingSign = false;  // starts with "-" unbracketed
  Edge first = Edge::kDigit;
  Edge last = Edge::kDigit;
};

// How tightly a node holds together as typeset. Calls, remainders, derivatives and primes are
// closed; a fraction is closed beside operands, but binds as a power does before an exponent,
// which would seem to raise its denominator.
Precedence PrecedenceOf(MathKind kind) {
  switch (kind) {
    case MathKind::kNumber:
    case MathKind::kVariable:
    case MathKind::kConstant:
    case MathKind::kName:
    case MathKind::kCall:
    case MathKind::kRemainder:
    case MathKind::kDerivative:
    case MathKind::kPrime:
    case MathKind::kNegation:  // its sign is the outline's
      return Precedence::kAtom;
    case MathKind::kSum:
    case MathKind::kDifference:
      return Precedence::kSum;
    case MathKind::kProduct:
      return Precedence::kProduct;
    case MathKind::kQuotient:
    case MathKind::kPower:
      return Precedence::kPower;
  }
  return Precedence::kAtom;
}

// The typeset form is read by a person: brackets stand where a person would read
// something else, so "2^3^2" of the language, (2^3)^2, keeps its brackets.
bool NeedsBrackets(Place place, const MathNode& operand, const Outline& outline) {
  const OperandShape shape{PrecedenceOf(operand.kind), outline.leadingSign};
  if (place.negated) {
    return NeedsBracketsAfterSign(shape, Reader::kPerson);
  }
  return NeedsBrackets(place.op, place.side, shape, Reader::kPerson);
}

// Juxtaposition misleads before a number ("x2"), between a number and a fraction or e ("2e"),
// between bars, before a bracket after a name (a call), and beside an upright name.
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
bool PlainLeaf(std::string_view body, MathNode& node) {
  if (IsDigit(body.front()) || body.front() == '.') {
    std::size_t points = 0;
    for (char c : body) {
      points += c == '.' ? 1 : 0;
    }
    node.kind = MathKind::kNumber;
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
    node.kind = MathKind::kVariable;
  } else if (body == "e" || body == "pi") {
    node.kind = MathKind::kConstant;
  } else if (onlyX) {
    return false;
  } else {
    node.kind = MathKind::kName;
  }
  return true;
}

// A frame's "function" for "d(", beyond the table's indexes.
constexpr int kDerivativeFrame = kFunctionCount;

// In UTF-8, as the explanations write them.
constexpr std::string_view kPrimeMark = "\u2032";
constexpr std::string_view kDotMark = "\u00b7";

// Reads the tree in one pass with explicit stacks, by the parser's binding table and function
// names. It is apart from the parser because it must refuse what the parser reads leniently
// (a sign after "+", empty operands, operands side by side, unbalanced brackets), read what
// explanations write, and read calls' insides in the same pass, where the parser defers them
// to nested runs. Children get lower indexes than parents; every subtree is a run of indexes.
class TreeReader {
 public:
  TreeReader(std::vector<MathNode>& nodes, MathReading reading)
      : m_nodes(nodes), m_reading(reading) {}

  // The root's index, or -1 when the text is no expression.
  int Read(std::string_view text) {
    m_frames.assign(1, Frame{-1, false, 0, 0, 0});
    bool wantOperand = true;
    bool signAllowed = true;
    bool negated = false;
    std::size_t signAt = 0;
    std::size_t at = 0;
    while (at < text.size()) {
      char c = text[at];
      if (!wantOperand) {
        const bool marks = m_reading == MathReading::kDerivatives;
        const bool dotted = marks && text.substr(at).starts_with(kDotMark);
        if (marks && text.substr(at).starts_with(kPrimeMark)) {
          at += kPrimeMark.size();
          Prime(at);
          continue;
        }
        if (dotted) {
          c = '*';
        }
        if (const Operator op = OperatorOf(c); op != Operator::kNone) {
          Reduce(op);
          m_operators.push_back({op, dotted});
          wantOperand = true;
          signAllowed = SignMayFollow(op);
          at += dotted ? kDotMark.size() : 1;
        } else if (c == ')' && m_frames.size() > 1) {
          Reduce(Operator::kNone);
          const Frame frame = m_frames.back();
          m_frames.pop_back();
          Operand operand = m_operands.back();
          m_operands.pop_back();
          operand.begin = frame.start;
          operand.end = at + 1;
          if (frame.function == kDerivativeFrame) {
            operand.node = NewOperation(MathKind::kDerivative, operand, operand);
          } else if (frame.function > 0) {
            operand.node = NewOperation(MathKind::kCall, operand, operand);
            m_nodes.back().function = frame.function;
          }
          Push(operand, frame.negated, frame.signAt);
          ++at;
        } else {
          return -1;
        }
        continue;
      }
      if ((c == '+' || c == '-') && signAllowed) {
        negated = c == '-';
        signAt = at;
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
          const std::string_view word = text.substr(at, end - at);
          function = m_reading == MathReading::kDerivatives && word == "d" ? kDerivativeFrame
                                                                           : FunctionNamed(word);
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
        m_frames.push_back({function, negated, m_operators.size(), at, signAt});
        at = end + 1;
        signAllowed = true;
        negated = false;
        continue;
      }
      // A word or number runs up to an operator or a closing bracket, or in an
      // explanation to a prime or a product's dot.
      if (end < text.size() && OperatorOf(text[end]) == Operator::kNone && text[end] != ')' &&
          !(m_reading == MathReading::kDerivatives &&
            (text.substr(end).starts_with(kPrimeMark) || text.substr(end).starts_with(kDotMark)))) {
        return -1;
      }
      MathNode leaf;
      if (!PlainLeaf(text.substr(at, end - at), leaf)) {
        return -1;
      }
      leaf.begin = at;
      leaf.end = end;
      leaf.first = static_cast<int>(m_nodes.size());
      m_nodes.push_back(leaf);
      Push({static_cast<int>(m_nodes.size() - 1), at, end}, negated, signAt);
      at = end;
      wantOperand = false;
      negated = false;
    }
    if (wantOperand || m_frames.size() != 1) {
      return -1;
    }
    Reduce(Operator::kNone);
    return m_operands.back().node;
  }

 private:
  struct Frame {
    int function;  // 0 for a bracketed group, -1 for the whole text
    bool negated;
    std::size_t operators;  // where its operators start on the stack
    std::size_t start;      // of its name or its "("
    std::size_t signAt;     // of the sign before it
  };

  // A node on the stack, with where it stands in the text with the brackets around it.
  struct Operand {
    int node;
    std::size_t begin;
    std::size_t end;
  };

  struct PendingOperator {
    Operator operation;
    bool dotted;  // written "·": a product that shows its sign
  };

  static MathKind OperatorKind(Operator operation) {
    switch (operation) {
      case Operator::kAdd:
        return MathKind::kSum;
      case Operator::kSubtract:
        return MathKind::kDifference;
      case Operator::kMultiply:
        return MathKind::kProduct;
      case Operator::kDivide:
        return MathKind::kQuotient;
      case Operator::kPower:
        return MathKind::kPower;
      case Operator::kRemainder:
      case Operator::kNone:  // never pending
        break;
    }
    return MathKind::kRemainder;
  }

  // A node over one operand (a call, a negation, a derivative) or two, standing from the
  // start of the first to the end of the second.
  int NewOperation(MathKind kind, const Operand& left, const Operand& last,
                   const Operand* right = nullptr) {
    MathNode node;
    node.kind = kind;
    node.left = left.node;
    node.right = right != nullptr ? right->node : -1;
    node.first = m_nodes[static_cast<std::size_t>(left.node)].first;
    node.begin = left.begin;
    node.end = last.end;
    m_nodes.push_back(node);
    return static_cast<int>(m_nodes.size() - 1);
  }

  // A prime after the operand on top, up to `end`. After a sign it stands for the operand
  // alone, as "-u′" reads: -(u′), the same as (-u)′.
  void Prime(std::size_t end) {
    Operand& operand = m_operands.back();
    MathNode& top = m_nodes[static_cast<std::size_t>(operand.node)];
    if (top.kind == MathKind::kNegation) {
      const std::size_t signAt = top.begin;
      top.kind = MathKind::kPrime;
      top.begin = signAt + 1;
      top.end = end;
      const Operand primed{operand.node, signAt + 1, end};
      operand.node = NewOperation(MathKind::kNegation, primed, primed);
      m_nodes.back().begin = signAt;
    } else {
      const Operand through{operand.node, operand.begin, end};
      operand.node = NewOperation(MathKind::kPrime, operand, through);
    }
    operand.end = end;
  }

  void Push(Operand operand, bool negated, std::size_t signAt) {
    if (negated) {
      operand.node = NewOperation(MathKind::kNegation, operand, operand);
      operand.begin = signAt;
      m_nodes.back().begin = signAt;
    }
    m_operands.push_back(operand);
  }

  // Applies the operators of the current frame that take their right operand before
  // `next` does; kNone, at a closing bracket or the end, applies them all.
  void Reduce(Operator next) {
    while (m_operators.size() > m_frames.back().operators &&
           TakesOperandFirst(m_operators.back().operation, next)) {
      const Operand right = m_operands.back();
      m_operands.pop_back();
      Operand& left = m_operands.back();
      left.node = NewOperation(OperatorKind(m_operators.back().operation), left, right, &right);
      m_nodes.back().times = m_operators.back().dotted;
      left.end = right.end;
      m_operators.pop_back();
    }
  }

  std::vector<MathNode>& m_nodes;
  MathReading m_reading;
  std::vector<Frame> m_frames;
  std::vector<PendingOperator> m_operators;
  std::vector<Operand> m_operands;
};

struct Edges {
  Edge first;
  Edge last;
};

Edges EdgesOf(const Outline& outline, bool bracketed) {
  return bracketed ? Edges{Edge::kBracket, Edge::kClosed} : Edges{outline.first, outline.last};
}

// Brackets, edges and multiplication signs, children first.
void Lay(MathTree& tree) {
  std::vector<MathNode>& nodes = tree.nodes;
  std::vector<Outline> outlines(nodes.size());
  for (std::size_t index = 0; index < nodes.size(); ++index) {
    MathNode& node = nodes[index];
    Outline& outline = outlines[index];
    const auto operand = [&](int child) -> const MathNode& {
      return nodes[static_cast<std::size_t>(child)];
    };
    const auto outlineOf = [&](int child) -> const Outline& {
      return outlines[static_cast<std::size_t>(child)];
    };
    const auto operands = [&](Place leftPlace, Place rightPlace) {
      node.bracketLeft = NeedsBrackets(leftPlace, operand(node.left), outlineOf(node.left));
      node.bracketRight = NeedsBrackets(rightPlace, operand(node.right), outlineOf(node.right));
      outline.first = EdgesOf(outlineOf(node.left), node.bracketLeft).first;
      outline.last = EdgesOf(outlineOf(node.right), node.bracketRight).last;
    };
    switch (node.kind) {
      case MathKind::kNumber:
        outline.first = outline.last = Edge::kDigit;
        break;
      case MathKind::kVariable:
        outline.first = outline.last = Edge::kVariable;
        break;
      case MathKind::kConstant:
        outline.first = outline.last = tree.TextOf(node) == "pi" ? Edge::kMacro : Edge::kE;
        break;
      case MathKind::kName:
        outline.first = outline.last = node.end - node.begin == 1 ? Edge::kLetter : Edge::kWord;
        break;
      case MathKind::kCall: {
        const bool bars =
            kFunctionTable[static_cast<std::size_t>(node.function)].latexForm == LatexForm::kBars;
        outline.first = bars ? Edge::kBar : Edge::kMacro;
        outline.last = bars ? Edge::kBar : Edge::kClosed;
      } break;
      case MathKind::kDerivative:
        outline.first = Edge::kFraction;
        outline.last = Edge::kClosed;
        break;
      case MathKind::kPrime:
        // A prime stands where an exponent would.
        node.bracketLeft = NeedsBrackets(kBase, operand(node.left), outlineOf(node.left));
        outline.first = EdgesOf(outlineOf(node.left), node.bracketLeft).first;
        outline.last = Edge::kClosed;
        break;
      case MathKind::kNegation:
        node.bracketLeft = NeedsBrackets(kNegated, operand(node.left), outlineOf(node.left));
        outline.first = Edge::kSign;
        outline.last = EdgesOf(outlineOf(node.left), node.bracketLeft).last;
        outline.leadingSign = true;
        break;
      case MathKind::kSum:
      case MathKind::kDifference: {
        const Operator op = node.kind == MathKind::kSum ? Operator::kAdd : Operator::kSubtract;
        operands({op, Side::kLeft}, {op, Side::kRight});
        outline.leadingSign = !node.bracketLeft && outlineOf(node.left).leadingSign;
        break;
      }
      case MathKind::kProduct: {
        operands({Operator::kMultiply, Side::kLeft}, {Operator::kMultiply, Side::kRight});
        outline.leadingSign = !node.bracketLeft && outlineOf(node.left).leadingSign;
        const Edge before = EdgesOf(outlineOf(node.left), node.bracketLeft).last;
        const Edge after = EdgesOf(outlineOf(node.right), node.bracketRight).first;
        node.times = node.times || NeedsTimes(before, after);
        break;
      }
      case MathKind::kQuotient:
        operands(kEnclosed, kEnclosed);
        outline.first = Edge::kFraction;
        outline.last = Edge::kClosed;
        break;
      case MathKind::kPower:
        operands(kBase, kEnclosed);
        outline.last = Edge::kClosed;
        break;
      case MathKind::kRemainder:
        operands(kEnclosed, kEnclosed);
        outline.first = Edge::kMacro;
        outline.last = Edge::kClosed;
        break;
    }
  }
}

}  // namespace

bool ReadMathTree(std::string_view text, MathTree& tree, MathReading reading) {
  // Every entry point folds the signs of its text before it parses it; the result texts
  // are folded already, but a text that was not cleaned up ("(--1)") means the same.
  tree.text.assign(text);
  FoldSigns(tree.text);
  tree.nodes.clear();
  if (TreeReader(tree.nodes, reading).Read(tree.text) < 0) {
    tree.nodes.clear();
    return false;
  }
  Lay(tree);
  return true;
}

std::string WrittenNumber(std::string_view number) {
  std::string written = number.front() == '.' ? "0" : "";
  written += number.back() == '.' ? number.substr(0, number.size() - 1) : number;
  return written;
}

bool IsWholeNumber(const MathTree& tree, int index) {
  const MathNode* node = &tree.nodes[static_cast<std::size_t>(index)];
  if (node->kind == MathKind::kNegation) {
    node = &tree.nodes[static_cast<std::size_t>(node->left)];
  }
  return node->kind == MathKind::kRemainder ||
         (node->kind == MathKind::kNumber &&
          tree.TextOf(*node).find('.') == std::string_view::npos);
}

}  // namespace dervala
