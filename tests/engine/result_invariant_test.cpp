#include "result_invariant.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "expression_generators.h"

namespace dervala {
namespace {

constexpr double kPoints[] = {-2.3, -0.7, 0.35, 1.3, 2.6};
constexpr double kLongPoints[] = {-0.7, 1.3};

// Texts whose results once broke it: sign pairs that a rule or the calculation glued
// ("-" and "+2" made "-+2", which reads as -0+2), and overflows written as the name "inf".
TEST(Results, OnceBrokenNowReadBackToTheirValue) {
  const char* const texts[] = {
      "+2/x",
      "acos(+2*x)",
      "5-(+3*x)",
      "+e/x",
      "+pi/x",
      "cosec(+3*x)",
      "-(+x)",
      "x-(+x)",
      "x+(+x)",
      "-sin(+2*x)",
      "x/(+x)",
      "x*(+x)^2",
      "10^400*x",
      "cosh(1000)*x",
      "0^-1+x",
      "sin(10^400)*x",
      "x^+2",
      "-(+(-(+x)))",
      // A derivative whose evaluation overflows has no value there, and is not wrong for it.
      "(-x^1331^4)^0",
  };
  for (const char* text : texts) {
    EXPECT_EQ(BrokenResultInvariant(text, kPoints), "") << text;
  }
}

// Texts near the length limit and the orders whose results grow toward it: each result
// that succeeds is accepted by calc, diff and eval, with and without --at. The sum of 2,858
// x and the 49,999 brackets around x pass the limit once x is written with 32 decimals;
// the calculated form of 26,000 x would be longer than the limit; sec(x)'s seventh
// derivative is 80,016 characters, x^sin(x)'s fifth 35,594. Long texts take a moment at
// each point: two points do.
TEST(Results, OfAnyLengthAreAcceptedByEveryCommand) {
  const auto sum = [](std::size_t terms) {
    std::string text = "x";
    for (std::size_t k = 1; k < terms; ++k) {
      text += "+x";
    }
    return text;
  };
  const std::string deep = std::string(49'999, '(') + "x" + std::string(49'999, ')');
  for (const std::string& input : {sum(2'858), sum(26'000), deep}) {
    SCOPED_TRACE(input.size());
    EXPECT_EQ(BrokenResultInvariant(input, kLongPoints), "");
  }
  const struct {
    const char* input;
    int orders;
  } grown[] = {{"sec(x)", 8}, {"x^sin(x)", 6}, {"tan(x)^2", 6}};
  for (const auto& c : grown) {
    std::string text = c.input;
    for (int order = 1; order <= c.orders; ++order) {
      SCOPED_TRACE(std::string(c.input) + " order " + std::to_string(order));
      const CalculatedDerivative formed = CalculateAndDifferentiate(text);
      if (formed.failure != 0) {
        EXPECT_EQ(formed.failure, kTooLong);
        break;
      }
      EXPECT_EQ(result_invariant::RefusedAsInput("the derivative", formed.derivative, kLongPoints),
                "");
      text = formed.derivative;
    }
  }
}

TEST(Results, AreWellFormedAndReadBackToTheirValue) {
  SignedExpressionGenerator signedTexts(14);
  std::mt19937 random(1414);
  for (int i = 0; i < 2000; ++i) {
    const std::string text = signedTexts.Next();
    EXPECT_EQ(BrokenResultInvariant(text, kPoints), "") << text;
    const std::string plain = RandomExpression(random, 3);
    EXPECT_EQ(BrokenResultInvariant(plain, kPoints), "") << plain;
  }
}

}  // namespace
}  // namespace dervala
