/*
 * Checks LatexOf, which turns an expression's text into LaTeX, in two ways. Tables pin the exact
 * output for chosen texts: functions, brackets, signs, multiplication signs, numbers, and texts
 * that must give an empty string. Generated texts are then written as LaTeX, read back at several
 * x and compared with the engine's own value, so a misplaced bracket shows up as a different
 * number. Between the two, LatexReader is tried against values that can be worked out by hand. The
 * generators start from fixed numbers, and closing counts make sure that enough texts were really
 * compared.
 */
#include "explain/explain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "differentiate/differentiate.h"
#include "expression_generators.h"
#include "language/language.h"
#include "latex_reader.h"

namespace dervala {
namespace {

struct LatexCase {
  const char* text;
  const char* latex;
};

// The trace names the input text in a failure, and EXPECT rather than ASSERT lets the remaining
// cases run after one of them differs.
void ExpectLatex(const std::vector<LatexCase>& cases) {
  for (const LatexCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LatexOf(c.text), c.latex);
  }
}

// Used twice: as expected output, and as the list searched to see that each function of the table
// has a case. The search compares whole strings, so a text here must be spelled exactly as
// FunctionOfX spells the call.
const std::vector<LatexCase> kFunctionCases = {
    {"sin(x)", R"(\sin\left(x\right))"},
    {"cos(x)", R"(\cos\left(x\right))"},
    {"tan(x)", R"(\tan\left(x\right))"},
    {"sec(x)", R"(\sec\left(x\right))"},
    {"cosec(x)", R"(\csc\left(x\right))"},
    {"cot(x)", R"(\cot\left(x\right))"},
    {"sinh(x)", R"(\sinh\left(x\right))"},
    {"cosh(x)", R"(\cosh\left(x\right))"},
    {"tanh(x)", R"(\tanh\left(x\right))"},
    {"sech(x)", R"(\operatorname{sech}\left(x\right))"},
    {"cosech(x)", R"(\operatorname{cosech}\left(x\right))"},
    {"coth(x)", R"(\coth\left(x\right))"},
    {"asin(x)", R"(\arcsin\left(x\right))"},
    {"acos(x)", R"(\arccos\left(x\right))"},
    {"atan(x)", R"(\arctan\left(x\right))"},
    {"asec(x)", R"(\operatorname{asec}\left(x\right))"},
    {"acosec(x)", R"(\operatorname{acosec}\left(x\right))"},
    {"acot(x)", R"(\operatorname{acot}\left(x\right))"},
    {"asinh(x)", R"(\operatorname{asinh}\left(x\right))"},
    {"acosh(x)", R"(\operatorname{acosh}\left(x\right))"},
    {"atanh(x)", R"(\operatorname{atanh}\left(x\right))"},
    {"asech(x)", R"(\operatorname{asech}\left(x\right))"},
    {"acosech(x)", R"(\operatorname{acosech}\left(x\right))"},
    {"acoth(x)", R"(\operatorname{acoth}\left(x\right))"},
    {"sqrt(x)", R"(\sqrt{x})"},
    {"log10(x)", R"(\log_{10}\left(x\right))"},
    // The table's "log" is the natural logarithm.
    {"log(x)", R"(\ln\left(x\right))"},
    {"ln(x)", R"(\ln\left(x\right))"},
    {"sign(x)", R"(\operatorname{sign}\left(x\right))"},
    {"abs(x)", R"(\left|x\right|)"},
};

TEST(LatexOf, WritesEveryFunctionOfTheTable) {
  ExpectLatex(kFunctionCases);
  // Guards the list's completeness: a function added to the table without a case in kFunctionCases
  // fails here, named by its call.
  for (int index = 1; index < kFunctionCount; ++index) {
    const std::string call = FunctionOfX(index);
    EXPECT_TRUE(std::any_of(kFunctionCases.begin(), kFunctionCases.end(),
                            [&](const LatexCase& c) { return call == c.text; }))
        << call << " has no case";
  }
  // A call's own delimiters already group its argument, so "sin(x+1)" gets one pair of brackets,
  // while the root sign and the bars of "abs(-x)" need none at all.
  ExpectLatex({
      {"sin(x+1)", R"(\sin\left(x+1\right))"},
      {"sqrt(x/2)", R"(\sqrt{\frac{x}{2}})"},
      {"abs(-x)", R"(\left|-x\right|)"},
      {"sin(cos(x))", R"(\sin\left(\cos\left(x\right)\right))"},
      {"-sin(x)", R"(-\sin\left(x\right))"},
  });
}

// A right operand of the same precedence keeps its brackets even where the value would not change,
// as in "a+(b+c)" and "x*(y*z)", so the LaTeX shows how the text was grouped. Numerators,
// denominators and exponents lose theirs, since the bar or the braces group them. "%" binds
// tighter than "*" and "/" but looser than "^": "x/2%3" divides x by rem(2, 3), while "x^2%3"
// truncates the whole power. The trunc is left out for operands that are already whole, such as 3,
// -2 or another rem.
TEST(LatexOf, WritesOperatorsWithTheBracketsTheLanguagesPrecedenceNeeds) {
  ExpectLatex({
      {"x+1", "x+1"},
      {"x-1", "x-1"},
      {"x/2", R"(\frac{x}{2})"},
      {"x^2", "x^{2}"},
      {"x%3", R"(\operatorname{rem}\left(\operatorname{trunc}\left(x\right), 3\right))"},
      // Every operator is left-associative, "^" included.
      {"2^3^2", R"(\left(2^{3}\right)^{2})"},
      {"2^(3^2)", "2^{3^{2}}"},
      {"a-b-c", "a-b-c"},
      {"a-(b-c)", R"(a-\left(b-c\right))"},
      {"a+(b+c)", R"(a+\left(b+c\right))"},
      {"a/b/c", R"(\frac{\frac{a}{b}}{c})"},
      {"a/b*c", R"(\frac{a}{b}c)"},
      {"a/(b*c)", R"(\frac{a}{bc})"},
      {"x*(y*z)", R"(x\left(yz\right))"},
      {"a*(b/c)", R"(a\frac{b}{c})"},
      {"(a+b)*c", R"(\left(a+b\right)c)"},
      {"(a+b)/(a-b)", R"(\frac{a+b}{a-b})"},
      {"(a*b)^2", R"(\left(ab\right)^{2})"},
      {"(a/b)^2", R"(\left(\frac{a}{b}\right)^{2})"},
      {"x^(a+b)", "x^{a+b}"},
      {"x^2*y", "x^{2}y"},
      {"sin(x)^2", R"(\sin\left(x\right)^{2})"},
      {"sqrt(x)^3", R"(\sqrt{x}^{3})"},
      {"e^x", "e^{x}"},
      {"((x))", "x"},
      // "%" truncates both operands and keeps the dividend's sign: rem of truncated
      // values, written as a function, so that no reader's idea of mod comes into it.
      {"x%3+1", R"(\operatorname{rem}\left(\operatorname{trunc}\left(x\right), 3\right)+1)"},
      {"1+x%3", R"(1+\operatorname{rem}\left(\operatorname{trunc}\left(x\right), 3\right))"},
      {"2*x%3", R"(2\operatorname{rem}\left(\operatorname{trunc}\left(x\right), 3\right))"},
      {"x%3%2",
       R"(\operatorname{rem}\left(\operatorname{rem}\left(\operatorname{trunc}\left(x\right), 3\right), 2\right))"},
      {"x%0.5",
       R"(\operatorname{rem}\left(\operatorname{trunc}\left(x\right), \operatorname{trunc}\left(0.5\right)\right))"},
      {"7%-2", R"(\operatorname{rem}\left(7, -2\right))"},
      {"x^2%3", R"(\operatorname{rem}\left(\operatorname{trunc}\left(x^{2}\right), 3\right))"},
      {"(x%3)^2", R"(\operatorname{rem}\left(\operatorname{trunc}\left(x\right), 3\right)^{2})"},
      {"x/2%3", R"(\frac{x}{\operatorname{rem}\left(2, 3\right)})"},
      {"(x+1)%3", R"(\operatorname{rem}\left(\operatorname{trunc}\left(x+1\right), 3\right))"},
  });
}

// A leading sign binds tighter than every binary operator: "-x^2" is (-x)^2.
TEST(LatexOf, KeepsWhatALeadingSignBindsTo) {
  // The usual reading of LaTeX differs from the language here: "-x^{2}" means -(x^2). So the text
  // "-x^2" must gain brackets around -x, and only "-(x^2)" may be written bare. At x = 3 the two
  // are 9 and -9. A negative operand stands bare where it comes first, or in a fraction or an
  // exponent, but is bracketed after another operator, as in "x*-y", so that two operators never
  // meet.
  ExpectLatex({
      {"-x", "-x"},
      {"+x", "x"},
      {"-x^2", R"(\left(-x\right)^{2})"},
      {"(-x)^2", R"(\left(-x\right)^{2})"},
      {"-2^x", R"(\left(-2\right)^{x})"},
      {"-(x^2)", "-x^{2}"},
      {"x^-2", "x^{-2}"},
      {"x^+2", "x^{2}"},
      {"-x*y", "-xy"},
      {"-x/y", R"(\frac{-x}{y})"},
      {"-x+y", "-x+y"},
      {"x*-y", R"(x\left(-y\right))"},
      {"y*-x", R"(y\cdot \left(-x\right))"},
      {"3*-2", R"(3\left(-2\right))"},
      {"x-(-x)", R"(x-\left(-x\right))"},
      {"x+(-x*2)", R"(x+\left(-x\cdot 2\right))"},
      {"x/-2", R"(\frac{x}{-2})"},
      {"-x%3", R"(\operatorname{rem}\left(\operatorname{trunc}\left(-x\right), 3\right))"},
      {"x%-3", R"(\operatorname{rem}\left(\operatorname{trunc}\left(x\right), -3\right))"},
      {"-(x+1)", R"(-\left(x+1\right))"},
      {"-(-x)", R"(-\left(-x\right))"},
      {"-(x%3)", R"(-\operatorname{rem}\left(\operatorname{trunc}\left(x\right), 3\right))"},
      {"-sin(x)*2", R"(-\sin\left(x\right)\cdot 2)"},
      {"-pi", R"(-\pi)"},
      // Signs fold first, as every entry point folds them.
      {"x--y", "x+y"},
      {"x+-y", "x-y"},
      {"(--1)*x", "1x"},
  });
}

// What decides is how the two factors look side by side. A right factor that starts with a digit
// needs the dot, even as a power: "2*3^x" would otherwise read as 23^x. So does a number before a
// fraction, which would look like a mixed number, and a name such as y before a bracket, which
// would look like a call; x before a bracket goes without. Names of several letters take a dot
// next to another name but not after a number or before a function.
TEST(LatexOf, ShowsTheMultiplicationSignOnlyWhereJuxtapositionMisleads) {
  ExpectLatex({
      {"2*x", "2x"},
      {"x*2", R"(x\cdot 2)"},
      {"2*3", R"(2\cdot 3)"},
      {"2*3^x", R"(2\cdot 3^{x})"},
      {"x^2*3", R"(x^{2}\cdot 3)"},
      {"sin(x)*2", R"(\sin\left(x\right)\cdot 2)"},
      {"2*sin(x)", R"(2\sin\left(x\right))"},
      {"x*x", "xx"},
      {"2*(x+1)", R"(2\left(x+1\right))"},
      {"x*(x+1)", R"(x\left(x+1\right))"},
      {"y*(x+1)", R"(y\cdot \left(x+1\right))"},
      {"(x+1)*(x-1)", R"(\left(x+1\right)\left(x-1\right))"},
      {"2*(1/x)", R"(2\cdot \frac{1}{x})"},
      {"x*(1/x)", R"(x\frac{1}{x})"},
      {"abs(x)*abs(x+1)", R"(\left|x\right|\cdot \left|x+1\right|)"},
      {"2*abs(x)", R"(2\left|x\right|)"},
      {"pi*x", R"(\pi x)"},
      {"pi*e", R"(\pi e)"},
      {"2*pi", R"(2\pi)"},
      {"pi^2", R"(\pi^{2})"},
      {"e*x", "ex"},
      {"x*e", "xe"},
      {"2*e", R"(2\cdot e)"},
      {"2*sqrt(x)", R"(2\sqrt{x})"},
      {"x*dy", R"(x\cdot \mathrm{dy})"},
      {"dy*y", R"(\mathrm{dy}\cdot y)"},
      {"2*dy", R"(2\mathrm{dy})"},
      {"dy*sin(x)", R"(\mathrm{dy}\sin\left(x\right))"},
  });
}

// Numbers are normalised rather than copied: ".5" gains its zero and "5." loses its point. A name
// of several letters is set in mathrm so that it reads as one name and not as a product of
// letters. Since "*" and "/" group from the left, "x*dy/dx" has the whole product x*dy as its
// numerator.
TEST(LatexOf, WritesNumbersConstantsAndNames) {
  ExpectLatex({
      {"2", "2"},
      {"2.5", "2.5"},
      {".5*x", "0.5x"},
      {"5.*x", "5x"},
      {"e", "e"},
      {"pi", R"(\pi)"},
      {"y", "y"},
      {"sinx", R"(\mathrm{sinx})"},
      // The derivative of a name: "dy" over "dx", each one name.
      {"dy/dx", R"(\frac{\mathrm{dy}}{\mathrm{dx}})"},
      {"x*dy/dx", R"(\frac{x\cdot \mathrm{dy}}{\mathrm{dx}})"},
      {"dy/dx*x", R"(\frac{\mathrm{dy}}{\mathrm{dx}}x)"},
  });
}

// Shapes that derivatives typically take. The brackets of "(-1)" vanish because the numerator
// groups it, and those of "-(cosec(x)^2)" because a leading minus in LaTeX already covers the
// whole power.
TEST(LatexOf, WritesResultsOfTheEngine) {
  ExpectLatex({
      {"2*x", "2x"},
      {"x^sin(x)*(cos(x)*ln(x)+sin(x)/x)",
       R"(x^{\sin\left(x\right)}\left(\cos\left(x\right)\ln\left(x\right))"
       R"(+\frac{\sin\left(x\right)}{x}\right))"},
      {"(-x)^2", R"(\left(-x\right)^{2})"},
      {"-sin(x)*2", R"(-\sin\left(x\right)\cdot 2)"},
      {"(-1)/sqrt(1-x^2)", R"(\frac{-1}{\sqrt{1-x^{2}}})"},
      {"-(cosec(x)^2)", R"(-\csc\left(x\right)^{2})"},
      {"1/(x*log(10))", R"(\frac{1}{x\ln\left(10\right)})"},
  });
}

// What is no expression gets no LaTeX: the caller shows the text as it is.
TEST(LatexOf, RefusesWhatIsNoExpression) {
  // Refusal is signalled by an empty string, whatever the reason. The language has no implied
  // multiplication, so "2x", "x2" and "(x)(x)" are refused although LatexOf itself writes "2*x" as
  // "2x". Its output is therefore not valid input. Sign pairs are not all alike either: "x--y" and
  // "x+-y" fold and are accepted in the test above, but "x-+y" and "-+x" are not. Spaces, tabs,
  // capitals and exponents such as "1e3" are refused too.
  const char* const texts[] = {
      "Divide by zero",
      "Invalid argument",
      "Not numeric",
      "Expression nested too deeply",
      "",
      "(x+1",
      "x+1)",
      ")(",
      "()",
      "x+",
      "*x",
      "x*",
      "2x",
      "x2",
      "xx",
      "x.5",
      "y2",
      "1.2.3",
      ".",
      "sin(x)2",
      "(x)(x)",
      "sin(x",
      "foo(x)",
      "e(x)",
      "x-+y",
      "-+x",
      "x+*y",
      "X",
      "x y",
      "x\t",
      "x;1",
      "1e3",
      "sin(x))",
      "2(x)",
      // What a value that is not finite would be written as.
      "inf",
      "-nan",
      "inf*x",
  };
  for (const char* text : texts) {
    EXPECT_EQ(LatexOf(text), "") << text;
  }
}

// Recursion over operands would go thousands of calls deep on these texts: a long sum or product
// nests to the left just as brackets nest inwards. Expected outputs are built by loops alongside
// the inputs.
TEST(LatexOf, WritesLongAndDeeplyNestedTextsWithoutRecursion) {
  constexpr int kTerms = 10000;
  std::string sum = "x";
  std::string products = "x";
  std::string productsLatex = "x";
  // The first rounds give "x-x+x" and "x*2*x". The sum needs no brackets, so its LaTeX is the text
  // itself; in the product only the dot before each 2 is written, giving x, dot, 2x.
  for (int i = 1; i < kTerms; ++i) {
    sum += i % 2 == 0 ? "+x" : "-x";
    products += "*2*x";
    productsLatex += R"(\cdot 2x)";
  }
  // Compared whole, since a failure would print pages.
  EXPECT_TRUE(LatexOf(sum) == sum);
  EXPECT_TRUE(LatexOf(products) == productsLatex);

  constexpr int kDepth = 5000;
  std::string calls;
  std::string callsLatex;
  std::string negations;
  std::string negationsLatex = "-";
  std::string powers = "x";
  std::string powersLatex;
  // With a depth of 3 the negations would be "-(-(-(x)))". The innermost bracket holds a plain x
  // and disappears, so the LaTeX has only two bracket pairs, one fewer than the depth; that is why
  // the last round adds "x" instead of another opening bracket.
  for (int i = 0; i < kDepth; ++i) {
    calls += "sin(";
    callsLatex += R"(\sin\left()";
    negations += "-(";
    negationsLatex += i + 1 < kDepth ? R"(\left(-)" : "x";
    powers += "^2";
  }
  // Each opening bracket from the loop gets its closing one here, for calls and negations alike.
  // The powers have none, as "x^2^2" already groups from the left.
  calls += "x" + std::string(kDepth, ')');
  negations += "x" + std::string(kDepth, ')');
  callsLatex += "x";
  for (int i = 0; i < kDepth; ++i) {
    callsLatex += R"(\right))";
  }
  // Each power but the outermost is the base of the next.
  for (int i = 1; i < kDepth; ++i) {
    powersLatex += R"(\left()";
  }
  // For three powers, "x^2^2^2", the two opening brackets already added are followed by x^{2}, and
  // the loop below closes each pair and squares it.
  powersLatex += "x^{2}";
  for (int i = 1; i < kDepth; ++i) {
    negationsLatex += R"(\right))";
    powersLatex += R"(\right)^{2})";
  }
  EXPECT_TRUE(LatexOf(calls) == callsLatex);
  EXPECT_TRUE(LatexOf(negations) == negationsLatex);
  EXPECT_TRUE(LatexOf(powers) == powersLatex);
}

// The comparisons further down mean little if the reader shares the writer's mistakes, so it is
// held to ordinary LaTeX conventions at x = 3: "-x^{2}" is -9, not the language's 9. The remainder
// keeps the dividend's sign: trunc(-7.5) is -7, and rem(-7, -2) is -1. In the same way rem(-3, 2)
// + 1 is 0.
TEST(LatexReader, ReadsTheGrammarWithTheUsualConventions) {
  const struct {
    const char* latex;
    double value;
  } cases[] = {
      {"-x^{2}", -9},
      {R"(\left(-x\right)^{2})", 9},
      {R"(\left(2^{3}\right)^{2})", 64},
      {"2^{3^{2}}", 512},
      {R"(2x\cdot 3)", 18},
      {R"(\frac{x}{2}+1)", 2.5},
      {R"(\operatorname{rem}\left(\operatorname{trunc}\left(-x\right), 2\right)+1)", 0},
      {R"(\operatorname{rem}\left(\operatorname{trunc}\left(-7.5\right), -2\right))", -1},
      {R"(\sqrt{x+1}\left|-x\right|)", 6},
      {R"(\ln\left(e\right)\pi)", std::numbers::pi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.latex);
    Reading reading;
    // ASSERT, because the reading's fields are worth looking at only once the text was read.
    ASSERT_TRUE(LatexReader(c.latex, 3).Read(reading));
    ASSERT_TRUE(reading.defined);
    EXPECT_DOUBLE_EQ(reading.value, c.value);
  }
  // Misleading forms must be refused rather than given some value: a digit straight after a
  // letter, the ambiguous bmod, a second exponent without brackets, and a bracket left open.
  for (const char* latex : {"x2", R"(x \bmod 2)", "x^{2}^{2}", R"(\left(x)"}) {
    Reading reading;
    EXPECT_FALSE(LatexReader(latex, 3).Read(reading)) << latex;
  }
}

// The texts the property runs on: generated expressions and result texts as they are,
// then what the engine makes of generated inputs, cleaned up or not. Names, which have no
// value, come from the derivatives of a few inputs with "y".
struct PropertyText {
  std::string text;
  bool mustBeWritten;  // false for a text that may be no expression (a failure's message)
};

// All draws come from one generator in a fixed order, so adding or removing a draw changes every
// text after it. There are 3000 texts as generated, then 407 inputs run with and without
// simplification, each giving a result and, if that succeeds, its derivative: at most 4628 texts.
std::vector<PropertyText> PropertyTexts() {
  std::vector<PropertyText> texts;
  std::mt19937 random(1101);
  for (int i = 0; i < 1500; ++i) {
    texts.push_back({RandomExpression(random, 4), true});
    texts.push_back({RandomResultText(random, 4), true});
  }
  std::vector<std::string> inputs = {"y", "x*y", "sin(y)+x", "y^x", "x^y", "-y^2", "y%x"};
  for (int i = 0; i < 400; ++i) {
    inputs.push_back(RandomExpression(random, 3));
  }
  for (const std::string& input : inputs) {
    for (const bool simplify : {true, false}) {
      const FormedText calculated = Calculate(input, {.simplify = simplify});
      // A failed calculation is kept too, so that LatexOf also meets the engine's messages. Its
      // text is not differentiated, since it is no expression.
      texts.push_back({calculated.text, calculated.failure == 0});
      if (calculated.failure == 0) {
        const FormedText derivative = Differentiate(calculated.text, {.simplify = simplify});
        texts.push_back({derivative.text, derivative.failure == 0});
      }
    }
  }
  return texts;
}

// Tallies how the comparisons came out, so that a test can tell real agreement from having
// compared almost nothing.
struct Comparisons {
  int values = 0;
  int failures = 0;
};

// The LaTeX read back at x fails where the engine's value of the text fails, and agrees
// with it elsewhere; false after reporting where it does not.
bool SameMeaning(const std::string& text, const std::string& latex, double x, Comparisons& count) {
  double latexValue = 0;
  double textValue = 0;
  switch (ReadLatexBack(text, latex, x, latexValue, textValue)) {
    case LatexReading::kNotInGrammar:
      ADD_FAILURE() << "not in the grammar";
      return false;
    case LatexReading::kTooDeep:
      ADD_FAILURE() << "nested too deep to read back";
      return false;
    case LatexReading::kOtherDefinedness:
      ADD_FAILURE() << "at x = " << x << " only one of the text and its LaTeX has a value";
      return false;
    case LatexReading::kOtherValue:
      ADD_FAILURE() << "at x = " << x << ": " << latexValue << " for " << textValue;
      return false;
    case LatexReading::kNoValue:
      // Failing on both sides counts as agreement, but is tallied apart from real values.
      ++count.failures;
      return true;
    case LatexReading::kSameValue:
      // Equal results that are not finite still pass, yet they are not counted as values compared.
      count.values += std::isfinite(textValue) && std::isfinite(latexValue) ? 1 : 0;
      return true;
  }
  return false;
}

TEST(LatexOf, MeansWhatTheTextMeans) {
  // Points on both sides of zero, of -1 and of 1 reach functions with limited domains: asin has
  // real values only from -1 to 1, acosh only from 1 up. None is whole, so a lost trunc would
  // show.
  const double points[] = {-2.1, -0.6, 0.45, 1.3, 2.7};
  Comparisons count;
  for (const PropertyText& property : PropertyTexts()) {
    const std::string latex = LatexOf(property.text);
    SCOPED_TRACE(property.text + " -> " + latex);
    if (latex.empty()) {
      // An empty result is acceptable only for a text that came from a failure, and leaves nothing
      // to read back.
      EXPECT_FALSE(property.mustBeWritten);
      continue;
    }
    for (const double x : points) {
      // Stops at the first disagreement; SameMeaning has already reported the reason, and the
      // trace adds the text and its LaTeX.
      ASSERT_TRUE(SameMeaning(property.text, latex, x, count));
    }
  }
  // At most 4628 texts at five points are compared. These floors catch a generator, or a LatexOf,
  // that lets nearly everything fall through.
  EXPECT_GT(count.values, 10000);
  EXPECT_GT(count.failures, 1000);
}

// Texts over the whole language, odd spellings included: what is written means the same.
TEST(LatexOf, WritesOnlyWhatItCanReadTheSameWay) {
  ExpressionGenerator generator(77);
  const double points[] = {-1.7, 0.8};
  Comparisons count;
  int written = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = generator.Next();
    const std::string latex = LatexOf(text);
    // Here a refusal is allowed for any text, as the generator may produce odd ones. The floor on
    // the written count at the end keeps the test from passing by refusing everything.
    if (latex.empty()) {
      continue;
    }
    ++written;
    SCOPED_TRACE(text + " -> " + latex);
    for (const double x : points) {
      ASSERT_TRUE(SameMeaning(text, latex, x, count));
    }
  }
  EXPECT_GT(written, 1000);
}

}  // namespace
}  // namespace dervala
