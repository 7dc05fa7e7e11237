#include "language/language.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "differentiate/differentiate.h"
#include "expression_generators.h"

namespace dervala {
namespace {

struct MalformedCase {
  std::string text;
  int code;
  std::size_t position;
  std::string message;  // after "Syntax error at <position>: "
};

TEST(SyntaxCheck, MalformedTextGetsItsFaultAndPosition) {
  const MalformedCase cases[] = {
      {"sin(", kBracketNotClosed, 4, "\"(\" is not closed"},
      {"(x+1", kBracketNotClosed, 1, "\"(\" is not closed"},
      // The outer bracket is the one left open.
      {"((x)", kBracketNotClosed, 1, "\"(\" is not closed"},
      {" SIN ( ", kBracketNotClosed, 6, "\"(\" is not closed"},
      {"x+1)", kBracketNotOpened, 4, "\")\" has no \"(\" before it"},
      {"cos(x))+1", kBracketNotOpened, 7, "\")\" has no \"(\" before it"},
      {"2*", kNothingOnRight, 2, "\"*\" has nothing on its right"},
      {"x+", kNothingOnRight, 2, "\"+\" has nothing on its right"},
      {"x^", kNothingOnRight, 2, "\"^\" has nothing on its right"},
      {"x*(", kNothingOnRight, 2, "\"*\" has nothing on its right"},
      {"(x-)", kNothingOnRight, 3, "\"-\" has nothing on its right"},
      // A sign needs its operand as much as an operator does, even one that folds away.
      {"-", kNothingOnRight, 1, "\"-\" has nothing on its right"},
      {"--", kNothingOnRight, 2, "\"-\" has nothing on its right"},
      {"x*-", kNothingOnRight, 3, "\"-\" has nothing on its right"},
      {"*x", kNothingOnLeft, 1, "\"*\" has nothing on its left"},
      {"/x", kNothingOnLeft, 1, "\"/\" has nothing on its left"},
      {"2*/3", kNothingOnLeft, 3, "\"/\" has nothing on its left"},
      {"(^2)", kNothingOnLeft, 2, "\"^\" has nothing on its left"},
      {"x+*2", kNothingOnLeft, 3, "\"*\" has nothing on its left"},
      {"x-%2", kNothingOnLeft, 3, "\"%\" has nothing on its left"},
      {"()", kEmptyBrackets, 2, "nothing between \"(\" and \")\""},
      {"sin()", kEmptyBrackets, 5, "nothing between \"(\" and \")\""},
      {"sin( )", kEmptyBrackets, 6, "nothing between \"(\" and \")\""},
      {"sin(x)2", kOperatorMissing, 7, "an operator is missing before \"2\""},
      {"(x+1)(x-1)", kOperatorMissing, 6, "an operator is missing before \"(\""},
      {"sin(x)cos(x)", kOperatorMissing, 7, "an operator is missing before \"cos\""},
      {"SIN(X) COS(X)", kOperatorMissing, 8, "an operator is missing before \"COS\""},
      {"(x+1)x", kOperatorMissing, 6, "an operator is missing before \"x\""},
      {"2(x+1)", kOperatorMissing, 2, "an operator is missing before \"(\""},
      // Blanks go before parsing, so this is the same text as the one above.
      {"2 (x+1)", kOperatorMissing, 3, "an operator is missing before \"(\""},
      {"x(x+1)", kOperatorMissing, 2, "an operator is missing before \"(\""},
      {"-x(2)", kOperatorMissing, 3, "an operator is missing before \"(\""},
      {"pi(x+1)", kOperatorMissing, 3, "an operator is missing before \"(\""},
      {"E(x)", kOperatorMissing, 2, "an operator is missing before \"(\""},
      {"sin(x)abcdefghijklmnopqrstuvwxyz", kOperatorMissing, 7,
       "an operator is missing before \"abcdefghijklmnopqrst...\""},
      // Signs that normalisation leaves side by side: the parser would read the second as
      // an operator with an empty operand.
      {"x-+y", kSignAfterSign, 3, "\"+\" directly after \"-\" needs brackets"},
      {"x - + y", kSignAfterSign, 5, "\"+\" directly after \"-\" needs brackets"},
      {"-+x", kSignAfterSign, 2, "\"+\" directly after \"-\" needs brackets"},
      {"-+-x", kSignAfterSign, 2, "\"+\" directly after \"-\" needs brackets"},
      {"x*-+y", kSignAfterSign, 4, "\"+\" directly after \"-\" needs brackets"},
      {"x++y", kSignAfterSign, 3, "\"+\" directly after \"+\" needs brackets"},
      // The sign at fault is the one that makes the run misread: "x--" alone is x+.
      {"x--+y", kSignAfterSign, 4, "\"+\" directly after \"-\" needs brackets"},
      {"x+--+y", kSignAfterSign, 5, "\"+\" directly after \"-\" needs brackets"},
      {"3,5*x", kForeignCharacter, 2,
       "\",\" cannot be used in an expression; the decimal separator is \".\""},
      {"(3,5)", kForeignCharacter, 3,
       "\",\" cannot be used in an expression; the decimal separator is \".\""},
      {"x=2", kForeignCharacter, 2, "\"=\" cannot be used in an expression"},
      {"x!", kForeignCharacter, 2, "\"!\" cannot be used in an expression"},
      {"sin(x)!", kForeignCharacter, 7, "\"!\" cannot be used in an expression"},
      {"\xCF\x80*x", kForeignCharacter, 1, "\"\xCF\x80\" (U+03C0) cannot be used in an expression"},
      {"x\t+1", kForeignCharacter, 2, "a tab cannot be used in an expression"},
      // Named by number where the character itself would break the line or hide.
      {"x\n", kForeignCharacter, 2, "the character U+000A cannot be used in an expression"},
      {"x\xE2\x80\xA8", kForeignCharacter, 2,
       "the character U+2028 cannot be used in an expression"},
      {"x\xFF", kForeignCharacter, 2, "the byte 0xFF cannot be used in an expression"},
      // Characters that show nothing, or that would join the quote before them.
      {"x\xE2\x80\x8B", kForeignCharacter, 2,
       "the character U+200B cannot be used in an expression"},
      {"\xEF\xBB\xBFx", kForeignCharacter, 1,
       "the character U+FEFF cannot be used in an expression"},
      {"2\xC2\xA0x", kForeignCharacter, 2, "the character U+00A0 cannot be used in an expression"},
      {"x\xE2\x80\x8E", kForeignCharacter, 2,
       "the character U+200E cannot be used in an expression"},
      {"x\xCC\x81", kForeignCharacter, 2, "the character U+0301 cannot be used in an expression"},
      {"x\xE2\x81\xA0", kForeignCharacter, 2,
       "the character U+2060 cannot be used in an expression"},
      // A character outside the language stands where an operand would: the "+" has one.
      {"x+,", kForeignCharacter, 3,
       "\",\" cannot be used in an expression; the decimal separator is \".\""},
      // The leftmost fault is reported.
      {"(2*/3", kBracketNotClosed, 1, "\"(\" is not closed"},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.text);
    const SyntaxFault fault = CheckSyntax(c.text);
    EXPECT_EQ(fault.code, c.code);
    EXPECT_EQ(fault.position, c.position);
    EXPECT_EQ(SyntaxErrorText(c.text, fault),
              "Syntax error at " + std::to_string(c.position) + ": " + c.message);
  }
}

TEST(SyntaxCheck, PositionCountsCharactersNotBytes) {
  // "é" takes two bytes, "€" three and the emoji four; each is one character.
  const std::string text = "x+\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(CheckSyntax(text).position, 3u);
  EXPECT_EQ(SyntaxErrorText(text, {kForeignCharacter, 4}),
            "Syntax error at 4: \"\xE2\x82\xAC\" (U+20AC) cannot be used in an expression");
  EXPECT_EQ(SyntaxErrorText(text, {kForeignCharacter, 5}),
            "Syntax error at 5: \"\xF0\x9F\x98\x80\" (U+1F600) cannot be used in an expression");
  // A surrogate encoded in UTF-8 is no character: each of its bytes counts alone.
  EXPECT_EQ(SyntaxErrorText("\xED\xA0\x80", {kForeignCharacter, 2}),
            "Syntax error at 2: the byte 0xA0 cannot be used in an expression");
}

// The language's own odd forms pass, and the engine's results for them stay as they were.
struct WellFormedCase {
  std::string text;
  std::string calculation;
  std::string derivative;
};

TEST(SyntaxCheck, WellFormedOddFormsPassAndKeepTheirResults) {
  const WellFormedCase cases[] = {
      {"y", "y", "dy/dx"},
      {"x^2+y^2", "(x^2)+(y^2)", "2*x+2*y*dy/dx"},
      {"sinx", "sinx", "dsinx/dx"},
      {"2x", "2x", "d2x/dx"},
      {"xx", "xx", "dxx/dx"},
      {"1e300", "1e300", "d1e300/dx"},
      {"2x(x+1)", "2x(x+1)", "d2x(x+1)/dx"},
      {"f(x)*g(x)", "fx*g(x)", "fx*dg(x)/dx+dfx/dx*g(x)"},
      {"log10(x)", "log10(x)", "1/(x*log(10))"},
      {"", "0", "0"},
      {"   ", "0", "0"},
      {".", "0", "0"},
      {"1.2.3", "1.2", "0"},
      {"x%2", "x%2", "0"},
      {"-x", "-x", "-1"},
      {"+x", "+x", "1"},
      {"--x", "x", "1"},
      {"x - - y", "x+y", "1+dy/dx"},
      {"x*-y", "x*-y", "x*d-y/dx+(-y)"},
      {"x^-2", "x^-2", "-2*x^-3"},
      {"x%--y", "x%y", "0"},
      {"-(x)", "-x", "-1"},
      {"SIN( X )", "sin(x)", "cos(x)"},
      {"s in(x)", "sin(x)", "cos(x)"},
  };
  for (const WellFormedCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CheckSyntax(c.text).code, 0);
    const CalculatedDerivative formed = CalculateAndDifferentiate(c.text);
    EXPECT_EQ(formed.calculation, c.calculation);
    EXPECT_EQ(formed.derivative, c.derivative);
  }
  double value = 0;
  EXPECT_EQ(EvaluateAt("2x", value), kNotNumeric);
}

