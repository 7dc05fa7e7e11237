/*
 * Pairs a function's text with the text of its derivative and a point, and holds the tangent line
 * there to exact results. DerivativeOf supplies the derivative for the tabled rows, TangentAt
 * fills a Tangent or returns a negative code, and TangentEquation or TangentErrorText turns the
 * outcome into the text compared. The ExplainTangent cases pass both texts as literals and check
 * the written-out steps instead.
 */
#include "analysis/analysis.h"

#include <gtest/gtest.h>

#include <string>

#include "differentiate/differentiate.h"

namespace dervala {
namespace {

TEST(TangentAt, TakesTheSlopeFromTheExactDerivative) {
  const struct {
    const char* function;
    double at;
    // Slopes of 1 and -1 are written without a number, and a zero slope or intercept drops its
    // term.
    const char* equation;
  } cases[] = {
      {"sin(x)", 0, "y = x"},  {"x^2", 1, "y = 2*x - 1"}, {"x^2", -1, "y = -2*x - 1"},
      {"x^2", 0, "y = 0"},     {"3-x", 5, "y = -x + 3"},  {"x^3", 0.5, "y = 0.75*x - 0.25"},
      {"e^x", 0, "y = x + 1"}, {"cos(x)", 0, "y = 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    Tangent tangent;
    ASSERT_EQ(TangentAt(c.function, DerivativeOf(c.function).text, c.at, tangent), 0);
    EXPECT_EQ(tangent.point, c.at);
    EXPECT_EQ(TangentEquation(tangent), c.equation);
    // Compared without tolerance, so the intercept has to round exactly as this expression does.
    // For x^3 at 0.5 it is 0.125 - 0.75*0.5 = -0.25.
    EXPECT_EQ(tangent.intercept, tangent.value - tangent.slope * c.at);
  }
}

// A value of f′ is not enough for a tangent: the derivative of sign(x) is the text 0, which has a
// value at the jump too.
TEST(TangentAt, IsRefusedWhereFOrItsDerivativeHasNoValue) {
  const struct {
    const char* function;
    double at;
    const char* message;
  } cases[] = {
      // The engine's message where f or f′ has no value and the sides do not agree either.
      {"sqrt(x)", 0, "Divide by zero"},    // f(0) = 0, f′(0) = 1/(2*sqrt(0)), infinite beside
      {"log(x)", -1, "Invalid argument"},  // f itself
      {"sin(x)/x", 0, "Divide by zero"},   // a hole
      {"sqrt(abs(x))", 0, "Divide by zero"},
      {"e^(1000*x)", 1, "No finite value"},
      // What f does there, where it has no tangent.
      {"sign(x)", 0, "f jumps there"},
      {"x%2", 1, "f jumps there"},
      {"x%3", -2, "f jumps there"},
      {"1/x", 0, "f has a pole there"},
      {"log(x)", 0, "f has a pole there"},
      {"e^(1/x)", 0, "f has a pole there"},  // from the right only
      {"tan(x)", 1.5707963267948966, "f has a pole there"},
      {"abs(x)", 0, "f has a corner there"},
      {"abs(x^2-1)", 1, "f has a corner there"},
      {"x*sign(x)", 0, "f has a corner there"},  // f′ has a value there, 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    Tangent tangent;
    // A marker value: a refused call must leave the caller's slope as it was.
    tangent.slope = 7;
    const int code = TangentAt(c.function, DerivativeOf(c.function).text, c.at, tangent);
    ASSERT_LT(code, 0);
    EXPECT_EQ(TangentErrorText(code), c.message);
    EXPECT_EQ(tangent.slope, 7);
  }
}

// Where the text of f′ has no value but f is differentiable, the slopes beside the point
// give the line; at an end of f's domain, the slopes of its one side.
TEST(TangentAt, TakesTheSlopeFromBothSidesWhereTheTextHasNone) {
  const struct {
    const char* function;
    double at;
    const char* equation;
  } cases[] = {
      {"x*abs(x)", 0, "y = 0"},
      {"x*abs(x)+x", 0, "y = x"},
      {"x*sqrt(x)", 0, "y = 0"},
      {"(x-1)*abs(x-1)+2*x", 1, "y = 2*x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    const std::string derivative = DerivativeOf(c.function).text;
    double value = 0;
    // Holds the row to its purpose: if the derivative's text had a value here, the slopes beside
    // the point would not be needed.
    ASSERT_NE(EvaluateAtX(derivative, c.at, 32, value), 0);
    Tangent tangent;
    ASSERT_EQ(TangentAt(c.function, derivative, c.at, tangent), 0);
    // Set even for x*abs(x), where both sides exist and agree, so it does not mean that f has only
    // one side.
    EXPECT_TRUE(tangent.oneSided);
    EXPECT_EQ(TangentEquation(tangent), c.equation);
  }
  Tangent tangent;
  ASSERT_EQ(TangentAt("x^2", "2*x", 1, tangent), 0);
  EXPECT_FALSE(tangent.oneSided);
  // Only the tangent's own codes get the point put before them; an engine code such as
  // kDivideByZero keeps its plain message.
  EXPECT_EQ(TangentFailureText(kTangentJump, 0.5), "No tangent at x = 0.5: f jumps there");
  EXPECT_EQ(TangentFailureText(kDivideByZero, 0.5), "Divide by zero");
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
  // The sides agree on 0, so the explanation goes on to an equation. At 0 the factor x - 0 is
  // written as (x).
  EXPECT_EQ(ExplainTangent("x*abs(x)", "x*x/abs(x)+abs(x)", 0),
            "f(x) = x*abs(x), its derivative f′(x) = x*x/abs(x)+abs(x)\r\n"
            "f(0) = 0\r\n"
            "f′(0): Divide by zero\r\n"
            "f′ goes to 0 from the left and to 0 from the right: the slope is 0\r\n"
            "y = f(0) + 0*(x) = 0 + 0*(x)\r\n"
            "  = 0\r\n");
  EXPECT_EQ(ExplainTangent("abs(x)", "x/abs(x)", 0),
            "f(x) = abs(x), its derivative f′(x) = x/abs(x)\r\n"
            "f(0) = 0\r\n"
            "f′(0): Divide by zero\r\n"
            "f′ goes to -1 from the left and to 1 from the right: f has a corner there\r\n");
  // The jump shows in f itself, so no line for f′(0) is written although its text has a value.
  EXPECT_EQ(ExplainTangent("sign(x)", "0", 0),
            "f(x) = sign(x), its derivative f′(x) = 0\r\n"
            "f(0) = 1\r\n"
            "beside x = 0, f is -1 on the left and 1 on the right: f jumps there\r\n");
}

}  // namespace
}  // namespace dervala
