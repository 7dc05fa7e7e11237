#include "analysis/analysis.h"

#include <gtest/gtest.h>

#include <string>

#include "differentiate/differentiate.h"

namespace dervala {
namespace {

std::string DerivativeOf(const std::string& function) {
  return CalculateAndDifferentiate(function, true, false).derivative;
}

TEST(TangentAt, TakesTheSlopeFromTheExactDerivative) {
  const struct {
    const char* function;
    double at;
    const char* equation;
  } cases[] = {
      {"sin(x)", 0, "y = x"},  {"x^2", 1, "y = 2*x - 1"}, {"x^2", -1, "y = -2*x - 1"},
      {"x^2", 0, "y = 0"},     {"3-x", 5, "y = -x + 3"},  {"x^3", 0.5, "y = 0.75*x - 0.25"},
      {"e^x", 0, "y = x + 1"}, {"cos(x)", 0, "y = 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    Tangent tangent;
    ASSERT_EQ(TangentAt(c.function, DerivativeOf(c.function), c.at, tangent), 0);
    EXPECT_EQ(tangent.point, c.at);
    EXPECT_EQ(TangentEquation(tangent), c.equation);
    EXPECT_EQ(tangent.intercept, tangent.value - tangent.slope * c.at);
  }
}

TEST(TangentAt, IsRefusedWhereFOrItsDerivativeHasNoValue) {
  const struct {
    const char* function;
    double at;
    const char* message;
  } cases[] = {
      {"sqrt(x)", 0, "Divide by zero"},    // f(0) = 0, f′(0) = 1/(2*sqrt(0))
      {"log(x)", -1, "Invalid argument"},  // f itself
      {"1/x", 0, "Divide by zero"},
      {"e^(1000*x)", 1, "No finite value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    Tangent tangent;
    tangent.slope = 7;
    const int code = TangentAt(c.function, DerivativeOf(c.function), c.at, tangent);
    ASSERT_LT(code, 0);
    EXPECT_EQ(TangentErrorText(code), c.message);
    EXPECT_EQ(tangent.slope, 7);
  }
}

TEST(ExplainTangent, ShowsTheDerivativeTheValuesAndTheEquationFilledIn) {
  EXPECT_EQ(ExplainTangent("x^2", "2*x", 1),
            "f(x) = x^2, its derivative f′(x) = 2*x\r\n"
            "f(1) = 1\r\n"
            "f′(1) = 2\r\n"
            "y = f(1) + f′(1)*(x - 1) = 1 + 2*(x - 1)\r\n"
            "  = 2*x - 1\r\n");
  EXPECT_EQ(ExplainTangent("sqrt(x)", "1/(2*sqrt(x))", 0),
            "f(x) = sqrt(x), its derivative f′(x) = 1/(2*sqrt(x))\r\n"
            "f(0) = 0\r\n"
            "f′(0): Divide by zero\r\n");
}

}  // namespace
}  // namespace dervala
