#include "differentiate/differentiate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "central_difference.h"
#include "expression_generators.h"

namespace dervala {
namespace {

// Each order is the Differentiate button pressed on the previous order's result, typed
// back in: the same result, and the last order's calculation, listings and explanation.
TEST(CalculateAndDifferentiateTimes, DifferentiatesThePreviousOrdersResult) {
  for (const char* input : {"x^4", "x*e^(-x)", "sin(x)*x", "x^sin(x)"}) {
    SCOPED_TRACE(input);
    std::string previous = input;
    CalculatedDerivative byHand;
    ExplainedDerivation byHandSteps;
    for (int order = 1; order <= 3; ++order) {
      byHand = CalculateAndDifferentiate(previous, true, true, &byHandSteps);
      ExplainedDerivation steps;
      std::vector<std::string> earlier;
      const CalculatedDerivative formed =
          CalculateAndDifferentiateTimes(input, order, true, true, &steps, &earlier);
      EXPECT_EQ(formed.derivative, byHand.derivative);
      EXPECT_EQ(formed.calculation, byHand.calculation);
      EXPECT_EQ(formed.calculationListing, byHand.calculationListing);
      EXPECT_EQ(formed.derivativeListing, byHand.derivativeListing);
      EXPECT_EQ(steps.steps.size(), byHandSteps.steps.size());
      EXPECT_EQ(earlier.size(), static_cast<std::size_t>(order - 1));
      EXPECT_EQ(formed.failure, 0);
      previous = byHand.derivative;
    }
  }
  const CalculatedDerivative eighth = CalculateAndDifferentiateTimes("x^8", 8, true, false);
  EXPECT_EQ(eighth.derivative, "40320");
  EXPECT_TRUE(eighth.derivativeListing.empty());
}

TEST(DifferentiateTimes, DifferentiatesTheTextAsGivenEachTime) {
  std::string listing;
  int failure = 1;
  const std::string second = DifferentiateTimes("x^3", 2, &listing, false, &failure);
  std::string first;
  std::string lastListing;
  EXPECT_EQ(second, Differentiate(Differentiate("x^3", nullptr, false), &lastListing, false));
  EXPECT_EQ(listing, lastListing);
  EXPECT_EQ(failure, 0);
}

// Derivatives grow with each order; the length limit ends the growth in bounded time.
TEST(CalculateAndDifferentiateTimes, EndsALongExpressionsEighthOrderWithTooLong) {
  std::string product = "sin(x)";
  for (int k = 2; k <= 40; ++k) {
    product += "*sin(" + std::to_string(k) + "*x)";
  }
  ExplainedDerivation steps;
  steps.steps.emplace_back();
  const CalculatedDerivative formed =
      CalculateAndDifferentiateTimes(product, 8, true, true, &steps);
  EXPECT_EQ(formed.failure, kTooLong);
  EXPECT_EQ(formed.derivative, "Expression too long");
  EXPECT_TRUE(steps.steps.empty());
  int failure = 0;
  EXPECT_EQ(DifferentiateTimes(product, 8, nullptr, true, &failure), "Expression too long");
  EXPECT_EQ(failure, kTooLong);
}

// The second derivative that --order 2 and the analysis use must be the slope of the first
// wherever both are defined and the first is smooth: compared with central differences
// of the first over generated expressions.
TEST(CalculateAndDifferentiateTimes, SecondDerivativeMatchesCentralDifferenceOfTheFirst) {
  std::mt19937 random(53);
  const double points[] = {-2.3, -0.7, 0.35, 1.3, 2.6};
  const double h = 1e-5;
  int compared = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string expression = RandomExpression(random, 3);
    std::vector<std::string> earlier;
    const CalculatedDerivative second =
        CalculateAndDifferentiateTimes(expression, 2, true, false, nullptr, &earlier);
    if (second.failure != 0) {
      continue;
    }
    const std::string& first = earlier.at(0);
    for (const double x : points) {
      double slope = 0;
      double scale = 0;
      double exact = 0;
      if (!SmoothSlope(first, x, h, slope, scale) || !ValueAt(second.derivative, x, exact)) {
        continue;
      }
      SCOPED_TRACE(expression + " -> " + first + " -> " + second.derivative + " at " +
                   std::to_string(x));
      ++compared;
      EXPECT_NEAR(exact, slope, 1e-4 * scale);
    }
  }
  EXPECT_GT(compared, 400);
}

}  // namespace
}  // namespace dervala
