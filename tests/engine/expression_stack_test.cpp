/*
 * Checks how expression text is split into a flat pre-order list of nodes: each operator comes
 * first, then its whole left operand, then its right one. Describe turns that list into strings,
 * which are compared with hand-written lists and, for random text, with a simple reference that
 * calls FindOperator on each part. TextIndex is held to the same standard, its answers for spans
 * of a longer text being compared with a scan of the span alone. The remaining tests pin
 * FindOperator positions and the function table, whose indices appear in the expected nodes.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "language/language.h"

namespace dervala {
namespace {

// A node written as "op" for an operator node or "text|function|sign" for a leaf.
std::vector<std::string> Describe(std::string_view text) {
  ExpressionStack stack;
  EXPECT_EQ(ParseExpression(text, stack), 0);
  std::vector<std::string> nodes;
  for (const CStackItem& item : stack) {
    if (item.IsOperator()) {
      nodes.push_back(std::string(1, OperatorChar(item.m_cOperator)));
    } else {
      nodes.push_back(std::string(item.m_strExpression) + "|" + std::to_string(item.m_nFunction) +
                      "|" + std::to_string(item.m_nSign));
    }
  }
  return nodes;
}

// The rightmost operator of the lowest group becomes the root, so chains lean left: 2^3^2 is
// (2^3)^2. A leading sign belongs to its leaf, so -x^2 squares -x. A bracket that is never closed
// protects nothing: "(x+1" splits at its plus, and "sin(x" is no function call and gets index -1.
// A missing operand becomes an empty leaf.
TEST(ParseExpression, SplitsAtTheRightmostOperatorOfTheLowestGroupInPreOrder) {
  const struct {
    const char* text;
    std::vector<std::string> nodes;
  } cases[] = {
      {"x", {"x|-1|1"}},
      {"-x", {"-x|-1|-1"}},
      {"2*x+1", {"+", "*", "2|-1|1", "x|-1|1", "1|-1|1"}},
      {"a-b-c", {"-", "-", "a|-1|1", "b|-1|1", "c|-1|1"}},
      {"a/b*c", {"*", "/", "a|-1|1", "b|-1|1", "c|-1|1"}},
      {"2^3^2", {"^", "^", "2|-1|1", "3|-1|1", "2|-1|1"}},
      {"-x^2", {"^", "-x|-1|-1", "2|-1|1"}},
      {"x^-2", {"^", "x|-1|1", "-2|-1|-1"}},
      {"x*-y", {"*", "x|-1|1", "-y|-1|-1"}},
      {"sin(x+1)", {"sin(x+1)|1|1"}},
      {"-sin(x)", {"-sin(x)|1|-1"}},
      {"+sin(x)", {"+sin(x)|1|1"}},
      {"(x+1)", {"(x+1)|0|1"}},
      {"sinh(x)", {"sinh(x)|7|1"}},
      {"log10(x)", {"log10(x)|26|1"}},
      {"ln(x)", {"ln(x)|28|1"}},
      {"acosech(x)", {"acosech(x)|23|1"}},
      {"sin(x", {"sin(x|-1|1"}},
      {"sin(x)2", {"sin(x)2|1|1"}},
      {"(x+1)(x-1)", {"(x+1)(x-1)|0|1"}},
      {"sin(x)*cos(x)", {"*", "sin(x)|1|1", "cos(x)|2|1"}},
      {"", {"|-1|1"}},
      {"*x", {"*", "|-1|1", "x|-1|1"}},
      {"x+", {"+", "x|-1|1", "|-1|1"}},
      {"(x+1", {"+", "(x|-1|1", "1|-1|1"}},
      {"x%2^3", {"^", "%", "x|-1|1", "2|-1|1", "3|-1|1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Describe(c.text), c.nodes);
  }
}

TEST(ParseExpression, LaysOutALongChainWithoutRecursion) {
  // 50,000 additions join 50,001 leaves, which makes the 100,001 nodes expected below. The tree is
  // 50,000 levels deep on its left side, so one nested call per level could exhaust the stack.
  std::string sum = "x";
  for (int i = 0; i < 50000; ++i) {
    sum += "+x";
  }
  ExpressionStack stack;
  ParseExpression(sum, stack);
  ASSERT_EQ(stack.size(), 100001u);
  EXPECT_EQ(stack.front().m_cOperator, Operator::kAdd);
  EXPECT_EQ(stack.back().m_strExpression, "x");
}

// The parse as first written: FindOperator on every node, left operand split first.
std::vector<std::string> DescribeSplittingEachNode(std::string_view text) {
  std::vector<std::string> nodes;
  // The views point into the caller's text and are used as a stack. The right part is pushed
  // before the left so that the left is taken first: "2*x+1" gives +, then * with 2 and x, and 1
  // last.
  std::vector<std::string_view> pending{text};
  while (!pending.empty()) {
    const std::string_view part = pending.back();
    pending.pop_back();
    const int pos = FindOperator(part);
    if (pos < 0) {
      std::int32_t sign = 1;
      const int function = FindFunction(part, sign);
      nodes.push_back(std::string(part) + "|" + std::to_string(function) + "|" +
                      std::to_string(sign));
      continue;
    }
    nodes.push_back(std::string(1, part[static_cast<std::size_t>(pos)]));
    pending.push_back(part.substr(static_cast<std::size_t>(pos) + 1));
    pending.push_back(part.substr(0, static_cast<std::size_t>(pos)));
  }
  return nodes;
}

TEST(ParseExpression, SplitsEveryNodeAsFindOperatorDoes) {
  // The pieces are joined without regard to grammar, so unbalanced brackets, missing operands and
  // doubled signs occur often. A length of 0 also tests the empty text.
  static const char* const kPieces[] = {"(", ")", "+", "-",    "*",  "/",  "^",
                                        "%", "x", "2", "sin(", "--", "+-", "*-"};
  std::mt19937 random(5);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(0, 16);
  for (int i = 0; i < 50000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) {
      text += kPieces[piece(random)];
    }
    ASSERT_EQ(Describe(text), DescribeSplittingEachNode(text)) << text;
  }
}

// Nested runs parse spans of one long text through its index: every span must split,
// close its calls and need normalising exactly as a scan of the span alone says.
TEST(TextIndex, AnswersForEverySpanAsAScanOfTheSpanDoes) {
  static const char* const kPieces[] = {"(", ")", "+",    "-",  "*",  "/",  "^",   "%",
                                        "x", "2", "sin(", "--", "+-", "*-", "(x)", "log10("};
  std::mt19937 random(11);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  for (int i = 0; i < 300; ++i) {
    std::string text;
    while (text.size() < 200) {
      text += kPieces[piece(random)];
    }
    const TextIndex index(text);
    // The upper end is text.size() itself, so a span can reach the end of the text or be empty. A
    // span may also start inside a name, leaving "in(" of "sin(".
    std::uniform_int_distribution<std::size_t> position(0, text.size());
    for (int j = 0; j < 200; ++j) {
      std::size_t start = position(random);
      std::size_t end = position(random);
      if (start > end) {
        std::swap(start, end);
      }
      const std::string_view part = std::string_view(text).substr(start, end - start);
      ASSERT_TRUE(index.Holds(part));
      // The index must answer with a position counted from the start of the span, not of the whole
      // text, since that is what a scan of the span returns.
      ASSERT_EQ(index.FindOperator(part), FindOperator(part)) << part;
      std::int32_t scannedSign = 1;
      std::int32_t indexedSign = 1;
      ASSERT_EQ(FindFunction(part, indexedSign, &index), FindFunction(part, scannedSign)) << part;
      // HasSignPair must be true exactly when normalising a copy of the span would change it.
      std::string normal(part);
      NormalizeExpression(normal);
      ASSERT_EQ(index.HasSignPair(part), normal != part) << part;
    }
  }
}

// The result is the position of the operator to split at, or -1 for a part that is not split. In
// x*-y the minus follows a tighter operator and counts as a sign, so the split is at 1. In x--y
// the second minus is taken as the operator, which leaves "x-" on the left.
TEST(FindOperator, TreatsSignsAfterTighterOperatorsAsSigns) {
  EXPECT_EQ(FindOperator("x*-y"), 1);
  EXPECT_EQ(FindOperator("-x"), -1);
  EXPECT_EQ(FindOperator("x^-2"), 1);
  EXPECT_EQ(FindOperator("(x+1)"), -1);
  EXPECT_EQ(FindOperator("x--y"), 2);
}

TEST(FunctionTable, ListsTheThirtyFunctionsAfterTheGroup) {
  EXPECT_EQ(kFunctionTable[0].prefix, "(");
  EXPECT_EQ(kFunctionTable[1].prefix, "sin(");
  EXPECT_EQ(kFunctionTable[26].prefix, "log10(");
  EXPECT_EQ(kFunctionTable[28].symbolicPrefix, "log(");
  EXPECT_EQ(kFunctionTable[30].prefix, "abs(");
  // The last letters of the names tell a call's bracket from a grouping one.
  for (int index = 1; index < kFunctionCount; ++index) {
    // Prefixes end in "(", so the last letter of the name is the last but one character: '0' for
    // "log10(". The loop starts at 1 because entry 0 is a single character and the subtraction
    // would wrap around.
    const std::string_view prefix = kFunctionTable[static_cast<std::size_t>(index)].prefix;
    SCOPED_TRACE(prefix);
    EXPECT_NE(std::string_view("nscthg0").find(prefix[prefix.size() - 2]), std::string_view::npos);
  }
}

}  // namespace
}  // namespace dervala
