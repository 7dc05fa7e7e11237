#include "interval_evaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "evaluate/evaluate.h"
#include "expression_generators.h"
#include "language/language.h"

namespace dervala {
namespace {

// The values the point evaluator gives over [from, to] at `count` points and both ends.
struct Sampled {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  int valid = 0;
  int failed = 0;
};

Sampled Sample(const PointEvaluator& evaluator, double from, double to, int count) {
  Sampled sampled;
  for (int k = 0; k <= count; ++k) {
    const double x = k == count ? to : from + (to - from) * k / count;
    double value = 0;
    if (evaluator.EvaluateAt(x, value) < 0 || std::isnan(value)) {
      ++sampled.failed;
      continue;
    }
    ++sampled.valid;
    sampled.low = std::min(sampled.low, value);
    sampled.high = std::max(sampled.high, value);
  }
  return sampled;
}

// Every value lies within the bounds; "none" has no value; a continuous enclosure has
// values everywhere, and its certain values lie within what the points reach (give or
// take what the samples miss of a turn).
void ExpectHolds(const std::string& expression, double from, double to) {
  const PointEvaluator evaluator(expression, 32);
  const Enclosure enclosure = IntervalEvaluator(evaluator).EvaluateOver(from, to);
  if (!enclosure.known) {
    return;
  }
  const Sampled sampled = Sample(evaluator, from, to, 2000);
  SCOPED_TRACE(expression + " over [" + std::to_string(from) + ", " + std::to_string(to) + "]");
  if (enclosure.none) {
    EXPECT_EQ(sampled.valid, 0);
    return;
  }
  if (sampled.valid > 0) {
    EXPECT_LE(enclosure.low, sampled.low);
    EXPECT_GE(enclosure.high, sampled.high);
  }
  if (enclosure.continuous) {
    EXPECT_EQ(sampled.failed, 0);
  }
  // Where the domain ends inside, the samples miss how steeply it ends (asin at 1).
  if (enclosure.HasInner() && enclosure.continuous && sampled.valid > 0) {
    const double slack = 1e-3 * (sampled.high - sampled.low) + 1e-12 * std::fabs(sampled.high);
    EXPECT_GE(enclosure.innerLow, sampled.low - slack);
    EXPECT_LE(enclosure.innerHigh, sampled.high + slack);
  }
}

TEST(IntervalEvaluator, BoundsHoldEveryValueOfGeneratedExpressions) {
  ExpressionGenerator generator(20270104);
  std::mt19937 random(3);
  std::uniform_real_distribution<double> start(-10, 10);
  for (int n = 0; n < 400; ++n) {
    const std::string expression = generator.Next();
    for (const double width : {1e-3, 0.5, 7.0}) {
      double from = start(random);
      double to = from + width;
      if (from < 0 && to > 0) {
        to = -0.0;  // one sign a program
      }
      ExpectHolds(expression, from, to);
    }
  }
}

// Each function's rule over intervals is read from its entry's shape: on either side of 0,
// narrow and wide, inside its domain and across its ends, it holds every value.
TEST(IntervalEvaluator, EachFunctionsShapeHoldsItsValues) {
  constexpr double kIntervals[][2] = {{1e-9, 1e-3}, {0, 0.4}, {0.3, 0.99}, {0.9, 1.1},
                                      {1, 1.6},     {1.5, 4}, {2, 40},     {3, 1000}};
  for (int index = 1; index < kFunctionCount; ++index) {
    const std::string expression = FunctionOfX(index);
    for (const auto& interval : kIntervals) {
      ExpectHolds(expression, interval[0], interval[1]);
      ExpectHolds(expression, -interval[1], -interval[0]);
      ExpectHolds("3*" + expression + "-1", interval[0], interval[1]);
    }
  }
}

// Single-use expressions are bounded tightly: what they certainly take is what they reach.
TEST(IntervalEvaluator, TellsTheRangeOfEachFunctionAndWhereItBreaks) {
  struct Case {
    const char* expression;
    double from;
    double to;
    bool continuous;
    bool none;
    double innerLow;  // the certain values expected, to 1e-9 (NaN: not checked)
    double innerHigh;
  };
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"sin(x)", 4.6e8, 4.6e8 + 4.8e5, true, false, -1, 1},
      {"sin(x)", 1, 2, true, false, std::sin(1.0), 1},
      {"cos(x)", 3, 3.5, true, false, -1, std::cos(3.5)},
      {"sin(1/x)", 0.001, 0.00101, true, false, -1, 1},
      {"tan(x)", 1, 2, false, false, kNaN, kNaN},
      {"tan(x)", 0.1, 1.5, true, false, std::tan(0.1), std::tan(1.5)},
      {"1/x", 0.5, 2, true, false, 0.5, 2},
      {"1/x", 0, 2, false, false, kNaN, kNaN},
      {"e^(1/x)", 0.5, 1, true, false, std::exp(1.0), std::exp(2.0)},
      {"sqrt(x)", -2, -1, false, true, kNaN, kNaN},
      {"sqrt(x)", -1, -0.0, false, false, kNaN, kNaN},
      {"log(x-3)", 1, 2, false, true, kNaN, kNaN},
      {"sign(x-1)", 0.5, 1.5, false, false, kNaN, kNaN},
      {"sign(x-1)", 1.5, 2.5, true, false, 1, 1},
      {"x^2", 1, 3, true, false, 1, 9},
      {"(x-2)^2", 1, 3, true, false, 0, 1},
      {"sin(x^2)", 0, 100, true, false, -1, 1},
      {"x^sin(x)", 1, 2, true, false, kNaN, kNaN},
      {"x^0.5", -1, -0.5, false, true, kNaN, kNaN},
      {"x%3", 1.2, 1.7, true, false, 1, 1},
      {"asin(x)", 0.5, 2, false, false, kNaN, kNaN},
      {"acosh(x)+atanh(x/30)", 2, 3, true, false, kNaN, kNaN},
      {"2/(x-x)", 1, 2, false, false, kNaN, kNaN},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.expression + (" from " + std::to_string(test.from)));
    const PointEvaluator evaluator(test.expression, 32);
    const Enclosure enclosure = IntervalEvaluator(evaluator).EvaluateOver(test.from, test.to);
    ASSERT_TRUE(enclosure.known);
    EXPECT_EQ(enclosure.continuous, test.continuous);
    EXPECT_EQ(enclosure.none, test.none);
    if (!std::isnan(test.innerLow)) {
      ASSERT_TRUE(enclosure.HasInner());
      EXPECT_NEAR(enclosure.innerLow, test.innerLow, 1e-9);
      EXPECT_NEAR(enclosure.innerHigh, test.innerHigh, 1e-9);
      EXPECT_NEAR(enclosure.low, test.innerLow, 1e-9);
      EXPECT_NEAR(enclosure.high, test.innerHigh, 1e-9);
    }
    ExpectHolds(test.expression, test.from, test.to);
  }
}

