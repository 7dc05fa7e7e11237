/*
 * Checks the step-by-step explanations of derivatives and calculations, as plain text and as
 * LaTeX, at the level of main steps and of all steps. Derivation runs one calculation and
 * differentiation and records the steps; the renderers then take that record together with the
 * final derivative, so both levels tell the same walk. Fixed tables compare renderings character
 * by character, line ends included. The shown form, which drops brackets and factors that change
 * nothing, is checked by examples and then by evaluating random texts before and after. The last
 * test ties the two together: main steps must end in a form with the same values as the derivative
 * the walk made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "differentiate/differentiate.h"
#include "explain/explain.h"
#include "explained_lines.h"
#include "expression_generators.h"
#include "language/language.h"
#include "shown_form.h"

namespace dervala {
namespace {

// The derivation of the input's calculated form, as the window and `dervala diff` explain it.
struct Explained {
  // The recorded steps. The final text is kept beside them because the renderers need both: they
  // close with the cleaned up or simplified result, which comes after the last step.
  ExplainedDerivation derivation;
  std::string derivative;
};

// The steps are written through a pointer into the local result while the derivative is being
// formed, and both are then returned together. The walk is over the calculated text, which is why
// ln(x)/x is explained as log(x)/x.
Explained Derivation(std::string_view input) {
  Explained explained;
  explained.derivative =
      CalculateAndDifferentiate(input, {.explanation = &explained.derivation}).derivative;
  return explained;
}

// For tables that look at main steps only. The record still holds the whole walk; the level merely
// selects what is told of it.
std::string MainText(std::string_view input) {
  const Explained explained = Derivation(input);
  return ExplanationText(explained.derivation, explained.derivative, ExplanationLevel::kMain);
}

// Textbook derivatives at both levels: all steps are the walk's, as they always were.
TEST(ExplainLevels, TellTextbookDerivativesInMainStepsAndAllSteps) {
  // All steps show each node, down to d(x) = 1, with the brackets that calculating adds, and
  // repeat the result on the way back out. Main steps leave out brackets, variables and constants
  // and give an inside a name: for sqrt(1+x^2) they set u = 1+x^2 and go straight to
  // 2*x/(2*sqrt(1+x^2)). They also end differently, with a simplified form and the rewrites that
  // led to it. That ending is missing where nothing is left to simplify, as with x*sin(x).
  const struct {
    const char* input;
    const char* main;
    const char* all;
  } cases[] = {
      {"sqrt(1+x^2)",
       "chain rule with u = 1+x^2: d(sqrt(u)) = u′/(2·sqrt(u))\r\n"
       "  sum rule, the derivative of the constant 1 is 0, so only d(x^2) remains: d(1+x^2) = "
       "d(x^2)\r\n"
       "  power rule: d(x^2) = 2*x\r\n"
       "= 2*x/(2*sqrt(1+x^2))\r\n"
       "now simplify (x*1 = x, cancel 2): x/sqrt(x^2+1)\r\n",
       "chain rule (sqrt: U′/(2·sqrt(U))): d(sqrt(1+(x^2))) = d(1+(x^2))/(2*sqrt(1+(x^2)))\r\n"
       "  sum rule, left derivative 0: d(1+(x^2)) = d((x^2))\r\n"
       "    constant: d(1) = 0\r\n"
       "    brackets: d((x^2)) = d(x^2)\r\n"
       "      power rule, constant exponent, exponent lowered by one: d(x^2) = 2*x^1*d(x)\r\n"
       "        variable: d(x) = 1\r\n"
       "        constant: d(2) = 0\r\n"
       "      = 2*x^1*1\r\n"
       "    = 2*x^1*1\r\n"
       "  = 2*x^1*1\r\n"
       "= 2*x^1*1/(2*sqrt(1+(x^2)))\r\n"
       "cleaned up: 2*x*1/(2*sqrt(1+(x^2)))\r\n"},
      {"ln(x)/x",
       "quotient rule: d(log(x)/x) = (d(log(x))*x-log(x))/x^2\r\n"
       "  log rule: d(log(x)) = 1/x\r\n"
       "= (1/x*x-log(x))/x^2\r\n"
       "now simplify (cancel x, x*1 = x): (1-ln(x))/x^2\r\n",
       "quotient rule: d(log(x)/x) = (d(log(x))*x-log(x)*d(x))/(x)^2\r\n"
       "  chain rule (log: U′/U): d(log(x)) = d(x)/(x)\r\n"
       "    variable: d(x) = 1\r\n"
       "  = 1/(x)\r\n"
       "  variable: d(x) = 1\r\n"
       "= (1/(x)*x-log(x)*1)/(x)^2\r\n"
       "cleaned up: (1/x*x-log(x)*1)/x^2\r\n"},
      {"x^2*sin(1/x)",
       "product rule: d(x^2*sin(1/x)) = x^2*d(sin(1/x)) + d(x^2)*sin(1/x)\r\n"
       "  power rule: d(x^2) = 2*x\r\n"
       "  chain rule with u = 1/x: d(sin(u)) = cos(u)·u′\r\n"
       "    quotient rule, the derivative of the constant 1 is 0, so only -d(x)/x^2 remains: "
       "d(1/x) = -1/x^2\r\n"
       "  = -1/x^2*cos(1/x)\r\n"
       "= x^2*(-1)/x^2*cos(1/x)+2*x*sin(1/x)\r\n"
       "now simplify (cancel x, needless brackets removed): 2*x*sin(1/x)-cos(1/x)\r\n",
       "product rule: d((x^2)*sin(1/x)) = ((x^2))*d(sin(1/x)) + d((x^2))*(sin(1/x))\r\n"
       "  brackets: d((x^2)) = d(x^2)\r\n"
       "    power rule, constant exponent, exponent lowered by one: d(x^2) = 2*x^1*d(x)\r\n"
       "      variable: d(x) = 1\r\n"
       "      constant: d(2) = 0\r\n"
       "    = 2*x^1*1\r\n"
       "  = 2*x^1*1\r\n"
       "  chain rule (sin: cos(U)·U′): d(sin(1/x)) = d(1/x)*cos(1/x)\r\n"
       "    quotient rule, left derivative 0: d(1/x) = (-1*d(x))/(x)^2\r\n"
       "      constant: d(1) = 0\r\n"
       "      variable: d(x) = 1\r\n"
       "    = (-1*1)/(x)^2\r\n"
       "  = (-1*1)/(x)^2*cos(1/x)\r\n"
       "= (((x^2))*(-1*1)/(x)^2*cos(1/x)+2*x^1*1*(sin(1/x)))\r\n"
       "cleaned up: (x^2)*-1/x^2*cos(1/x)+2*x*(sin(1/x))\r\n"},
      {"x*sin(x)",
       "product rule: d(x*sin(x)) = x*d(sin(x)) + sin(x)\r\n"
       "  sin rule: d(sin(x)) = cos(x)\r\n"
       "= x*cos(x)+sin(x)\r\n",
       "product rule: d(x*sin(x)) = x*d(sin(x)) + d(x)*sin(x)\r\n"
       "  variable: d(x) = 1\r\n"
       "  chain rule (sin: cos(U)·U′): d(sin(x)) = d(x)*cos(x)\r\n"
       "    variable: d(x) = 1\r\n"
       "  = 1*cos(x)\r\n"
       "= (x*1*cos(x)+1*sin(x))\r\n"
       "cleaned up: x*cos(x)+sin(x)\r\n"},
      {"e^(x^2)",
       "exponential rule with base e: d(e^(x^2)) = d(x^2)*e^(x^2)\r\n"
       "  power rule: d(x^2) = 2*x\r\n"
       "= 2*x*e^(x^2)\r\n",
       "exponential rule, constant base, base e without the factor ln(e): d(e^(x^2)) = "
       "d((x^2))*e^((x^2))\r\n"
       "  constant: d(e) = 0\r\n"
       "  brackets: d((x^2)) = d(x^2)\r\n"
       "    power rule, constant exponent, exponent lowered by one: d(x^2) = 2*x^1*d(x)\r\n"
       "      variable: d(x) = 1\r\n"
       "      constant: d(2) = 0\r\n"
       "    = 2*x^1*1\r\n"
       "  = 2*x^1*1\r\n"
       "= 2*x^1*1*e^((x^2))\r\n"
       "cleaned up: 2*x*e^(x^2)\r\n"},
      {"7", "the derivative of a constant is 0: d(7) = 0\r\n", "constant: d(7) = 0\r\n"},
      {"(x+1)/(x-1)",
       "quotient rule: d((x+1)/(x-1)) = (d(x+1)*(x-1)-(x+1)*d(x-1))/(x-1)^2\r\n"
       "  sum rule, the derivative of the constant 1 is 0, so only d(x) remains: d(x+1) = 1\r\n"
       "  difference rule, the derivative of the constant 1 is 0, so only d(x) remains: d(x-1) = "
       "1\r\n"
       "= (x-1-(x+1))/(x-1)^2\r\n"
       "now simplify (x*1 = x, numbers folded, x-x = 0): -2/(x-1)^2\r\n",
       "quotient rule: d((x+1)/(x-1)) = (d((x+1))*((x-1))-((x+1))*d((x-1)))/(((x-1)))^2\r\n"
       "  brackets: d((x+1)) = d(x+1)\r\n"
       "    sum rule, right derivative 0: d(x+1) = d(x)\r\n"
       "      variable: d(x) = 1\r\n"
       "      constant: d(1) = 0\r\n"
       "    = 1\r\n"
       "  = 1\r\n"
       "  brackets: d((x-1)) = d(x-1)\r\n"
       "    difference rule, right derivative 0: d(x-1) = d(x)\r\n"
       "      variable: d(x) = 1\r\n"
       "      constant: d(1) = 0\r\n"
       "    = 1\r\n"
       "  = 1\r\n"
       "= (1*((x-1))-((x+1))*1)/(((x-1)))^2\r\n"
       "cleaned up: ((x-1)-(x+1)*1)/(x-1)^2\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Explained explained = Derivation(c.input);
    EXPECT_EQ(ExplanationText(explained.derivation, explained.derivative, ExplanationLevel::kMain),
              c.main);
    EXPECT_EQ(ExplanationText(explained.derivation, explained.derivative, ExplanationLevel::kAll),
              c.all);
    // Leaving out the level must mean all steps, so a caller that names none gets the full walk.
    EXPECT_EQ(ExplanationText(explained.derivation, explained.derivative), c.all);
  }
}

// The branches of main steps: terms of sums joined, an inside that folds, signs, a term whose
// derivative is 0, another name, a leaf alone.
TEST(ExplainLevels, MainStepsFoldWhatOnlyServesTheRuleTheyStandIn) {
  // The walk splits x^2+sin(x)+x into two nested sums, but main steps tell one sum rule with three
  // terms, and the lone x appears as its derivative 1 without a step of its own. In sin(-x) the
  // inside folds into the line of the chain rule as u' = -1. For x/x the simplified result 0 has a
  // value at x = 0, where (x-x)/x^2 has none, so the condition on x is added beneath it.
  const struct {
    const char* input;
    const char* main;
  } cases[] = {
      {"x^2+sin(x)+x",
       "sum rule: d(x^2+sin(x)+x) = d(x^2) + d(sin(x)) + 1\r\n"
       "  power rule: d(x^2) = 2*x\r\n"
       "  sin rule: d(sin(x)) = cos(x)\r\n"
       "= 2*x+cos(x)+1\r\n"},
      {"x+x^2-sin(x)",
       "sum and difference rule: d(x+x^2-sin(x)) = 1 + d(x^2) - d(sin(x))\r\n"
       "  power rule: d(x^2) = 2*x\r\n"
       "  sin rule: d(sin(x)) = cos(x)\r\n"
       "= 1+2*x-cos(x)\r\n"
       "now simplify (x*1 = x): 2*x-cos(x)+1\r\n"},
      {"sin(-x)",
       "chain rule with u = -x, u′ = -1: d(sin(u)) = cos(u)·u′\r\n"
       "= -cos(-x)\r\n"
       "now simplify (-(-x) = x, cos(-u) = cos(u)): -cos(x)\r\n"},
      {"-cos(x^2)",
       "chain rule with u = x^2: d(-cos(u)) = -(-sin(u)·u′)\r\n"
       "  power rule: d(x^2) = 2*x\r\n"
       "= -2*x*-sin(x^2)\r\n"
       "now simplify (-(-x) = x): 2*x*sin(x^2)\r\n"},
      {"-(x^2)",
       "a minus sign in front stays in front: d(-(x^2)) = -d(x^2)\r\n"
       "  power rule: d(x^2) = 2*x\r\n"
       "= -2*x\r\n"},
      {"(x%2)+x", "sum rule, the derivative of x%2 is 0, so only d(x) remains: d(x%2+x) = 1\r\n"},
      {"x^sign(x)",
       "power rule with the constant exponent sign(x): d(x^sign(x)) = sign(x)*x^(sign(x)-1)\r\n"},
      {"y*x", "product rule: d(y*x) = y+dy/dx*x\r\n"},
      {"sign(x^2)", "sign rule: d(sign(x^2)) = 0\r\n"},
      {"x", "the derivative of x is 1: d(x) = 1\r\n"},
      {"3*x",
       "product rule, the derivative of the constant 3 is 0, so only 3*d(x) remains: d(3*x) = "
       "3\r\n"},
      {"x/2",
       "quotient rule, the derivative of the constant 2 is 0, so only d(x)/2 remains: d(x/2) = "
       "1/2\r\n"},
      // The tidy form ends the steps, with the point where it has a value the result lacks.
      {"x/x",
       "quotient rule: d(x/x) = (x-x)/x^2\r\n"
       "now simplify (x*1 = x, x-x = 0, 0*x = 0): 0\r\n"
       "  for x \u2260 0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(MainText(c.input), c.main);
  }
}

// A number inside a function is folded in the function's own line: sin(pi/2) = 1 has no extra step
// for pi/2. In 2*3+x+4^2 the folds give 6+x+16, where x keeps the numbers apart, and only the
// simplification joins them to x+22. A failure is told twice, at the step where it arose and as
// the outcome of the whole, and no further steps follow it.
TEST(ExplainLevels, MainStepsOfACalculationTellWhereNumbersWereFolded) {
  const struct {
    const char* input;
    const char* main;
  } cases[] = {
      {"2*x+sin(pi/2)", "sin of a number: sin(pi/2) = 1\r\n= 2*x+1\r\n"},
      {"2*3+x+4^2",
       "numbers folded: 2*3 = 6\r\nnumbers folded: 4^2 = 16\r\n= 6+x+16\r\n"
       "now simplify (numbers folded): x+22\r\n"},
      {"2*pi", "numbers folded: 2*pi = 6.283185\r\n"},
      {"pi", "number: pi = 3.141593\r\n"},
      {"x*3", "no numbers to fold: x*3\r\n"},
      {"x+1/0", "numbers folded: 1/0, fails: Divide by zero\r\nfails: Divide by zero\r\n"},
      // A failure inside a function is told where it arose.
      {"sqrt(2-sin(1/0))",
       "numbers folded: 1/0, fails: Divide by zero\r\nfails: Divide by zero\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    ExplainedCalculation calculation;
    // A calculation fills its own type of record, and its result text is handed to the renderer
    // separately, as the derivative is for a derivation.
    const std::string result = Calculate(c.input, {.explanation = &calculation}).text;
    EXPECT_EQ(ExplanationText(calculation, result, ExplanationLevel::kMain), c.main);
  }
}

// In the align* block the first & starts the formula and && starts the column with the rule. The
// double backslash ends every line but the last, where it would add an empty row. Depth is shown
// by one \quad per level, and formulas within a rule's wording leave \text{} and return to it, as
// in "the derivative of the constant 1 is 0".
TEST(ExplainLevels, LatexWritesOneAlignedLinePerStepWithTheRulesAsText) {
  Explained explained = Derivation("sqrt(1+x^2)");
  EXPECT_EQ(ExplanationLatex(explained.derivation, explained.derivative, ExplanationLevel::kMain),
            "\\begin{align*}\r\n"
            "&\\frac{d}{dx}\\left(\\sqrt{u}\\right) = \\frac{u'}{2\\sqrt{u}} "
            "&&\\text{chain rule with }u = 1+x^{2}\\\\\r\n"
            "&\\quad \\frac{d}{dx}\\left(1+x^{2}\\right) = \\frac{d}{dx}\\left(x^{2}\\right) "
            "&&\\text{sum rule, the derivative of the constant }1\\text{ is 0, so only }"
            "\\frac{d}{dx}\\left(x^{2}\\right)\\text{ remains}\\\\\r\n"
            "&\\quad \\frac{d}{dx}\\left(x^{2}\\right) = 2x &&\\text{power rule}\\\\\r\n"
            "&= \\frac{2x}{2\\sqrt{1+x^{2}}}\\\\\r\n"
            "&= \\frac{x}{\\sqrt{x^{2}+1}} &&\\text{now simplify (x*1 = x, cancel 2)}\r\n"
            "\\end{align*}\r\n");
  // At this level the factors of one stay visible, as 1\cos, and the inner d(x) stands two levels
  // deep, hence its two \quad. The form without them comes only in the last line, marked as
  // cleaned up.
  explained = Derivation("x*sin(x)");
  EXPECT_EQ(ExplanationLatex(explained.derivation, explained.derivative, ExplanationLevel::kAll),
            "\\begin{align*}\r\n"
            "&\\frac{d}{dx}\\left(x\\sin\\left(x\\right)\\right) = x\\cdot "
            "\\frac{d}{dx}\\left(\\sin\\left(x\\right)\\right)+"
            "\\frac{d}{dx}\\left(x\\right)\\sin\\left(x\\right) &&\\text{product rule}\\\\\r\n"
            "&\\quad \\frac{d}{dx}\\left(x\\right) = 1 &&\\text{variable}\\\\\r\n"
            "&\\quad \\frac{d}{dx}\\left(\\sin\\left(x\\right)\\right) = "
            "\\frac{d}{dx}\\left(x\\right)\\cos\\left(x\\right) "
            "&&\\text{chain rule (sin: }\\cos\\left(U\\right)U'\\text{)}\\\\\r\n"
            "&\\quad \\quad \\frac{d}{dx}\\left(x\\right) = 1 &&\\text{variable}\\\\\r\n"
            "&\\quad = 1\\cos\\left(x\\right)\\\\\r\n"
            "&= x\\cdot 1\\cos\\left(x\\right)+1\\sin\\left(x\\right)\\\\\r\n"
            "&= x\\cos\\left(x\\right)+\\sin\\left(x\\right) &&\\text{cleaned up}\r\n"
            "\\end{align*}\r\n");
  // A name that could be taken for one of the writer's own stand-ins stays itself.
  explained = Derivation("zzj*sin(x)");
  // Only the beginning of the first step is looked for, since it shows what matters: the name
  // comes out as one upright word in both places where the product rule writes it.
  const std::string latex =
      ExplanationLatex(explained.derivation, explained.derivative, ExplanationLevel::kMain);
  EXPECT_NE(latex.find("\\frac{d}{dx}\\left(\\mathrm{zzj}\\sin\\left(x\\right)\\right) = "
                       "\\mathrm{zzj}\\cdot \\frac{d}{dx}\\left(\\sin\\left(x\\right)\\right)+"),
            std::string::npos)
      << latex;
  // A failure message is words and not maths, so it stands inside \text{} even in the formula
  // column. The closing line has no rule and therefore no second column.
  ExplainedCalculation calculation;
  const std::string result = Calculate("x+1/0", {.explanation = &calculation}).text;
  EXPECT_EQ(ExplanationLatex(calculation, result, ExplanationLevel::kMain),
            "\\begin{align*}\r\n"
            "&\\frac{1}{0}\\text{, fails: Divide by zero} &&\\text{numbers folded}\\\\\r\n"
            "&\\text{fails: Divide by zero}\r\n"
            "\\end{align*}\r\n");
}

// The cast is needed because plain char may be signed: a byte of a UTF-8 sign such as "≠" would
// then be negative and count as below 0x80. Empty text passes.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A tidy form's conditions are maths: pdflatex refuses "≠" inside \text{}, and the text
// fonts set "<" and ">" as other signs. Over generated inputs, every LaTeX that calc and
// diff write, of results and explanations at both levels, is ASCII.
TEST(ExplainLevels, LatexWritesConditionsInMathsModeAndOnlyAscii) {
  // A condition has a line of its own, with the formula column left empty. Several conditions are
  // joined by a comma inside \text{}, between pieces of maths. For (x^2-x)/(x^2-x)*x the condition
  // stays x^2-x ≠ 0 and is not solved into x ≠ 0 and x ≠ 1.
  const struct {
    const char* input;
    const char* condition;
  } conditions[] = {
      {"x/x", "&\\quad  &&\\text{for }x \\neq 0\r\n"},
      {"sqrt(x)^2", "&\\quad  &&\\text{for }x > 0\r\n"},
      {"x*(x/x+(x-1)/(x-1))", "&\\quad  &&\\text{for }x \\neq 0\\text{, }x \\neq 1\r\n"},
      {"(x^2-x)/(x^2-x)*x", "&\\quad  &&\\text{for }x^{2}-x \\neq 0\r\n"},
  };
  for (const auto& c : conditions) {
    SCOPED_TRACE(c.input);
    const Explained explained = Derivation(c.input);
    const std::string latex =
        ExplanationLatex(explained.derivation, explained.derivative, ExplanationLevel::kMain);
    EXPECT_NE(latex.find(c.condition), std::string::npos) << latex;
  }
  // Plain random expressions and signed ones take turns, both from a fixed seed.
  std::mt19937 random(593);
  SignedExpressionGenerator signedTexts(593);
  int conditioned = 0;
  for (int k = 0; k < 3000; ++k) {
    const std::string input = k % 2 == 0 ? RandomExpression(random, 3) : signedTexts.Next();
    SCOPED_TRACE(input);
    const Explained explained = Derivation(input);
    ExplainedCalculation calculation;
    const std::string calculated = Calculate(input, {.explanation = &calculation}).text;
    for (const ExplanationLevel level : {ExplanationLevel::kMain, ExplanationLevel::kAll}) {
      const std::string derivation =
          ExplanationLatex(explained.derivation, explained.derivative, level);
      EXPECT_TRUE(IsAscii(derivation)) << derivation;
      EXPECT_TRUE(IsAscii(ExplanationLatex(calculation, calculated, level)));
      // Counts renderings and not inputs, so an input whose condition shows at both levels adds
      // two.
      conditioned += derivation.find("\\text{for }") != std::string::npos ? 1 : 0;
    }
    // The bare results are checked as well, because they are turned into LaTeX by a call of their
    // own, without an explanation around them.
    EXPECT_TRUE(IsAscii(LatexOf(calculated)));
    EXPECT_TRUE(IsAscii(LatexOf(explained.derivative)));
  }
  // The inputs hold conditions enough to tell.
  EXPECT_GT(conditioned, 50);
}

// A bracket or factor goes only if the text is still worked out in the same order. (x*y)*z loses
// its brackets since products are taken from the left anyway, but x*(y*z) keeps them, because
// another order can round differently. -1*x^2 stays whole: at x = 3 it is -9, while -x^2 would
// read as (-3)^2 = 9. In x/1*y dropping the 1 would leave x/y. The d(...) of the explanations is
// treated like a function, and text that is no expression, such as "(x+1" or "()", comes back
// unchanged.
TEST(ShownForm, DropsFactorsOfOneAndBracketsThatChangeNothing) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"2*x^1*1", "2*x"},
      {"2*x*1/(2*sqrt(1+(x^2)))", "2*x/(2*sqrt(1+x^2))"},
      {"(1/(x)*x-log(x)*1)/(x)^2", "(1/x*x-log(x))/x^2"},
      {"(((x-1)))^2", "(x-1)^2"},
      {"((a+b))*c", "(a+b)*c"},
      {"(x*y)*z", "x*y*z"},
      {"x*(y*z)", "x*(y*z)"},
      {"x-(y-z)", "x-(y-z)"},
      {"(x-y)-z", "x-y-z"},
      {"(x%2)^2", "x%2^2"},
      {"2*(sin(x))", "2*sin(x)"},
      {"sin((x))", "sin(x)"},
      {"(1*x)^2", "x^2"},
      {"1*1*x", "x"},
      {"x*1*1", "x"},
      {"d((x^2))", "d(x^2)"},
      {"(d(x))/2", "d(x)/2"},
      {"-(x)", "-x"},
      {"(-1)/x^2", "-1/x^2"},
      {"-1*cos(x)", "-cos(x)"},
      // Kept: a sign binds tighter than "^", a number goes on, an operator would join.
      {"-1*x^2", "-1*x^2"},
      {"-(x^2)", "-(x^2)"},
      {"(-x)^2", "(-x)^2"},
      {"x-(-2)", "x-(-2)"},
      {"x+1*-y", "x+1*-y"},
      {"x/1*y", "x/1*y"},
      {"x^-1*y", "x^-1*y"},
      {"x*1^2", "x*1^2"},
      {"x*10+x^1.5+1.5*x", "x*10+x^1.5+1.5*x"},
      {"(x+1", "(x+1"},
      {"()", "()"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ShownForm(c.text), c.shown);
  }
}

// Where both are defined, the same value at the same points, and an expression stays one.
void ExpectSameMeaning(const std::string& text, const std::string& shown) {
  SCOPED_TRACE(text + " shown as " + shown);
  // An assertion in a helper leaves only the helper, so the calling test goes on with its next
  // text. The syntax comes first, since values say nothing if the shown text cannot be read.
  ASSERT_EQ(CheckSyntax(shown).code, 0);
  for (const double x : {-2.3, -0.4, 0.7, 1.9, 5.2}) {
    double value = 0;
    double shownValue = 0;
    const int code = EvaluateAtX(text, x, 32, value);
    // The codes must agree even where the text has no value: a shown form that succeeds where the
    // text fails has changed the meaning.
    ASSERT_EQ(EvaluateAtX(shown, x, 32, shownValue), code) << x;
    // NaN is unequal even to itself, so a point where the text gives NaN cannot be compared and is
    // passed over.
    if (code == 0 && !std::isnan(value)) {
      // Compared without a tolerance, so a shown form that regroups operations and rounds
      // otherwise in the last digit fails here.
      EXPECT_EQ(shownValue, value) << x;
    }
  }
}

TEST(ShownForm, KeepsTheValuesOfRandomTextsExactly) {
  std::mt19937 random(17);
  ExpressionGenerator odd(18);
  for (int n = 0; n < 3000; ++n) {
    // Three sources in turn: expressions, texts in the manner of results, and those of the odd
    // generator.
    std::string text = n % 3 == 0   ? RandomExpression(random, 4)
                       : n % 3 == 1 ? RandomResultText(random, 4)
                                    : odd.Next();
    // Normalising changes the text in place and has to come before the syntax check, so that the
    // text that was checked is the one shown and evaluated. Texts that are no expressions are
    // skipped, since the comparison demands that the shown form can be read.
    NormalizeExpression(text);
    if (CheckSyntax(text).code != 0) {
      continue;
    }
    ExpectSameMeaning(text, ShownForm(text));
  }
}

// Every form main steps show is a rendering of the walk's own text: the last line gives the
// derivative the walk made, in the same values, and each step's texts are read the same.
TEST(ExplainLevels, MainStepsEndWithTheWalksDerivative) {
  std::mt19937 random(23);
  for (int n = 0; n < 1500; ++n) {
    const std::string text = RandomExpression(random, 3);
    SCOPED_TRACE(text);
    const Explained explained = Derivation(text);
    // Without steps there is no first step to take the derivative from, and calling front() on an
    // empty vector is undefined.
    if (explained.derivation.steps.empty()) {
      continue;
    }
    const std::vector<ExplainedLine> lines =
        MainStepsLines(explained.derivation, explained.derivative);
    // The steps' last line stands before the tidy form's.
    const std::size_t ending = TidyEnding(explained.derivative).size();
    // Asserted before the index below is formed: the sizes are unsigned, so an ending as long as
    // the whole would wrap around to a huge index. With 6 lines of which 1 is the ending, the last
    // step is at 6-1-1 = 4.
    ASSERT_GT(lines.size(), ending);
    const ExplainedLine& last = lines[lines.size() - 1 - ending];
    // The last step must be back at the outermost level, or it would give the derivative of a part
    // and not of the whole.
    EXPECT_EQ(last.depth, 0);
    // The right side is optional, as a line may hold words only, so it is checked before it is
    // read.
    ASSERT_TRUE(last.right.has_value());
    // The first recorded step belongs to the outermost rule, so its derivative is that of the
    // whole text, as the walk wrote it before any clean-up. The shown line may be spelt
    // differently but has to give the same values and the same failures.
    ExpectSameMeaning(explained.derivation.steps.front().derivative, *last.right);
    for (const ExplainedLine& line : lines) {
      EXPECT_GE(line.depth, 0);
    }
  }
}

}  // namespace
}  // namespace dervala
