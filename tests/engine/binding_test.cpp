#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "explain/explain.h"
#include "expression_generators.h"
#include "language/language.h"

namespace dervala {
namespace {

constexpr Operator kOperators[] = {Operator::kAdd,    Operator::kSubtract, Operator::kMultiply,
                                   Operator::kDivide, Operator::kPower,    Operator::kRemainder};

// The parser's tree of a normal text, every call and group read down to its leaves, as
// "[a op b]", "~a" for a sign, "name(a)" for a call.
std::string ParsedTree(std::string_view text) {
  ExpressionStack stack;
  ParseExpression(text, stack);
  std::size_t next = 0;
  // The stack is in pre-order: each node is followed by its operands' subtrees.
  const auto subtree = [&](const auto& self) -> std::string {
    const CStackItem& item = stack[next++];
    if (item.IsOperator()) {
      const std::string left = self(self);
      const std::string right = self(self);
      return "[" + left + OperatorChar(item.m_cOperator) + right + "]";
    }
    std::string_view leaf = item.m_strExpression;
    const std::string sign = item.m_nSign < 0 ? "~" : "";
    if (!leaf.empty() && (leaf.front() == '-' || leaf.front() == '+')) {
      leaf.remove_prefix(1);
    }
    if (item.m_nFunction < 0) {
      return sign + std::string(leaf);
    }
    const std::string inside = ParsedTree(ArgumentText(leaf));
    if (item.m_nFunction == 0) {
      return sign + inside;
    }
    return sign + std::string(leaf.substr(0, leaf.find('('))) + "(" + inside + ")";
  };
  return subtree(subtree);
}

// In "a L b R c" the parser splits where the table says, and in "a L -b" and "-a L b" it
// takes a sign where SignMayFollow says and binds it tighter than every operator.
TEST(Binding, TheParserReadsAsTheTableSays) {
  for (const Operator left : kOperators) {
    for (const Operator right : kOperators) {
      const std::string text =
          std::string("a") + OperatorChar(left) + "b" + OperatorChar(right) + "c";
      SCOPED_TRACE(text);
      const std::string l(1, OperatorChar(left));
      const std::string r(1, OperatorChar(right));
      EXPECT_EQ(ParsedTree(text), TakesOperandFirst(left, right) ? "[[a" + l + "b]" + r + "c]"
                                                                 : "[a" + l + "[b" + r + "c]]");
    }
    const std::string l(1, OperatorChar(left));
    EXPECT_EQ(ParsedTree("-a" + l + "b"), "[~a" + l + "b]");
    const std::string signedRight = ParsedTree("a" + l + "-b");
    EXPECT_EQ(signedRight == "[a" + l + "~b]", SignMayFollow(left)) << signedRight;
  }
}

// A tree of operators, signs and leaves, written with brackets where the table says the
// parser needs them, as a writer writes one.
struct Written {
  std::string text;
  std::string tree;  // as ParsedTree writes it
  OperandShape shape;
  std::vector<std::pair<std::size_t, std::size_t>> brackets;  // the pairs it set
};

Written Bracketed(Written inner) {
  for (auto& [open, close] : inner.brackets) {
    ++open;
    ++close;
  }
  inner.brackets.emplace_back(0, inner.text.size() + 1);
  inner.text = "(" + inner.text + ")";
  inner.shape = {};
  return inner;
}

Written RandomTree(std::mt19937& random, int depth) {
  const int choice = static_cast<int>(random() % 8);
  if (depth == 0 || choice < 2) {
    const char* leaves[] = {"x", "2", "y"};
    const std::string leaf = leaves[random() % 3];
    return {leaf, leaf, {}, {}};
  }
  if (choice == 2) {
    Written operand = RandomTree(random, depth - 1);
    if (NeedsBracketsAfterSign(operand.shape, Reader::kParser)) {
      operand = Bracketed(std::move(operand));
    }
    for (auto& [open, close] : operand.brackets) {
      ++open;
      ++close;
    }
    return {"-" + operand.text,
            "~" + operand.tree,
            {Precedence::kAtom, true},
            std::move(operand.brackets)};
  }
  const Operator op = kOperators[random() % 6];
  Written left = RandomTree(random, depth - 1);
  Written right = RandomTree(random, depth - 1);
  if (NeedsBrackets(op, Side::kLeft, left.shape, Reader::kParser)) {
    left = Bracketed(std::move(left));
  }
  if (NeedsBrackets(op, Side::kRight, right.shape, Reader::kParser)) {
    right = Bracketed(std::move(right));
  }
  Written written{left.text + OperatorChar(op) + right.text,
                  "[" + left.tree + OperatorChar(op) + right.tree + "]",
                  {Binding(op).precedence, left.shape.leadingSign},
                  std::move(left.brackets)};
  for (auto [open, close] : right.brackets) {
    written.brackets.emplace_back(open + left.text.size() + 1, close + left.text.size() + 1);
  }
  return written;
}

// Every bracket that the table asks for is one the parser needs: without it the text reads
// as another tree, and with all of them as the tree written.
TEST(Binding, BracketsStandWhereTheParserNeedsThemAndNowhereElse) {
  std::mt19937 random(2027);
  for (int count = 0; count < 3000; ++count) {
    const Written written = RandomTree(random, 4);
    SCOPED_TRACE(written.text);
    ASSERT_EQ(ParsedTree(written.text), written.tree);
    for (const auto& [open, close] : written.brackets) {
      std::string without = written.text;
      without.erase(close, 1);
      without.erase(open, 1);
      EXPECT_NE(ParsedTree(without), written.tree) << without;
    }
  }
}

// The typeset view's reader and the parser read one grammar: where the reader takes a text
// at all, its tree is the parser's.
TEST(Binding, TheMathTreeReadsTheTreeTheParserReads) {
  const auto treeOf = [](const MathTree& tree) {
    std::vector<std::string> written;
    for (const MathNode& node : tree.nodes) {
      const auto operand = [&](int index) { return written[static_cast<std::size_t>(index)]; };
      switch (node.kind) {
        case MathKind::kNumber:
        case MathKind::kVariable:
        case MathKind::kConstant:
        case MathKind::kName:
          written.emplace_back(tree.TextOf(node));
          break;
        case MathKind::kCall: {
          const std::string_view prefix =
              kFunctionTable[static_cast<std::size_t>(node.function)].prefix;
          written.push_back(std::string(prefix) + operand(node.left) + ")");
        } break;
        case MathKind::kNegation:
          written.push_back("~" + operand(node.left));
          break;
        case MathKind::kSum:
        case MathKind::kDifference:
        case MathKind::kProduct:
        case MathKind::kQuotient:
        case MathKind::kPower:
        case MathKind::kRemainder: {
          const std::string_view text = tree.TextOf(node);
          const MathNode& left = tree.nodes[static_cast<std::size_t>(node.left)];
          // The operator stands right after the left operand and its closing brackets.
          std::size_t at = left.end - node.begin;
          while (text[at] == ')') {
            ++at;
          }
          written.push_back("[" + operand(node.left) + text[at] + operand(node.right) + "]");
        } break;
        case MathKind::kDerivative:
        case MathKind::kPrime:
          written.emplace_back("?");
          break;
      }
    }
    return written.back();
  };
  std::vector<std::string> texts;
  std::mt19937 random(1702);
  for (int count = 0; count < 2000; ++count) {
    texts.push_back(count % 2 == 0 ? RandomExpression(random, 5) : RandomResultText(random, 5));
  }
  for (int count = 0; count < 1000; ++count) {
    texts.push_back(RandomTree(random, 4).text);
  }
  int read = 0;
  for (const std::string& text : texts) {
    MathTree tree;
    if (!ReadMathTree(text, tree)) {
      continue;
    }
    ++read;
    SCOPED_TRACE(tree.text);
    EXPECT_EQ(treeOf(tree), ParsedTree(tree.text));
  }
  EXPECT_GT(read, 2000);
}

}  // namespace
}  // namespace dervala
