#include "language/language.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The values the tidy form writes exactly, and the sign it takes as known, are the
// formulas' own.
TEST(FunctionTable, ExactValuesAndSignsAreTheFormulas) {
  for (const FunctionEntry& entry : kFunctionTable) {
    SCOPED_TRACE(entry.prefix);
    int code = 0;
    for (const ExactValue& exact : entry.exactValues) {
      EXPECT_EQ(ValueOf(entry.function, exact.argument, code), exact.value);
      EXPECT_EQ(code, 0);
    }
    for (const double u : kArguments) {
      const double value = ValueOf(entry.function, u, code);
      if (code == 0 && entry.values != ValueSign::kAny) {
        EXPECT_GE(value, 0) << u;
      }
      if (code == 0 && entry.values == ValueSign::kPositive) {
        EXPECT_GT(value, 0) << u;
      }
    }
  }
}

// What a stated limit says of the formula along arguments that near the point: a value is
// neared from its side (or reached, when exact), an infinity is grown towards, an
// oscillation swings through most of [-1, 1].
void ExpectNears(Function function, const Limit& limit, const double (&near)[3], double far) {
  if (limit.kind == LimitKind::kUnknown) {
    return;
  }
  int code = 0;
  double values[3];
  for (int k = 0; k < 3; ++k) {
    values[k] = ValueOf(function, near[k], code);
    ASSERT_EQ(code, 0) << near[k];
  }
  switch (limit.kind) {
    case LimitKind::kValue: {
      const double target = limit.halfPis ? limit.number * 1.5707963267948966 : limit.number;
      const double last = ValueOf(function, far, code);
      ASSERT_EQ(code, 0);
      EXPECT_NEAR(last, target, 1e-5);
      if (limit.exact) {
        EXPECT_EQ(values[0], target);
      }
      if (limit.side != 0) {
        EXPECT_EQ(values[0] > target ? 1 : -1, limit.side);
      }
      break;
    }
    case LimitKind::kPlusInfinity:
    case LimitKind::kMinusInfinity: {
      const double sign = limit.kind == LimitKind::kPlusInfinity ? 1 : -1;
      EXPECT_LT(sign * values[0], sign * values[1]);
      EXPECT_LT(sign * values[1], sign * values[2]);
      EXPECT_GT(sign * values[2], 1);
      break;
    }
    case LimitKind::kOscillates: {
      double low = 1;
      double high = -1;
      for (int k = 0; k < 100; ++k) {
        const double value = ValueOf(function, far + k * 0.1, code);
        low = std::min(low, value);
        high = std::max(high, value);
      }
      EXPECT_LT(low, -0.9);
      EXPECT_GT(high, 0.9);
      break;
    }
    case LimitKind::kUnknown:
      break;
  }
}

// The limits that the curve sketch reads from the entries hold for the formulas.
TEST(FunctionTable, StatedLimitsHoldForTheFormulas) {
  for (const FunctionEntry& entry : kFunctionTable) {
    SCOPED_TRACE(entry.prefix);
    ExpectNears(entry.function, entry.atPlusInfinity, {10, 100, 300}, 1e7);
    ExpectNears(entry.function, entry.atMinusInfinity, {-10, -100, -300}, -1e7);
    ExpectNears(entry.function, entry.nearZeroAbove, {1e-2, 1e-4, 1e-6}, 1e-12);
    ExpectNears(entry.function, entry.nearZeroBelow, {-1e-2, -1e-4, -1e-6}, -1e-12);
  }
}

// A function bounded on bounded sets has a finite value everywhere on one.
TEST(FunctionTable, BoundedOnBoundedSetsHasFiniteValues) {
  for (const FunctionEntry& entry : kFunctionTable) {
    if (!entry.boundedOnBounded) {
      continue;
    }
    SCOPED_TRACE(entry.prefix);
    EXPECT_EQ(entry.domain, Domain::kEverywhere);
    for (double u = -50; u <= 50; u += 0.37) {
      int code = 0;
      EXPECT_TRUE(std::isfinite(ValueOf(entry.function, u, code)) && code == 0) << u;
    }
  }
}

}  // namespace
}  // namespace dervala
