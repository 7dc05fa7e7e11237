/*
 * Checks derivatives of higher order, which are formed by differentiating the previous order's
 * text again. The first tests repeat that chain by hand, with and without the calculation step,
 * and expect the same texts and listings as one call with the order given. The others check that
 * runaway growth ends in a failure code, and that second derivatives agree with numeric slopes.
 * Results beyond the returned struct come back through the explanation and earlier pointers in the
 * options.
 */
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
TEST(DerivativeOrder, IsTheCalculatedDerivativeOfThePreviousOrdersResult) {
  for (const char* input : {"x^4", "x*e^(-x)", "sin(x)*x", "x^sin(x)"}) {
    SCOPED_TRACE(input);
    std::string previous = input;
    CalculatedDerivative byHand;
    ExplainedDerivation byHandSteps;
    for (int order = 1; order <= 3; ++order) {
      byHand = CalculateAndDifferentiate(previous, {.listings = true, .explanation = &byHandSteps});
      ExplainedDerivation steps;
      std::vector<std::string> earlier;
      const CalculatedDerivative formed = CalculateAndDifferentiate(
          input, {.order = order, .listings = true, .explanation = &steps, .earlier = &earlier});
      EXPECT_EQ(formed.derivative, byHand.derivative);
      EXPECT_EQ(formed.calculation, byHand.calculation);
      EXPECT_EQ(formed.calculationListing, byHand.calculationListing);
      EXPECT_EQ(formed.derivativeListing, byHand.derivativeListing);
      EXPECT_EQ(steps.steps.size(), byHandSteps.steps.size());
      // Only the orders before the requested one are kept here: order 1 leaves the list empty, and
      // order 3 gives two texts.
      EXPECT_EQ(earlier.size(), static_cast<std::size_t>(order - 1));
      EXPECT_EQ(formed.failure, 0);
      previous = byHand.derivative;
    }
  }
  // Eight derivatives of x^8 leave the constant 8! = 40320. Listings were not asked for, so the
  // listing must stay empty.
  const CalculatedDerivative eighth = CalculateAndDifferentiate("x^8", {.order = 8});
  EXPECT_EQ(eighth.derivative, "40320");
  EXPECT_TRUE(eighth.derivativeListing.empty());
}

TEST(DerivativeOrder, WithoutTheCalculationDifferentiatesTheTextAsGivenEachTime) {
  std::vector<std::string> earlier;
  const FormedText second =
      Differentiate("x^3", {.order = 2, .simplify = false, .listings = true, .earlier = &earlier});
  // Both steps by hand must switch simplifying off as well, or the texts would differ from those
  // of the single call.
  const std::string first = Differentiate("x^3", {.simplify = false}).text;
  const FormedText byHand = Differentiate(first, {.simplify = false, .listings = true});
  EXPECT_EQ(second.text, byHand.text);
  EXPECT_EQ(second.listing, byHand.listing);
  EXPECT_EQ(second.failure, 0);
  EXPECT_EQ(earlier, std::vector<std::string>{first});
}

// Derivatives grow with each order; the length limit ends the growth in bounded time.
TEST(DerivativeOrder, EndsALongExpressionsEighthOrderWithTooLong) {
  std::string product = "sin(x)";
  // By the product rule, the derivative of 40 factors is a sum of 40 products, and each further
  // order multiplies the length again.
  for (int k = 2; k <= 40; ++k) {
    product += "*sin(" + std::to_string(k) + "*x)";
  }
  ExplainedDerivation steps;
  // A step is put in beforehand so that the check for emptiness below proves that a failed call
  // clears the caller's explanation. It is put in again before the second call for the same
  // reason.
  steps.steps.emplace_back();
  const CalculatedDerivative formed =
      CalculateAndDifferentiate(product, {.order = 8, .listings = true, .explanation = &steps});
  EXPECT_EQ(formed.failure, kTooLong);
  EXPECT_EQ(formed.derivative, "Expression too long");
  EXPECT_TRUE(steps.steps.empty());
  steps.steps.emplace_back();
  const FormedText uncalculated = Differentiate(product, {.order = 8, .explanation = &steps});
  EXPECT_EQ(uncalculated.text, "Expression too long");
  EXPECT_EQ(uncalculated.failure, kTooLong);
  EXPECT_TRUE(steps.steps.empty());
}

// The second derivative that --order 2 and the analysis use must be the slope of the first
// wherever both are defined and the first is smooth: compared with central differences
// of the first over generated expressions.
TEST(DerivativeOrder, SecondDerivativeMatchesCentralDifferenceOfTheFirst) {
  std::mt19937 random(53);
  const double points[] = {-2.3, -0.7, 0.35, 1.3, 2.6};
  const double h = 1e-5;
  int compared = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string expression = RandomExpression(random, 3);
    std::vector<std::string> earlier;
    const CalculatedDerivative second =
        CalculateAndDifferentiate(expression, {.order = 2, .earlier = &earlier});
    if (second.failure != 0) {
      continue;
    }
    // Order 2 leaves one earlier text, the first derivative. The slope is taken from that very
    // text, so this test judges only the step from the first derivative to the second.
    const std::string& first = earlier.at(0);
    for (const double x : points) {
      double slope = 0;
      double scale = 0;
      double exact = 0;
      // A point is skipped when the first derivative is not smooth around it or the second has no
      // value there.
      if (!SmoothSlope(first, x, h, slope, scale) || !ValueAt(second.derivative, x, exact)) {
        continue;
      }
      SCOPED_TRACE(expression + " -> " + first + " -> " + second.derivative + " at " +
                   std::to_string(x));
      ++compared;
      EXPECT_NEAR(exact, slope, 1e-4 * scale);
    }
  }
  // Guards against passing by skipping: of at most 400 * 5 = 2000 points, more than a fifth must
  // really be compared.
  EXPECT_GT(compared, 400);
}

}  // namespace
}  // namespace dervala
