/*
 * Checks MathMlOf, which writes the same expression texts as MathML, against fixed strings and
 * against LatexOf. The fixed cases pin the elements for each kind of operation, the reading of
 * derivatives, and the empty string for texts that are refused. Generated expressions and their
 * derivatives then go through both writers, and the marks that correspond are counted in each
 * output. Very deep texts come last, as a check that nesting does not exhaust the stack.
 */
#include "mathml.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "differentiate.h"
#include "expression_generators.h"
#include "latex.h"

namespace dervala {
namespace {

// Counts occurrences that do not overlap, resuming after each match. The part must not be empty,
// or the search would never move forward.
std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// Whether every element that opens closes, in the order it opened.
bool Balanced(std::string_view text) {
  // A stack of the elements still open: a closing tag must match the latest one, so mrow, mi,
  // /mrow is refused. Whatever is left at the end was never closed.
  std::vector<std::string_view> open;
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    const std::size_t end = text.find('>', at);
    if (end == std::string_view::npos) {
      return false;
    }
    // Takes everything between the angle brackets as the name, which fits output whose tags carry
    // no attributes; an attribute would keep a closing tag from matching.
    std::string_view tag = text.substr(at + 1, end - at - 1);
    if (tag.front() != '/') {
      open.push_back(tag);
    } else if (open.empty() || open.back() != tag.substr(1)) {
      return false;
    } else {
      open.pop_back();
    }
  }
  return open.empty();
}

TEST(MathMlOf, WritesTheTreeAsTheLatexDoes) {
  struct Case {
    const char* text;
    const char* mathml;
  };
  // The operands of mfrac and msup are each wrapped in an mrow, because MathML gives those
  // elements exactly two children, however long an operand is. "2*x" and "x*2" differ in their
  // operator character, just as the LaTeX writer puts a dot only in the second.
  const Case cases[] = {
      {"x", "<math><mi>x</mi></math>"},
      {".5", "<math><mn>0.5</mn></math>"},
      {"pi", "<math><mi>\xCF\x80</mi></math>"},
      {"y", "<math><mi>y</mi></math>"},
      {"sinx", "<math><mi>sinx</mi></math>"},
      {"x+2", "<math><mrow><mi>x</mi><mo>+</mo><mn>2</mn></mrow></math>"},
      {"x-2", "<math><mrow><mi>x</mi><mo>\xE2\x88\x92</mo><mn>2</mn></mrow></math>"},
      {"2*x", "<math><mrow><mn>2</mn><mo>\xE2\x81\xA2</mo><mi>x</mi></mrow></math>"},
      {"x*2", "<math><mrow><mi>x</mi><mo>\xC2\xB7</mo><mn>2</mn></mrow></math>"},
      {"x/2", "<math><mfrac><mrow><mi>x</mi></mrow><mrow><mn>2</mn></mrow></mfrac></math>"},
      {"x^2", "<math><msup><mrow><mi>x</mi></mrow><mrow><mn>2</mn></mrow></msup></math>"},
      {"-x^2",
       "<math><msup><mrow><mrow><mo>(</mo><mrow><mo>\xE2\x88\x92</mo><mi>x</mi></mrow><mo>)</mo>"
       "</mrow></mrow><mrow><mn>2</mn></mrow></msup></math>"},
      {"sqrt(x)", "<math><msqrt><mi>x</mi></msqrt></math>"},
      {"abs(x)", "<math><mrow><mo>|</mo><mi>x</mi><mo>|</mo></mrow></math>"},
      {"sin(x)",
       "<math><mrow><mi>sin</mi><mo>\xE2\x81\xA1</mo><mrow><mo>(</mo><mi>x</mi><mo>)</mo></mrow>"
       "</mrow></math>"},
      {"sech(x)",
       "<math><mrow><mi>sech</mi><mo>\xE2\x81\xA1</mo><mrow><mo>(</mo><mi>x</mi><mo>)</mo>"
       "</mrow></mrow></math>"},
      {"log10(x)",
       "<math><mrow><msub><mi>log</mi><mn>10</mn></msub><mo>\xE2\x81\xA1</mo><mrow><mo>(</mo>"
       "<mi>x</mi><mo>)</mo></mrow></mrow></math>"},
      {"(x)", "<math><mi>x</mi></math>"},
      {"7%2",
       "<math><mrow><mi>rem</mi><mo>\xE2\x81\xA1</mo><mrow><mo>(</mo><mn>7</mn><mo>,</mo>"
       "<mn>2</mn><mo>)</mo></mrow></mrow></math>"},
      {"x%2",
       "<math><mrow><mi>rem</mi><mo>\xE2\x81\xA1</mo><mrow><mo>(</mo><mrow><mi>trunc</mi>"
       "<mo>\xE2\x81\xA1</mo><mrow><mo>(</mo><mi>x</mi><mo>)</mo></mrow></mrow><mo>,</mo>"
       "<mn>2</mn><mo>)</mo></mrow></mrow></math>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MathMlOf(c.text), c.mathml);
  }
}

TEST(MathMlOf, ReadsTheDerivativesOfExplanations) {
  EXPECT_EQ(MathMlOf("d(x)", MathReading::kDerivatives),
            "<math><mrow><mfrac><mi>d</mi><mrow><mi>d</mi><mi>x</mi></mrow></mfrac><mrow><mo>(</mo>"
            "<mi>x</mi><mo>)</mo></mrow></mrow></math>");
  EXPECT_EQ(MathMlOf("u\xE2\x80\xB2", MathReading::kDerivatives),
            "<math><msup><mrow><mi>u</mi></mrow><mo>\xE2\x80\xB2</mo></msup></math>");
  // Without the derivative reading, d is no function, so the same text is refused.
  EXPECT_EQ(MathMlOf("d(x)"), "");
}

TEST(MathMlOf, RefusesWhatTheLatexRefuses) {
  for (const char* text : {"Divide by zero", "2x", "(x", "x+", "sin(x)2", "x2", "inf", "", "é"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(MathMlOf(text), "");
  }
}

// Read from one tree, the two writers put brackets, signs, fractions, powers and roots in
// the same places, for the engine's own results too.
TEST(MathMlOf, ShowsWhatTheLatexShowsForGeneratedTexts) {
  std::mt19937 random(20270104);
  for (int k = 0; k < 3000; ++k) {
    // Odd rounds replace the expression with its derivative. That may be a failure's message
    // instead, in which case both writers must return an empty string.
    std::string text = RandomExpression(random, 4);
    if (k % 2 == 1) {
      text = Differentiate(text).text;
    }
    SCOPED_TRACE(text);
    const std::string latex = LatexOf(text);
    const std::string mathml = MathMlOf(text);
    // ASSERT, since the counts below make sense only if both writers accepted the text or both
    // refused it.
    ASSERT_EQ(mathml.empty(), latex.empty());
    if (latex.empty()) {
      continue;
    }
    EXPECT_TRUE(Balanced(mathml));
    // Equal counts show that the same number of marks was written, not that each is in the same
    // place.
    EXPECT_EQ(Count(mathml, "<mo>(</mo>"), Count(latex, "\\left("));
    // MathML uses one and the same element for both bars, while LaTeX has a left and a right form,
    // so the two LaTeX counts are added.
    EXPECT_EQ(Count(mathml, "<mo>|</mo>"), Count(latex, "\\left|") + Count(latex, "\\right|"));
    EXPECT_EQ(Count(mathml, "<mo>\xC2\xB7</mo>"), Count(latex, "\\cdot"));
    EXPECT_EQ(Count(mathml, "<mfrac>"), Count(latex, "\\frac{"));
    EXPECT_EQ(Count(mathml, "<msup>"), Count(latex, "^{"));
    EXPECT_EQ(Count(mathml, "<msqrt>"), Count(latex, "\\sqrt{"));
  }
}

TEST(MathMlOf, WritesDeeplyNestedTextsWithoutRecursion) {
  // Redundant brackets leave no trace in the output, so this mainly strains the reading of the
  // text. The roots below keep an element for each level, and so strain the writing as well.
  const std::string deep = std::string(100'000, '(') + "x" + std::string(100'000, ')');
  EXPECT_EQ(MathMlOf(deep), "<math><mi>x</mi></math>");
  std::string roots;
  for (int k = 0; k < 20'000; ++k) {
    roots += "sqrt(";
  }
  roots += "x" + std::string(20'000, ')');
  EXPECT_EQ(Count(MathMlOf(roots), "<msqrt>"), 20'000u);
}

}  // namespace
}  // namespace dervala
