#include "evaluate/evaluate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "differentiate/differentiate.h"
#include "expression_generators.h"
#include "language/language.h"

namespace dervala {
namespace {

// Both zeros, values that round to zero at six decimals (1e-7) or even at 32 (1e-40), the ends of
// the double range, the infinities and NaN, followed by 24 ordinary points.
std::vector<double> SampleX() {
  std::vector<double> xs = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            0.5,
                            -0.5,
                            3.0,
                            -3.0,
                            2.0,
                            -2.0,
                            1e-7,
                            -1e-7,
                            1e-40,
                            -1e-40,
                            123456.789,
                            -98765.4321,
                            1e20,
                            -1e20,
                            1e300,
                            -1e300,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  // The two series run through both signs. At j = 6 the first gives exactly 0 and the second 1e-9,
  // which is zero at six decimals but not at 32.
  for (int j = 0; j < 12; ++j) {
    xs.push_back(-20.0 + 40.0 * j / 12);
    xs.push_back(-3.0 + 6.0 * j / 12 + 1e-9);
  }
  return xs;
}

// Declared ahead because ExpectSameAsText ends by calling it.
void ExpectSweepAgrees(const PointEvaluator& evaluator, const std::vector<double>& xs,
                       const std::string& expression);

void ExpectSameAsText(const std::string& expression, const std::vector<double>& xs, int decimals) {
  const PointEvaluator evaluator(expression, decimals);
  for (const double x : xs) {
    constexpr double kUntouched = 1234.5;
    double expected = kUntouched;
    double actual = kUntouched;
    // A prepared program gives the substituted text's value at any length.
    const std::string substituted = SubstituteX(expression, x, decimals);
    const int expectedCode = evaluator.Prepared() && std::isfinite(x)
                                 ? EvaluateAtX(expression, x, decimals, expected)
                                 : EvaluateAt(substituted, expected);
    const int actualCode = evaluator.EvaluateAt(x, actual);
    if (expectedCode != actualCode ||
        std::bit_cast<std::uint64_t>(expected) != std::bit_cast<std::uint64_t>(actual)) {
      ADD_FAILURE() << "expression «" << expression << "» at x = " << std::hexfloat << x
                    << std::defaultfloat << " with " << decimals << " decimals: text gives "
                    << expectedCode << ", " << expected << "; prepared gives " << actualCode << ", "
                    << actual << (evaluator.Prepared() ? " (prepared)" : " (text path)");
      return;
    }
  }
  ExpectSweepAgrees(evaluator, xs, expression);
}

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The sweep gives each point's answer, failures as NaN.
void ExpectSweepAgrees(const PointEvaluator& evaluator, const std::vector<double>& xs,
                       const std::string& expression) {
  // The sweep writes into these by index, so each has one slot for every x.
  std::vector<double> values(xs.size());
  std::vector<int> codes(xs.size());
  evaluator.EvaluateSweep(xs, values, codes);
  for (std::size_t k = 0; k < xs.size(); ++k) {
    double expected = std::numeric_limits<double>::quiet_NaN();
    const int expectedCode = evaluator.EvaluateAt(xs[k], expected);
    // A negative code means failure. The sweep must then hold some NaN, whatever its bits;
    // otherwise the bits must match the single point's value.
    const bool same = expectedCode == codes[k] &&
                      (expectedCode < 0 ? std::isnan(values[k]) : SameBits(expected, values[k]));
    if (!same) {
      ADD_FAILURE() << "expression «" << expression << "» swept at x = " << xs[k]
                    << ": point gives " << expectedCode << ", " << expected << "; sweep gives "
                    << codes[k] << ", " << values[k];
      return;
    }
  }
}

TEST(PointEvaluator, GivesTheValueAndCodeOfTheSubstitutedTextForGeneratedExpressions) {
  const std::vector<double> xs = SampleX();
  ExpressionGenerator generator(20261222);
  int prepared = 0;
  constexpr int kExpressions = 2000;
  for (int n = 0; n < kExpressions; ++n) {
    const std::string expression = generator.Next();
    prepared += PointEvaluator(expression, 32).Prepared() ? 1 : 0;
    // Even rounds write x with 6 decimals and odd rounds with 32, while the count above asks about
    // 32 only.
    ExpectSameAsText(expression, xs, n % 2 == 0 ? 6 : 32);
  }
  // The comparison is only worth something if most expressions take the prepared path.
  EXPECT_GT(prepared, kExpressions / 2);
}

TEST(PointEvaluator, GivesTheValueAndCodeOfTheSubstitutedTextForPlottedExpressions) {
  const std::vector<double> xs = SampleX();
  const std::vector<std::string> inputs = {"sin(10*x)",
                                           "sign(cos(x))",
                                           "log(x)",
                                           "x^sin(x)",
                                           "sin(x)/x",
                                           "1+x^2",
                                           "-x^2",
                                           "x%3",
                                           "(-x)^0.5",
                                           "sqrt(x)",
                                           "asin(x/20)",
                                           "1/(x-1)",
                                           "x^x",
                                           "2^-x",
                                           "e^x*pi",
                                           "log10(abs(x))+ln(x^2)",
                                           "tan(x)*cot(x)",
                                           "acosh(x)-atanh(x/30)",
                                           "x*-x",
                                           "--x",
                                           "sec(x)+cosec(x)+coth(x)",
                                           "(x)",
                                           "((x+1)*(x-1))",
                                           ""};
  for (const std::string& input : inputs) {
    const std::string calculated = Calculate(input).text;
    const std::string derivative = Differentiate(calculated).text;
    for (const std::string& expression : {input, calculated, derivative}) {
      SCOPED_TRACE(expression);
      EXPECT_TRUE(PointEvaluator(expression, 32).Prepared());
      ExpectSameAsText(expression, xs, 6);
      ExpectSameAsText(expression, xs, 32);
    }
  }
}

// Ten thousand x, or x nested as deep as the limit allows: substituted with six
// decimals, the text at -1 or at large x is longer than the limit, but the expression is
// not, and the program has the value the text would have. Only what goes through the text
// (a juxtaposition) and an expression longer than the limit fail for their length.
TEST(PointEvaluator, GivesValuesWhereTheSubstitutedTextWouldBeTooLong) {
  std::string sum = "x";
  for (int k = 1; k < 10000; ++k) {
    sum += "+x";
  }
  double value = 0;
  ASSERT_EQ(PointEvaluator(sum, 6).EvaluateAt(-1.0, value), 0);
  EXPECT_EQ(value, -10000.0);
  EXPECT_FALSE(PointEvaluator(sum, 6).MayBeTooLong());
  std::string deep;
  for (int k = 0; k < kMaxNestingDepth; ++k) {
    deep += "(";
  }
  deep += "x";
  for (int k = 0; k < kMaxNestingDepth; ++k) {
    deep += ")";
  }
  const std::vector<double> xs = {1.0, -1.0, 123456789.0, -0.0, 1e300};
  for (const std::string& expression : {sum, deep}) {
    ExpectSameAsText(expression, xs, 6);
    ExpectSameAsText(expression, xs, 32);
  }

  std::string juxtaposed = "2x";
  while (juxtaposed.size() < 30000) {
    juxtaposed += "+2x";
  }
  const PointEvaluator text(juxtaposed, 32);
  EXPECT_FALSE(text.Prepared());
  EXPECT_TRUE(text.MayBeTooLong());
  EXPECT_EQ(text.EvaluateAt(1.0, value), kTooLong);
  ExpectSameAsText(juxtaposed, xs, 32);

  const std::string tooLong = sum + std::string(kMaxExpressionLength, '+') + "x";
  const PointEvaluator refused(tooLong, 32);
  EXPECT_TRUE(refused.MayBeTooLong());
  EXPECT_EQ(refused.EvaluateAt(1.0, value), kTooLong);
  ExpectSameAsText(tooLong, xs, 32);
}

// A plot's sweep: columns in order across both signs and zero, more than one block of
// them, then the same points shuffled with the awkward ones among them, so that runs of
// one sign are short and the text path and the length limit come between them.
TEST(PointEvaluator, SweepsGiveEachPointsAnswerInAnyOrder) {
  std::vector<double> columns;
  // The step is 1/48, from -20 to 20 inclusive, and column 960 is exactly 0.
  for (int column = 0; column < 1921; ++column) {
    columns.push_back(-20 + 40.0 * column / 1920);
  }
  std::vector<double> mixed = columns;
  const std::vector<double> awkward = SampleX();
  mixed.insert(mixed.end(), awkward.begin(), awkward.end());
  std::shuffle(mixed.begin(), mixed.end(), std::mt19937(5));
  std::string longSum = "x";
  // Ends at 60001 characters with 30001 x, three times the sum that is already too long for -1 at
  // six decimals.
  while (longSum.size() < 60000) {
    longSum += "+x";
  }
  std::string nested = "x";
  // The first rounds give "x-(x)" and then "2^(x-(x))/x"; x stands outside the brackets at every
  // level, so each level has work left after its inside is done.
  for (int k = 0; k < 300; ++k) {
    nested = k % 2 == 0 ? "x-(" + nested + ")" : "2^(" + nested + ")/x";
  }
  // Some of these fail at every x, such as "2/(x-x)" and the name "2x", so the codes are compared
  // as much as the values.
  const std::vector<std::string> expressions = {
      "sin(10*x)",  "x^2-3*x+1", "1/x",  "x%0.5", "sqrt(x)", "2/(x-x)",  "(-x)^0.5",
      "log(x)+1/0", longSum,     nested, "2x",    "X+1",     "sin(2)*x", ""};
  for (const std::string& expression : expressions) {
    SCOPED_TRACE(expression.substr(0, 40));
    for (const int decimals : {6, 32}) {
      const PointEvaluator evaluator(expression, decimals);
      ExpectSweepAgrees(evaluator, columns, expression);
      ExpectSweepAgrees(evaluator, mixed, expression);
    }
  }
}

// Squares and cubes are products only where the product is provably what pow returns:
// the x whose products round nearly halfway between two doubles, whose squares and cubes
// lie next to a power of two, or are too small or too large for an exact rounding error,
// all give the bits of the text's pow, one point at a time and in a sweep.
TEST(PointEvaluator, SquaresAndCubesGivePowsBitsAtAwkwardX) {
  std::vector<double> xs = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            2.0,
                            0x1.6a09e667f3bcdp0,
                            0x1.6a09e667f3bccp0,
                            0x1.428a2f98d728bp0,
                            1e-160,
                            -1e-160,
                            1e-300,
                            0x1p-460,
                            0x1p500,
                            0x1p511,
                            -0x1p512,
                            1e154,
                            1e103,
                            1e200,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  // Those whose square or cube rounds with an error near half a unit in the last place,
  // where the shortcut gives way to pow, and those just inside its margin.
  std::mt19937_64 random(23);
  int nearHalf = 0;
  while (nearHalf < 400) {
    const double x = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52,
                                static_cast<int>(random() % 120) - 60) *
                     (random() % 2 == 0 ? 1 : -1);
    const double square = x * x;
    const double error =
        std::fma(x, x, -square) / (std::nextafter(std::fabs(square), 1e308) - std::fabs(square));
    const double cube = square * x;
    const double cubeError = (std::fma(square, x, -cube) + std::fma(x, x, -square) * x) /
                             (std::nextafter(std::fabs(cube), 1e308) - std::fabs(cube));
    if (std::fabs(std::fabs(error) - 0.47) < 0.03 || std::fabs(std::fabs(cubeError) - 0.5) < 0.05) {
      xs.push_back(x);
      ++nearHalf;
    }
  }
  for (int column = 0; column <= 1920; ++column) {
    xs.push_back(-20 + 40.0 * column / 1920);
  }
  for (const std::string expression :
       {"x^2", "x^3", "-x^2", "sqrt(1+x^2)", "(x^3-2*x)/(x^2+1)", "sin(x)^2+cos(x)^3", "(x+1)^3",
        "1/x^2", "x^2^2", "-sqrt(x^2+1)"}) {
    SCOPED_TRACE(expression);
    ExpectSameAsText(expression, xs, 32);
    ExpectSameAsText(expression, xs, 6);
  }
}

// A part that comes again is worked out once and reused: the values, and the failures of
// the first (log of a negative x, a square root below zero, a pole), stay the text's, as do
// parts that only look alike (ln and log are one function, -sin(x) and sin(x) are not,
// 1/0 fails wherever it stands).
TEST(PointEvaluator, PartsThatComeAgainGiveTheTextsValuesAndFailures) {
  std::vector<double> xs = SampleX();
  for (int column = 0; column <= 400; ++column) {
    xs.push_back(-20 + 40.0 * column / 400);
  }
  for (const std::string expression :
       {"sqrt(x-1)*log(x)+log(x)^sqrt(x-1)", "x^sin(x)*ln(x)+sin(x)*log(x)/x^sin(x)",
        "-sin(x)+sin(x)*-sin(x)+sin(x)", "1/tan(x)-tan(x)/(1/tan(x))", "sin(1/0)+sin(x)",
        "(x^2+1)^sin(x^2+1)+sin(x^2+1)", "x%sin(x)+x%sin(x)*2"}) {
    SCOPED_TRACE(expression);
    ExpectSameAsText(expression, xs, 32);
    ExpectSameAsText(expression, xs, 6);
  }
}

// Without writing the number, the prepared evaluator reads x as the text would: rounded
// to the decimals half to even (1/128 is 0.0078125, a tie at six decimals), beyond 2^53
// millionths through the text, and every sign of zero.
TEST(PointEvaluator, ReadsXAsItsTextWithAnyDecimals) {
  // 0.5, 2.5 and -3.5 are ties at zero decimals, giving 0, 2 and -4. At six decimals 3/128 =
  // 0.0234375 goes up to 0.023438 and -5/128 = -0.0390625 goes to -0.039062. 9.1e9 is 9.1e15
  // millionths, just past 2^53, and 4503599627370495.5 is 2^52 - 0.5, the largest double with a
  // fraction.
  std::vector<double> xs = {1.0 / 128,
                            3.0 / 128,
                            -5.0 / 128,
                            0.5,
                            2.5,
                            -3.5,
                            1e-7,
                            5e-7,
                            -5e-7,
                            0.0,
                            -0.0,
                            9.1e9,
                            -9.1e9,
                            4503599627370495.5,
                            std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::min()};
  std::mt19937_64 random(11);
  for (int k = 0; k < 3000; ++k) {
    // Exponents run from -50 to 29 and the 53-bit fraction is below 1, so magnitudes stay under
    // 2^29, about 5.4e8. That is within 2^53 millionths, though not within 2^53 units at 15
    // decimals.
    const int exponent = static_cast<int>(random() % 80) - 50;
    const double scale = std::ldexp(1.0, exponent);
    xs.push_back(std::ldexp(static_cast<double>(random() >> 11), -53) * scale *
                 (k % 2 == 0 ? 1 : -1));
  }
  // 10^22 is the largest power of ten that a double holds exactly, so 22 and 23 lie on either side
  // of it.
  for (const int decimals : {0, 1, 6, 15, 22, 23, 32}) {
    ExpectSameAsText("x", xs, decimals);
    // The factor turns one unit of the sixth decimal into 1, which makes a wrong rounding plain.
    ExpectSameAsText("-x*1000000", xs, decimals);
  }
}

}  // namespace
}  // namespace dervala
