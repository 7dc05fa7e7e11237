#include "explain/explain.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "expression_generators.h"

namespace dervala {
namespace {

std::vector<std::string> SpansOf(const MathTree& tree) {
  std::vector<std::string> spans;
  for (const MathNode& node : tree.nodes) {
    spans.emplace_back(tree.TextOf(node));
  }
  return spans;
}

// Each node stands for its own part of the text, children first: an operation from its left
// operand to its right with the brackets inside it, a call from its name, a negation from
// its sign; a group's brackets belong to what holds the group.
TEST(MathTree, EveryNodeKnowsItsPartOfTheText) {
  const struct {
    const char* text;
    std::vector<std::string> spans;
  } cases[] = {
      {"(x+1)*2", {"x", "1", "x+1", "2", "(x+1)*2"}},
      {"-(x+1)^2", {"x", "1", "x+1", "-(x+1)", "2", "-(x+1)^2"}},
      {"sin(x)^2", {"x", "sin(x)", "2", "sin(x)^2"}},
      {"2*-x", {"2", "x", "-x", "2*-x"}},
      {"((x))", {"x"}},
      {"1-2/x%3", {"1", "2", "x", "3", "x%3", "2/x%3", "1-2/x%3"}},
      {"--x", {"x"}},  // its signs folded first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MathTree tree;
    ASSERT_TRUE(ReadMathTree(c.text, tree));
    EXPECT_EQ(SpansOf(tree), c.spans);
  }
}

// The explanations write a derivative still to be formed as d(E); only they are read so.
TEST(MathTree, ReadsDerivativesToBeFormedOnlyWhenAsked) {
  const std::string form = "x*d(sin(x))+d(x)*sin(x)";
  MathTree tree;
  EXPECT_FALSE(ReadMathTree(form, tree));
  EXPECT_TRUE(tree.nodes.empty());
  ASSERT_TRUE(ReadMathTree(form, tree, MathReading::kDerivatives));
  std::vector<std::string> derivatives;
  for (const MathNode& node : tree.nodes) {
    if (node.kind == MathKind::kDerivative) {
      derivatives.emplace_back(tree.TextOf(node));
    }
  }
  EXPECT_EQ(derivatives, (std::vector<std::string>{"d(sin(x))", "d(x)"}));
  // "dy/dx", the derivative of a name, stays a quotient of names; "d" is no function.
  ASSERT_TRUE(ReadMathTree("dy/dx", tree, MathReading::kDerivatives));
  EXPECT_EQ(tree.nodes.back().kind, MathKind::kQuotient);
  EXPECT_FALSE(ReadMathTree("ad(x)", tree, MathReading::kDerivatives));
  EXPECT_FALSE(ReadMathTree("d(x)d(x)", tree, MathReading::kDerivatives));

  // Their rules write u′ for the inside's derivative and · for a product: "-u′" is -(u′).
  const std::string rule = "-u\u2032/(2\u00b7sqrt(u))";
  EXPECT_FALSE(ReadMathTree(rule, tree));
  ASSERT_TRUE(ReadMathTree(rule, tree, MathReading::kDerivatives));
  EXPECT_EQ(SpansOf(tree), (std::vector<std::string>{"u", "u\u2032", "-u\u2032", "2", "u",
                                                     "sqrt(u)", "2\u00b7sqrt(u)", rule}));
  EXPECT_EQ(tree.nodes[1].kind, MathKind::kPrime);
  EXPECT_EQ(tree.nodes[2].kind, MathKind::kNegation);
  EXPECT_TRUE(tree.nodes[6].times);  // where "2*sqrt(u)" writes none
  ASSERT_TRUE(ReadMathTree("(1+u)\u2032", tree, MathReading::kDerivatives));
  EXPECT_TRUE(tree.nodes.back().bracketLeft);
}

// Over generated texts: a node's part of the text is an expression by itself whose tree is
// the node's subtree, which is the run of nodes from `first` to the node.
TEST(MathTree, EveryPartOfTheTextReadsAsTheSubtreeItStandsFor) {
  std::mt19937 random(1701);
  int read = 0;
  for (int count = 0; count < 2000; ++count) {
    const std::string text =
        count % 2 == 0 ? RandomExpression(random, 5) : RandomResultText(random, 5);
    MathTree tree;
    if (!ReadMathTree(text, tree)) {
      continue;
    }
    ++read;
    for (std::size_t index = 0; index < tree.nodes.size(); ++index) {
      const MathNode& node = tree.nodes[index];
      SCOPED_TRACE(text + " at " + std::string(tree.TextOf(node)));
      for (const int child : {node.left, node.right}) {
        if (child >= 0) {
          EXPECT_GE(child, node.first);
          EXPECT_LT(child, static_cast<int>(index));
        }
      }
      MathTree part;
      ASSERT_TRUE(ReadMathTree(tree.TextOf(node), part));
      EXPECT_EQ(part.nodes.size(), index - static_cast<std::size_t>(node.first) + 1);
      EXPECT_EQ(part.nodes.back().kind, node.kind);
    }
  }
  EXPECT_GT(read, 1000);
}

TEST(MathTree, WritesNumbersWithoutBarePoints) {
  EXPECT_EQ(WrittenNumber(".5"), "0.5");
  EXPECT_EQ(WrittenNumber("2."), "2");
  EXPECT_EQ(WrittenNumber("10.25"), "10.25");
}

}  // namespace
}  // namespace dervala
