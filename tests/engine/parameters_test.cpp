// Parameters: names declared constants. Their derivative is 0 through every rule, their
// values stand for them wherever a value is asked for, and without a declaration every name
// is a symbol as before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"
#include "explain/explain.h"
#include "expression_generators.h"
#include "language/language.h"
#include "tidy/tidy.h"

namespace dervala {
namespace {

// Uses EXPECT because ASSERT would need a function that returns void. A refused name is reported,
// and the remaining ones are still declared.
Parameters Declared(std::initializer_list<std::pair<const char*, double>> values) {
  Parameters parameters;
  for (const auto& [name, value] : values) {
    EXPECT_EQ(parameters.Declare(name, value), 0) << name;
  }
  return parameters;
}

// Simplification is off, so the text shows what the rules themselves produce, such as a*1 or
// 0*cos(a).
std::string DerivativeWith(std::string_view text, const Parameters& parameters) {
  return Differentiate(text, {.simplify = false, .parameters = &parameters}).text;
}

// All cases go to one Parameters object, so their order counts: the second "theta" is a repeat
// because the first was accepted. Refused names must leave no trace, which the list afterwards
// confirms.
TEST(Parameters, DeclaresNamesOfTheLanguageOnly) {
  // Names are matched without regard to case, so "X" and "PI" are refused like x and pi. "max"
  // gets the same code as x itself.
  const struct {
    const char* name;
    double value;
    int code;
  } cases[] = {
      {"a", 2, 0},
      {"K2", -1, 0},  // read in lower case, as an expression reads it
      {"theta", 0.5, 0},
      {"", 1, kParameterNotName},
      {"2a", 1, kParameterNotName},
      {"a b", 1, kParameterNotName},
      {"a.5", 1, kParameterNotName},
      {"a_b", 1, kParameterNotName},
      {"x", 1, kParameterIsVariable},
      {"X", 1, kParameterIsVariable},
      {"max", 1, kParameterIsVariable},
      {"sin", 1, kParameterIsFunction},
      {"ln", 1, kParameterIsFunction},
      {"e", 1, kParameterIsConstant},
      {"PI", 1, kParameterIsConstant},
      {"theta", 1, kParameterRepeated},
      {"k", std::numeric_limits<double>::infinity(), kParameterNotFinite},
      {"k", std::numeric_limits<double>::quiet_NaN(), kParameterNotFinite},
  };
  Parameters parameters;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parameters.Declare(c.name, c.value), c.code);
  }
  EXPECT_EQ(parameters.List(), (std::vector<Parameter>{{"a", 2}, {"k2", -1}, {"theta", 0.5}}));
  // Five more names on top of the three accepted fill the object to its limit of eight; e is
  // passed over because it is a constant. The next name, "h", is then refused for number alone.
  for (const char* name : {"b", "c", "d", "f", "g"}) {
    EXPECT_EQ(parameters.Declare(name, 1), 0);
  }
  EXPECT_EQ(parameters.Size(), kMaxParameters);
  EXPECT_EQ(parameters.Declare("h", 1), kTooManyParameters);
  // SetValue changes declared names only, ignores their case and refuses a value that is not
  // finite, leaving the old one in place: a is still 7 below.
  EXPECT_TRUE(parameters.SetValue("A", 7));
  EXPECT_FALSE(parameters.SetValue("h", 7));
  EXPECT_FALSE(parameters.SetValue("a", std::numeric_limits<double>::infinity()));
  // Named looks past a leading minus, and otherwise needs the whole name: "ab" finds nothing
  // although a and b are both declared.
  EXPECT_EQ(parameters.Named("-a")->value, 7);
  EXPECT_EQ(parameters.Named("ab"), nullptr);
  EXPECT_EQ(ParameterErrorText(kParameterIsFunction, "sin"),
            "'sin' is a function, not a parameter");
}

