#include "result_invariant.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "expression_generators.h"

namespace dervala {
namespace {

constexpr double kPoints[] = {-2.3, -0.7, 0.35, 1.3, 2.6};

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