// ExpressionGenerator is left out: it leaves brackets unclosed and writes sign pairs such
// as "-+" on purpose.
TEST(SyntaxCheck, EveryGeneratedExpressionPasses) {
  std::mt19937 random(20260109);
  for (int k = 0; k < 2000; ++k) {
    const std::string expression = RandomExpression(random, 4);
    SCOPED_TRACE(expression);
    ASSERT_EQ(CheckSyntax(expression).code, 0)
        << SyntaxErrorText(expression, CheckSyntax(expression));
    const std::string result = RandomResultText(random, 4);
    SCOPED_TRACE(result);
    ASSERT_EQ(CheckSyntax(result).code, 0) << SyntaxErrorText(result, CheckSyntax(result));
  }
}

TEST(SyntaxCheck, LongAndDeepTextsAreCheckedWithoutRecursion) {
  std::string sum;
  for (int k = 0; k < 200000; ++k) {
    sum += "x+";
  }
  EXPECT_EQ(CheckSyntax(sum + "x").code, 0);
  const SyntaxFault open = CheckSyntax(std::string(100000, '(') + "x");
  EXPECT_EQ(open.code, kBracketNotClosed);
  EXPECT_EQ(open.position, 1u);
  const std::string deep = std::string(100000, '(') + "x" + std::string(100000, ')');
  EXPECT_EQ(CheckSyntax(deep).code, 0);
}

}  // namespace
}  // namespace dervala