// Near zero the quotients of sin(u) by u, of the derivative's numerator by u^2, and of the
// second derivative's by u^4 are bounded by their series: every value within the bounds,
// and the bounds within a hair of the values at the ends, where the quotients' own bounds
// lose every digit. Parts that only look alike (2*x worked out twice, a numerator of
// another value) keep their own.
TEST(IntervalEvaluator, BoundsTheQuotientsOfTheSineNearZeroByTheirSeries) {
  struct Case {
    const char* expression;
    double tightUpTo;  // |x| up to which the bounds are the ends' values; 0: their own
  };
  const Case cases[] = {
      {"sin(x)/x", 2},
      {"(cos(x)*x-sin(x)*1)/x^2", 2},
      {"(cos(x)*x-sin(x))/x^2", 2},
      {"sin(sin(x))/sin(x)", 1.5},  // u = sin(x) turns at pi/2
      {"sin(2*x)/(2*x)", 0},
      {"sin(x)/abs(x)", 0},
      {"(cos(x)*x-sin(x)*2)/x^2", 0},
      // The derivative of the second, as the rules form it, and one that only looks alike.
      {"(((cos(x)-sin(x)*x)-cos(x)*1)*(x^2)-((cos(x)*x)-(sin(x)*1))*2*x*1)/(x^2)^2", 1.75},
      {"(((cos(x)-sin(x)*x)-cos(x)*1)*(x^2)-((cos(x)*x)-(sin(x)*1))*3*x*1)/(x^2)^2", 0},
  };
  const double starts[] = {1e-9, 1e-4, 0.013, 0.3, 0.97, 1.45, 1.98, 2.1};
  const double widths[] = {1e-12, 1e-6, 0.0208, 0.5};
  for (const Case& test : cases) {
    const PointEvaluator evaluator(test.expression, 32);
    for (const double start : starts) {
      for (const double width : widths) {
        for (const double sign : {1.0, -1.0}) {
          const double from = sign > 0 ? start : -(start + width);
          const double to = sign > 0 ? start + width : -start;
          ExpectHolds(test.expression, from, to);
          const Enclosure enclosure = IntervalEvaluator(evaluator).EvaluateOver(from, to);
          SCOPED_TRACE(test.expression + (" from " + std::to_string(from)));
          double a = 0;
          double b = 0;
          ASSERT_EQ(evaluator.EvaluateAt(from, a), 0);
          ASSERT_EQ(evaluator.EvaluateAt(to, b), 0);
          const double reached = std::fabs(a - b);
          if (start >= 1e-4 && start + width <= test.tightUpTo) {
            EXPECT_LE(enclosure.high - enclosure.low, reached + 1e-5);
          } else if (test.tightUpTo == 0 && start <= 0.3 && width >= 0.02) {
            EXPECT_GT(enclosure.high - enclosure.low, reached + 0.01);
          }
        }
      }
    }
  }
}

TEST(IntervalEvaluator, KnowsNothingAcrossTheSignsOrThroughTheText) {
  const PointEvaluator sine("sin(x)", 32);
  EXPECT_FALSE(IntervalEvaluator(sine).EvaluateOver(-1, 1).known);
  EXPECT_TRUE(IntervalEvaluator(sine).EvaluateOver(-1, -0.0).known);
  const PointEvaluator written("2x", 32);  // every point through the text
  EXPECT_FALSE(IntervalEvaluator(written).EvaluateOver(1, 2).known);
  const PointEvaluator rounded("sin(x)", 6);
  EXPECT_FALSE(IntervalEvaluator(rounded).EvaluateOver(1, 2).known);
}

}  // namespace
}  // namespace dervala