TEST(Parameters, TheirValuesAreWrittenInWhereTheirNamesStandAlone) {
  // A negative value is written in brackets, so that its sign stays with the number: b^2 has to
  // become (-0.5)^2, as -0.5^2 could be read as minus the square.
  const Parameters a2 = Declared({{"a", 2}, {"b", -0.5}});
  // Blanks around a replaced name go with it, as "x + a " shows. A name directly before a bracket,
  // after a digit or before a point is left alone.
  const struct {
    const char* text;
    const char* substituted;
  } cases[] = {
      {"a*x^2", "2*x^2"},
      {"b*x", "(-0.5)*x"},
      {"-b^a", "-(-0.5)^2"},
      {"sin(a)+A", "sin(2)+2"},
      {"ab+a(x)+2a+a.5", "ab+a(x)+2a+a.5"},  // other names, and a name that is no call
      {"x + a ", "x +2"},
      {"a%b", "2%(-0.5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SubstituteParameters(c.text, a2), c.substituted);
  }
  EXPECT_EQ(SubstituteParameters("a*x", Parameters()), "a*x");
  // Every finite value reads back as itself, without the exponent notation the language
  // lacks.
  std::mt19937 random(25);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int k = 0; k < 2000; ++k) {
    double value = 0;
    const std::uint64_t pattern = bits(random);
    std::memcpy(&value, &pattern, sizeof value);
    // Patterns for infinity and NaN, about one in 2048, are skipped because Declare would refuse
    // them.
    if (!std::isfinite(value)) {
      continue;
    }
    // Without an exponent the digits are written out in full, so a value near 1e-300 takes some
    // 300 decimals.
    const std::string text = ParameterValueText(value);
    SCOPED_TRACE(text);
    EXPECT_EQ(text.find('e'), std::string::npos);
    double read = 0;
    Parameters one;
    ASSERT_EQ(one.Declare("a", value), 0);
    // No parameters are passed to EvaluateAt, so the value has to come from the substituted text
    // alone. The comparison that follows allows no rounding error.
    ASSERT_EQ(EvaluateAt(SubstituteParameters("a", one), read), 0);
    EXPECT_EQ(read, value);
  }
  Parameters read;
  // Text and parameters are inverses: what ParametersText writes, ReadParameters turns back into
  // an equal object.
  EXPECT_EQ(ReadParameters(ParametersText(a2), read), 0);
  EXPECT_EQ(read, a2);
  EXPECT_EQ(ParametersText(a2), "a=2;b=-0.5");
  // A missing equals sign, a missing number, a blank before the number, a name that is the
  // variable, a repeated name and a number too large for a double each give a negative code. A
  // fresh object per text keeps one case from causing a repeat in the next.
  for (const char* bad : {"a", "a=", "a= 2", "x=1", "a=1;a=2", "a=1e999"}) {
    Parameters none;
    EXPECT_LT(ReadParameters(bad, none), 0) << bad;
  }
}

