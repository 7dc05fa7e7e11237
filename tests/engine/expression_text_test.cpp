#include <gtest/gtest.h>

#include "expression_text.h"

namespace dervala {
namespace {

TEST(NormalizeExpression, RemovesBlanksAndLowersLetters) {
  std::string text = "SIN( X ) ^ 2";
  NormalizeExpression(text);
  EXPECT_EQ(text, "sin(x)^2");
}

}  // namespace
}  // namespace dervala
