#include <gtest/gtest.h>

#include "curve.h"

namespace dervala {
namespace {

TEST(CCurve, KeepsTheExpressionsHandedOver) {
  MemoryProfile profile;
  CCurve curve(profile);
  curve.AddExpression("sin(x)");
  EXPECT_EQ(curve.Expressions().size(), 1u);
}

}  // namespace
}  // namespace dervala
