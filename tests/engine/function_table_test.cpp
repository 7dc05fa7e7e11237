#include "language/language.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace dervala {
namespace {

// Arguments at and around the ends of every domain. (Far out, very near 0 and at
// not-a-number the logarithmic forms can fail by rounding: asinh(-1000000000) takes ln(0).)
constexpr double kArguments[] = {-4.5, -2,  -1.0000001, -1, -0.9999999, -0.5, -1e-3, 0,
                                 1e-3, 0.5, 0.9999999,  1,  1.0000001,  2,    4.5};

double ValueOf(Function function, double u, int& code) {
  double value = std::numeric_limits<double>::quiet_NaN();
  code = kNumericRules[static_cast<std::size_t>(function)](u, value);
  return value;
}

// The numeric rule and the symbolic domain read one description: the rule fails exactly
// where the description says the function has no value.
TEST(FunctionTable, NumericRuleFailsExactlyOutsideTheDomain) {
  for (const FunctionEntry& entry : kFunctionTable) {
    for (const double u : kArguments) {
      SCOPED_TRACE(std::string(entry.prefix) + std::to_string(u));
      int code = 0;
      ValueOf(entry.function, u, code);
      EXPECT_EQ(code < 0, !InDomain(entry, u));
    }
  }
}

bool Close(double a, double b) { return std::abs(a - b) <= 1e-12 * std::max(1.0, std::abs(a)); }

// Parity, period, reciprocal and inverse are facts about the formulas: each is checked
// against them wherever both sides have a value.
TEST(FunctionTable, ParityPeriodReciprocalAndInverseHoldForTheFormulas) {
  constexpr double kPoints[] = {-3.7, -1.3, -0.8, -0.2, 0.3, 0.7, 1.4, 2.9};
  for (const FunctionEntry& entry : kFunctionTable) {
    for (const double u : kPoints) {
      SCOPED_TRACE(std::string(entry.prefix) + std::to_string(u));
      int code = 0;
      int otherCode = 0;
      const double value = ValueOf(entry.function, u, code);
      if (code < 0) {
        continue;
      }
      const double mirrored = ValueOf(entry.function, -u, otherCode);
      if (otherCode == 0 && entry.parity == Parity::kOdd) {
        EXPECT_TRUE(Close(mirrored, -value));
      }
      if (otherCode == 0 && entry.parity == Parity::kEven) {
        EXPECT_TRUE(Close(mirrored, value));
      }
      if (entry.period != Period::kNone) {
        const double period = entry.period == Period::kPi ? 3.141592653589793 : 6.283185307179586;
        const double later = ValueOf(entry.function, u + period, otherCode);
        ASSERT_EQ(otherCode, 0);
        EXPECT_NEAR(later, value, 1e-9 * std::max(1.0, std::abs(value)));
      }
      if (entry.reciprocal) {
        const double reciprocal = ValueOf(*entry.reciprocal, u, otherCode);
        ASSERT_EQ(otherCode, 0);
        EXPECT_TRUE(Close(value * reciprocal, 1));
        EXPECT_EQ(EntryOf(*entry.reciprocal).reciprocal, entry.function);
      }
      if (entry.inverse) {
        const double inside = ValueOf(*entry.inverse, u, otherCode);
        if (otherCode == 0) {
          EXPECT_TRUE(Close(ValueOf(entry.function, inside, otherCode), u));
        }
      }
    }
  }
}

}  // namespace
}  // namespace dervala