// The derivative of a parameter is 0, so that each rule takes the form it takes for a
// constant operand; the texts keep the name.
TEST(Parameters, DifferentiateToZeroThroughEveryRule) {
  // The values 2 and 3 must not show in the derivatives: x^a gives a*x^(a-1)*1, not a power with
  // the number worked out.
  const Parameters parameters = Declared({{"a", 2}, {"b", 3}});
  // Products with a constant first factor keep only the other factor's derivative, so a*b gives
  // a*0. A constant inside a function or an exponent still passes through the chain rule, which
  // leaves a factor 0, as in 0*cos(a).
  const struct {
    const char* text;
    const char* derivative;
  } cases[] = {
      {"a", "0"},
      {"-a", "0"},
      {"a*b", "a*0"},
      {"a*x", "a*1"},
      {"x*a", "1*a"},
      {"a+x", "1"},
      {"x-a", "1"},
      {"a-x", "(-1)"},
      {"a/x", "(-a*1)/(x)^2"},
      {"x/a", "(1)/a"},
      {"x^a", "a*x^(a-1)*1"},
      {"a^x", "1*a^x*ln(a)"},
      {"a^b", "0*a^b*ln(a)"},
      {"(a*x)^2", "2*((a*x))^1*a*1"},
      {"sin(a*x)", "a*1*cos(a*x)"},
      {"sin(a)", "0*cos(a)"},
      {"(a)", "0"},
      {"x%a", "0"},
      {"e^(a*x)", "a*1*e^((a*x))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DerivativeWith(c.text, parameters), c.derivative);
  }
  // Without the declaration a name stays a symbol, as before.
  EXPECT_EQ(DerivativeWith("a*x", Parameters()), Differentiate("a*x", {.simplify = false}).text);
  // The term with da/dx marks a name treated as an unknown function of x; declaring a removes it.
  EXPECT_EQ(Differentiate("a*x", {.simplify = false}).text, "(a*1+da/dx*x)");
}

// Over generated expressions with parameters for some of their numbers, the derivative
// with the values written in has the values of the derivative of the expression with the
// numbers: the parameter is the constant it stands for.
TEST(Parameters, DerivativeEqualsTheDerivativeWithTheNumbersWrittenIn) {
  const Parameters parameters = Declared({{"a", 3}, {"b", 2}});
  std::mt19937 random(2025);
  int compared = 0;
  for (int k = 0; k < 400; ++k) {
    const std::string numbers = RandomExpression(random, 4);
    std::string named;
    for (const char c : numbers) {
      // Works character by character, so "3*x^2" becomes "a*x^b". This needs 2 and 3 to stand as
      // whole numbers: 13 would become "1a", which is no longer the same value.
      named += c == '3' ? std::string("a") : c == '2' ? std::string("b") : std::string(1, c);
    }
    SCOPED_TRACE(named);
    const std::string withNames = DerivativeWith(named, parameters);
    const std::string withNumbers = Differentiate(numbers, {.simplify = false}).text;
    // "/dx" would mean that some name was still differentiated as a symbol, as in da/dx.
    EXPECT_EQ(withNames.find("/dx"), std::string::npos);
    // No declaration, no change.
    EXPECT_EQ(DerivativeWith(numbers, Parameters()), withNumbers);
    // The two derivatives are compared by value at sample points, since one text holds names where
    // the other holds numbers.
    const PointEvaluator namedDerivative(withNames, 32, &parameters);
    const PointEvaluator numbered(withNumbers, 32);
    for (const double x : {-2.3, -0.7, 0.4, 1.3, 2.9}) {
      double left = 0;
      double right = 0;
      // A point counts only where both sides give a finite number; a logarithm of a negative x,
      // for example, drops it.
      if (namedDerivative.EvaluateAt(x, left) < 0 || numbered.EvaluateAt(x, right) < 0 ||
          !std::isfinite(left) || !std::isfinite(right)) {
        continue;
      }
      ++compared;
      // The tolerance is relative for large values and an absolute 1e-9 for values below 1.
      EXPECT_NEAR(left, right, 1e-9 * std::max({1.0, std::fabs(left), std::fabs(right)}))
          << "at x = " << x << ": " << withNames << " against " << withNumbers;
    }
  }
  // At most 400 * 5 = 2000 points can be compared. This floor of a quarter keeps the test from
  // passing because nearly all were skipped.
  EXPECT_GT(compared, 500);
}

TEST(Parameters, TheExplanationNamesTheParametersRule) {
  const Parameters parameters = Declared({{"a", 2}});
  // The parameters are needed twice: when the steps are recorded into the explanation, and again
  // when those steps are put into words.
  const auto explained = [&](std::string_view text, ExplanationLevel level) {
    ExplainedDerivation steps;
    const CalculatedDerivative formed =
        CalculateAndDifferentiate(text, {.explanation = &steps, .parameters = &parameters});
    return ExplanationText(steps, formed.derivative, level, &parameters);
  };
  EXPECT_EQ(explained("a", ExplanationLevel::kMain), "a is a parameter: d(a)/dx = 0\r\n");
  // At the full level the parameter has an indented line of its own; at the main level, checked
  // next, the same reason is folded into the product rule's line.
  EXPECT_NE(explained("a*x^2", ExplanationLevel::kAll).find("  a is a parameter: d(a)/dx = 0\r\n"),
            std::string::npos);
  EXPECT_EQ(explained("a*x^2", ExplanationLevel::kMain),
            "product rule, a is a parameter: d(a)/dx = 0, so only a*d(x^2) remains: d(a*x^2) = "
            "a*d(x^2)\r\n"
            "  power rule: d(x^2) = 2*x\r\n"
            "= a*2*x\r\n");
  EXPECT_EQ(explained("sin(a)", ExplanationLevel::kMain),
            "chain rule with u = a, u′ = 0 (a is a parameter): d(sin(u)) = cos(u)·u′\r\n"
            "= 0*cos(a)\r\n"
            "now simplify (0*x = 0): 0\r\n");
  ExplainedDerivation steps;
  CalculateAndDifferentiate("a", {.explanation = &steps, .parameters = &parameters});
  // Takes the derivative as plain text and no parameters, yet the reason still names a, so it
  // comes from the recorded steps.
  EXPECT_EQ(ExplanationLatex(steps, "0", ExplanationLevel::kMain),
            "\\begin{align*}\r\n"
            "&\\frac{d}{dx}\\left(a\\right) = 0 &&\\text{a is a parameter}\r\n"
            "\\end{align*}\r\n");
}

// Where a number is needed, the value is used: evaluation at a point and over a range, the
// tidy form's check, tangents and the analysis.
TEST(Parameters, TheirValuesStandInWhereverANumberIsNeeded) {
  const Parameters parameters = Declared({{"a", 2}});
  double value = 0;
  EXPECT_EQ(EvaluateAtX("a*x^2", 3, 32, value, &parameters), 0);
  EXPECT_EQ(value, 18);
  EXPECT_EQ(EvaluateAt("a^3", value, &parameters), 0);
  EXPECT_EQ(value, 8);
  EXPECT_EQ(EvaluateAt("a^3", value), kNotNumeric);
  // The length limit holds for the text as given: its values may make a longer one.
  std::string sum = "a";
  // Each round adds two characters, so the sum ends at or just below the limit. Written in, the
  // 18-character value would make the text many times longer than allowed.
  while (sum.size() + 2 <= kMaxExpressionLength) {
    sum += "+a";
  }
  Parameters long_value;
  ASSERT_EQ(long_value.Declare("a", 0.1234567890123456), 0);
  const PointEvaluator sumValue(sum, 32, &long_value);
  EXPECT_FALSE(sumValue.MayBeTooLong());
  EXPECT_EQ(sumValue.EvaluateAt(1, value), 0);
  // The sum has 50,000 terms and comes to about 6172.84; the tolerance leaves room for the
  // rounding of that many additions.
  EXPECT_NEAR(value, 0.1234567890123456 * 50000, 1e-6);

  // The tidy form is checked with numbers, so without a value for a the same text is reported as
  // not checkable. The result and its condition, x*a > 0, keep the name.
  const TidyForm tidy = TidyResult("a*2*x", &parameters);
  EXPECT_TRUE(tidy.Shown());
  EXPECT_EQ(tidy.text, "2*x*a");
  EXPECT_EQ(TidyResult("a*2*x").outcome, TidyOutcome::kNotCheckable);
  EXPECT_EQ(WithNotes(TidyResult("sqrt(a*x)/sqrt(a*x)", &parameters)), "1 (x*a > 0)");

  Tangent tangent;
  // With a = 2 the curve has value 2 and slope 4 at x = 1, which gives y = 4*x - 2.
  ASSERT_EQ(TangentAt("a*x^2", "a*2*x", 1, tangent, &parameters), 0);
  EXPECT_EQ(TangentEquation(tangent), "y = 4*x - 2");

  AnalysedTexts texts;
  ASSERT_EQ(FormAnalysedTexts("x^2-a", texts, &parameters), 0);
  EXPECT_EQ(texts.first, "2*x");
  const Analysis analysis = Analyse(texts, -3, 3, 600, &parameters);
  // The curve x^2 - 2 crosses zero at -√2 and √2 and has its minimum, -2, at x = 0. Points are
  // ordered by x, so the minimum is at index 1. The count is asserted first because the lines
  // below index into the list.
  ASSERT_EQ(analysis.points.size(), 3u);
  EXPECT_NEAR(analysis.points[0].x, -std::sqrt(2.0), 1e-15);
  EXPECT_EQ(analysis.points[1].kind, PointKind::kMinimum);
  EXPECT_EQ(analysis.points[1].value, -2);
}

}  // namespace
}  // namespace dervala
