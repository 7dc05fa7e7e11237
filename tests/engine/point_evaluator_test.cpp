#include "point_evaluator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calculate.h"
#include "differentiate.h"
#include "expression_generators.h"
#include "expression_stack.h"
#include "expression_text.h"

namespace dervala {
namespace {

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
  for (int j = 0; j < 12; ++j) {
    xs.push_back(-20.0 + 40.0 * j / 12);
    xs.push_back(-3.0 + 6.0 * j / 12 + 1e-9);
  }
  return xs;
}

void ExpectSameAsText(const std::string& expression, const std::vector<double>& xs, int decimals) {
  const PointEvaluator evaluator(expression, decimals);
  for (const double x : xs) {
    constexpr double kUntouched = 1234.5;
    double expected = kUntouched;
    double actual = kUntouched;
    const int expectedCode = EvaluateAt(SubstituteX(expression, x, decimals), expected);
    const int actualCode = evaluator.EvaluateAt(x, actual);
    if (expectedCode != actualCode ||
        std::bit_cast<std::uint64_t>(expected) != std::bit_cast<std::uint64_t>(actual)) {
      ADD_FAILURE() << "expression «" << expression << "» at x = " << x << " with " << decimals
                    << " decimals: text gives " << expectedCode << ", " << expected
                    << "; prepared gives " << actualCode << ", " << actual
                    << (evaluator.Prepared() ? " (prepared)" : " (text path)");
      return;
    }
  }
  // The sweep over all of them gives each point's answer, failures as NaN.
  std::vector<double> values(xs.size());
  std::vector<int> codes(xs.size());
  evaluator.EvaluateSweep(xs, values, codes);
  for (std::size_t k = 0; k < xs.size(); ++k) {
    double expected = std::numeric_limits<double>::quiet_NaN();
    const int expectedCode = evaluator.EvaluateAt(xs[k], expected);
    const bool same = expectedCode == codes[k] &&
                      (expectedCode < 0 ? std::isnan(values[k])
                                        : std::bit_cast<std::uint64_t>(expected) ==
                                              std::bit_cast<std::uint64_t>(values[k]));
    if (!same) {
      ADD_FAILURE() << "expression «" << expression << "» swept at x = " << xs[k] << " with "
                    << decimals << " decimals: point gives " << expectedCode << ", " << expected
                    << "; sweep gives " << codes[k] << ", " << values[k];
      return;
    }
  }
}

// EvaluateAtX prepares an expression it is asked for again: the first and every later
// answer are the substituted text's.
TEST(EvaluateAtX, GivesTheSubstitutedTextsAnswersWhenAskedAgain) {
  const std::vector<double> xs = SampleX();
  ExpressionGenerator generator(7);
  for (int n = 0; n < 300; ++n) {
    const std::string expression = generator.Next();
    for (const double x : xs) {
      double expected = 1234.5;
      double actual = 1234.5;
      const int expectedCode = EvaluateAt(SubstituteX(expression, x, 32), expected);
      ASSERT_EQ(EvaluateAtX(expression, x, 32, actual), expectedCode) << expression << " at " << x;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(expected), std::bit_cast<std::uint64_t>(actual))
          << expression << " at " << x;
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
    std::string listing;
    const std::string calculated = Calculate(input, listing, true);
    std::string listing2;
    const std::string derivative = Differentiate(calculated, listing2, true);
    for (const std::string& expression : {input, calculated, derivative}) {
      SCOPED_TRACE(expression);
      EXPECT_TRUE(PointEvaluator(expression, 32).Prepared());
      ExpectSameAsText(expression, xs, 6);
      ExpectSameAsText(expression, xs, 32);
    }
  }
}

TEST(PointEvaluator, KeepsTheLimitsOfTheSubstitutedText) {
  // Ten thousand x: written with six decimals, 1 fits the length limit, -1 does not.
  std::string sum = "x";
  for (int k = 1; k < 10000; ++k) {
    sum += "+x";
  }
  double value = 0;
  ASSERT_EQ(PointEvaluator(sum, 6).EvaluateAt(1.0, value), 0);
  ASSERT_EQ(PointEvaluator(sum, 6).EvaluateAt(-1.0, value), kTooLong);
  std::string deep;
  for (int k = 0; k < kMaxNestingDepth; ++k) {
    deep += "(";
  }
  deep += "x";
  for (int k = 0; k < kMaxNestingDepth; ++k) {
    deep += ")";
  }
  const std::vector<double> xs = {1.0, -1.0, 123456789.0, -0.0};
  for (const std::string& expression : {sum, deep}) {
    ExpectSameAsText(expression, xs, 6);
    ExpectSameAsText(expression, xs, 32);
  }
}

}  // namespace
}  // namespace dervala
