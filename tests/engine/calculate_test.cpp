#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "differentiate/differentiate.h"
#include "expression_generators.h"
#include "language/language.h"

namespace dervala {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The calculation as walked, with its listing.
FormedText Calculated(std::string_view text) {
  return Calculate(text, {.simplify = false, .listings = true});
}

TEST(Calculate, FoldsNumbersKeepsTheRestAndListsEveryNode) {
  const struct {
    const char* input;
    const char* result;
    const char* listing;
  } cases[] = {
      {"2*pi", "6.283185", "*\r\nc(2) = 2\r\nc(pi) = pi\r\n"},
      {"x^2+1", "((x^2)+1)", "+\r\n^\r\nc(x) = x\r\nc(2) = 2\r\nc(1) = 1\r\n"},
      {"sin(x)", "sin(x)", "c(sin(x)) = sin(x)\r\n\tc(x) = x\r\n"},
      {"x^sin(x)", "(x^sin(x))", "^\r\nc(x) = x\r\nc(sin(x)) = sin(x)\r\n\tc(x) = x\r\n"},
      {"sin(cos(x))", "sin(cos(x))",
       "c(sin(cos(x))) = sin(cos(x))\r\n\tc(cos(x)) = cos(x)\r\n\t\tc(x) = x\r\n"},
      {"", "0", "c() = \r\n"},
      {"   ", "0", "c() = \r\n"},
      {"e", "2.718282", "c(e) = e\r\n"},
      {"pi", "3.141593", "c(pi) = pi\r\n"},
      {"-pi", "-3.141593", "c(-pi) = -pi\r\n"},
      {"2*-e", "-5.436564", "*\r\nc(2) = 2\r\nc(-e) = -e\r\n"},
      {"SIN( X )", "sin(x)", "c(sin(x)) = sin(x)\r\n\tc(x) = x\r\n"},
      {"sqrt(x+1)", "sqrt((x+1))",
       "c(sqrt(x+1)) = sqrt((x+1))\r\n\t+\r\n\tc(x) = x\r\n\tc(1) = 1\r\n"},
      {"-ln(x)", "-log(x)", "c(-ln(x)) = -log(x)\r\n\tc(x) = x\r\n"},
      {"-(x+1)", "-(x+1)", "c(-(x+1)) = -(x+1)\r\n\t+\r\n\tc(x) = x\r\n\tc(1) = 1\r\n"},
      {"(x)", "x", "c((x)) = x\r\n\tc(x) = x\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const FormedText calculation = Calculated(c.input);
    EXPECT_EQ(calculation.text, c.result);
    EXPECT_EQ(calculation.listing, c.listing);
    EXPECT_EQ(calculation.failure, 0);
  }
}

TEST(Calculate, FoldsOnlyOperationsWhoseOperandsAreBothNumeric) {
  const struct {
    const char* input;
    const char* result;
  } cases[] = {
      {"x+2*3", "(x+6)"},
      {"2*3+x", "(6+x)"},
      {"x*(2+3)", "(x*5)"},
      {"2*pi*x", "(6.283185*x)"},
      {"x*2*pi", "((x*2)*pi)"},
      {"pi*x", "(pi*x)"},
      {"x-x", "(x-x)"},
      {"x^1", "(x^1)"},
      {"x/0", "(x/0)"},
      {"sin(x)*2^3", "(sin(x)*8)"},
      {"y", "y"},
      {"(2+3)", "5"},
      {"-(2+3)", "-5"},
      {"sin(0.5)", "0.479426"},
      {"-sin(0.5)", "-0.479426"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Calculated(c.input).text, c.result);
  }
}

TEST(Calculate, AppliesTheCleanUpOnlyWhenAsked) {
  EXPECT_EQ(Calculate("x^2").text, "x^2");
  EXPECT_EQ(Calculated("x^2").text, "(x^2)");
}

// A failure anywhere, below the root or inside an argument, is reported with its message
// and its code; the listing is still written in full.
TEST(Calculate, ReportsEveryFailureWithItsMessage) {
  const struct {
    const char* input;
    const char* message;
    int code;
    const char* listing;
  } cases[] = {
      {"1/0", "Divide by zero", kDivideByZero, "/\r\nc(1) = 1\r\nc(0) = 0\r\n"},
      {"1/0+x", "Divide by zero", kDivideByZero, "+\r\n/\r\nc(1) = 1\r\nc(0) = 0\r\nc(x) = \r\n"},
      {"sqrt(-1)", "Invalid argument", kInvalidArgument, "c(sqrt(-1)) = \r\n"},
      {"sin(1/0)", "Divide by zero", kDivideByZero,
       "c(sin(1/0)) = \r\n\t/\r\n\tc(1) = 1\r\n\tc(0) = 0\r\n"},
      {"sin(sqrt(-1))", "Invalid argument", kInvalidArgument,
       "c(sin(sqrt(-1))) = \r\n\tc(sqrt(-1)) = \r\n"},
      {"x+sin(x+sqrt(-1))", "Invalid argument", kInvalidArgument, nullptr},
      {"x*(2/0)", "Divide by zero", kDivideByZero, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const FormedText calculation = Calculate(c.input, {.listings = true});
    EXPECT_EQ(calculation.text, c.message);
    EXPECT_EQ(calculation.failure, c.code);
    if (c.listing != nullptr) {
      EXPECT_EQ(calculation.listing, c.listing);
    }
  }
}

// A value that is not finite would be written as "inf" or "nan", which reads back as a
// name: a calculation that would write one into its result fails instead.
TEST(Calculate, FailsWhereAValueOverflows) {
  const std::string longNumber = "1" + std::string(400, '0');
  for (const std::string& input : std::vector<std::string>{
           "10^400", "0^-1", "x+1/10^400", "cosh(1000)*x", "x+10^400", "sin(10^400)*x",
           "2^1024-2^1024", "x*(" + longNumber + "+1)", "sqrt(" + longNumber + ")"}) {
    SCOPED_TRACE(input);
    const FormedText calculation = Calculate(input);
    EXPECT_EQ(calculation.text, "Overflow");
    EXPECT_EQ(calculation.failure, kOverflow);
    const CalculatedDerivative formed = CalculateAndDifferentiate(input);
    EXPECT_EQ(formed.derivative, "Overflow");
    EXPECT_EQ(formed.failure, kOverflow);
  }
  // A value that is only passed on may overflow on the way: it is never written.
  EXPECT_EQ(Calculate("1/10^400").text, "0");
  EXPECT_EQ(Calculate("sech(0^-10)+x").text, "0+x");
  // A number that is only written stays as written; lowering it as an exponent overflows.
  EXPECT_EQ(Calculate("x^" + longNumber).text, "x^" + longNumber);
  const FormedText lowered = Differentiate("x^" + longNumber);
  EXPECT_EQ(lowered.text, "Overflow");
  EXPECT_EQ(lowered.failure, kOverflow);
  EXPECT_EQ(Calculate("2^1023").failure, 0);
  // The plot and eval take values as they come: an infinite one is no text there.
  double value = 0;
  EXPECT_EQ(EvaluateAt("10^400", value), 0);
  EXPECT_EQ(value, kInfinity);
}

// The derivative is formed as text, its numbers unfolded: where its own calculation
// refuses it, the derivative fails with that calculation's message. A derivative that only
// keeps a failing part beside x is a result, as the calculation keeps it.
TEST(CalculateAndDifferentiate, FailsWhereTheDerivativesCalculationWould) {
  const struct {
    const char* input;
    int failure;
    const char* derivative;
  } cases[] = {
      {"x*10^308*10", kOverflow, "Overflow"},
      {"x/-0", kDivideByZero, "Divide by zero"},
      {"x/(1-1)", kDivideByZero, "Divide by zero"},
      {"(-2)^x", kInvalidArgument, "Invalid argument"},
      {"x^2/0", 0, "(2*x*1)/0"},
      // A large number is a result: 2^1000 is the same double on every platform.
      {"x*2^1000", 0,
       "107150860718626732094842504906000181056140481170553360744375038837035105112"
       "493612249319837881569585812759467291755314682518714528569231404359845775746"
       "985748039345677748242309854210746050623711418779541821530464749835819412673"
       "987675591655439460770629145711964776865421676604298316526243868372056680693"
       "76"},
      {"2^x", 0, "2^x*ln(2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const CalculatedDerivative formed = CalculateAndDifferentiate(c.input);
    EXPECT_EQ(formed.failure, c.failure);
    EXPECT_EQ(formed.derivative, c.derivative);
    EXPECT_EQ(formed.calculationFailure, 0);
  }
}

// The quick test leaves out only texts whose calculation keeps every operand: nothing
// fails there, and the calculated text is at most twice as long (a text that is one
// number, "pi", is written with its decimals).
TEST(MayFoldNumbers, IsFalseOnlyWhereNothingFolds) {
  for (const char* folds : {"1+1", "x+2*3", "2^-1*x", "sin(2)*x", "(1)", "x^(2)", "2*pi", "1/0",
                            "-2^3*x", "x-2*3", "2*3+x"}) {
    EXPECT_TRUE(MayFoldNumbers(folds)) << folds;
  }
  for (const char* keeps : {"x", "2*x", "x^2+1", "1/sqrt(x^2+1)", "2+3*x", "x^-2*3", "-x^2*3",
                            "sin(x)*2", "2^x*x", "d3x/dx*2"}) {
    EXPECT_FALSE(MayFoldNumbers(keeps)) << keeps;
  }
  std::mt19937 random(77);
  int keptTexts = 0;
  for (int k = 0; k < 4000; ++k) {
    std::string text = RandomResultText(random, 4);
    if (k % 2 == 1) {
      text = CalculateAndDifferentiate(RandomExpression(random, 3)).derivative;
    }
    if (MayFoldNumbers(text)) {
      continue;
    }
    ++keptTexts;
    const FormedText calculated = Calculate(text, {.simplify = false});
    EXPECT_EQ(calculated.failure, 0) << text;
    EXPECT_LE(calculated.text.size(), 2 * text.size() + 8) << text << " -> " << calculated.text;
  }
  EXPECT_GT(keptTexts, 1000);
}

// Every result is accepted as input again: a calculated form longer than the length limit
// fails as a text that long does, with nothing to explain.
TEST(Calculate, FailsWhereTheResultWouldBeLongerThanTheLimit) {
  std::string sum = "x";
  while (sum.size() < 2 * 25'000) {
    sum += "+x";
  }
  const FormedText fits = Calculate(sum);
  EXPECT_EQ(fits.failure, 0);
  EXPECT_LE(fits.text.size(), kMaxExpressionLength);
  sum += sum;
  const FormedText tooLong = Calculate(sum);
  EXPECT_EQ(tooLong.failure, kTooLong);
  EXPECT_EQ(tooLong.text, "Expression too long");
  ExplainedCalculation explained;
  const FormedText unexplained = Calculate(sum, {.explanation = &explained});
  EXPECT_EQ(unexplained.text, "Expression too long");
  EXPECT_EQ(unexplained.failure, kTooLong);
  EXPECT_TRUE(explained.steps.empty());
}

// One row for ExpectValues: the text, the code it must return, and the value, which counts only
// when the code is 0. Rows that expect a failure fill it with 0.
struct ValueCase {
  const char* text;
  int code;
  double value;
};

// Runs EvaluateAt over the rows from begin up to, but not including, end. A wrong code ends the
// walk, because ASSERT_EQ returns from this function, and the rows after it are then not tried; a
// wrong value is reported and the walk goes on.
void ExpectValues(const ValueCase* begin, const ValueCase* end) {
  for (const ValueCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->text);
    // A marker that no row expects as its value. If it is still there after a failure, EvaluateAt
    // has left the caller's variable alone.
    double value = -12345;
    ASSERT_EQ(EvaluateAt(c->text, value), c->code);
    if (c->code == 0) {
      // NaN compares unequal to itself, so a row that expects it needs a check of its own.
      if (std::isnan(c->value)) {
        EXPECT_TRUE(std::isnan(value));
      } else {
        // Allows a difference of four units in the last place, and lets two infinities of the same
        // sign pass as equal.
        EXPECT_DOUBLE_EQ(value, c->value);
      }
    } else {
      EXPECT_EQ(value, -12345) << "the value is written only on success";
    }
  }
}

TEST(EvaluateAt, WalksTheOperatorsWithTheirFailures) {
  // Remainders work on operands cut to whole numbers: 7.9%2.9 is 7%2, or 1, and 7%0.5 divides by
  // 0. Powers group from the left, so 2^3^2 is 8^2, or 64. A leading minus belongs to its number,
  // so -1.000000^2 is 1. A negative base takes only whole exponents, which makes (-8)^(1/3) an
  // invalid argument.
  const ValueCase cases[] = {
      {"7%3", 0, 1},
      {"-7%3", 0, -1},
      {"7.9%2.9", 0, 1},
      {"7%0.5", kDivideByZero, 0},
      {"5/0", kDivideByZero, 0},
      {"0/0", kDivideByZero, 0},
      {"0^0", 0, 1},
      {"(-2)^3", 0, -8},
      {"(-8)^(1/3)", kInvalidArgument, 0},
      {"2^-1", 0, 0.5},
      {"2^3^2", 0, 64},
      {"x+1", kNotNumeric, 0},
      {"2*x", kNotNumeric, 0},
      {"2*0.500000", 0, 1},
      {"-1.000000^2", 0, 1},
      {"1/0.000000", kDivideByZero, 0},
      {"sqrt(-4.000000)", kInvalidArgument, 0},
      {"", 0, 0},
      {"SIN(0)", 0, 0},
      {"0.12500000000000000000000000000000", 0, 0.125},
      {"1.2.3", 0, 1.2},
      {".", 0, 0},
      {"2^1024", 0, kInfinity},
      {"0^-1", 0, kInfinity},
  };
  ExpectValues(std::begin(cases), std::end(cases));
}

// Operands beyond the 32-bit range have no truncation there; they must still give a
// value or a code, and nothing may trap.
TEST(EvaluateAt, HandlesRemaindersAndPowersOutsideThe32BitRange) {
  // The smallest 32-bit integer modulo -1 is the classic case that traps in integer division.
  // 10000000000%7 is 4, since 7 * 1428571428 is 9999999996; cutting the operand to 32 bits would
  // lose that. A divisor that truncates to 0 is reported even when the left side is infinite,
  // while an infinite left side with a usable divisor gives NaN.
  const ValueCase cases[] = {
      {"(0-2147483648)%(0-1)", 0, 0},
      {"(0-2147483648)%3", 0, -2},
      {"2147483648%3", 0, 2},
      {"10000000000%7", 0, 10000000000.0 - 7 * 1428571428.0},
      {"7%10000000000", 0, 7},
      {"7%(10^400)", 0, 7},
      {"(10^400)%7", 0, std::numeric_limits<double>::quiet_NaN()},
      {"(0-10^400)%0.5", kDivideByZero, 0},
      {"(-2)^10000000000", 0, kInfinity},
      {"(-2)^(10^400)", 0, kInfinity},
      {"(-2)^(0.5)", kInvalidArgument, 0},
  };
  ExpectValues(std::begin(cases), std::end(cases));
}

TEST(EvaluateAt, AppliesEveryFunctionWithItsDomain) {
  // Which code a domain error gets follows from the step that fails. atanh(1) divides 2 by 0 and
  // is a division by zero, while atanh(2) takes the log of 3/-1 and is an invalid argument. The
  // reciprocal functions, such as cot and cosec at 0, report an invalid argument instead.
  const ValueCase cases[] = {
      {"sin(0.5)", 0, std::sin(0.5)},
      {"cos(1)", 0, std::cos(1.0)},
      {"tan(1)", 0, std::tan(1.0)},
      {"sec(1)", 0, 1 / std::cos(1.0)},
      {"cosec(1)", 0, 1 / std::sin(1.0)},
      {"cot(1)", 0, 1 / std::tan(1.0)},
      {"sinh(1)", 0, std::sinh(1.0)},
      {"cosh(1)", 0, std::cosh(1.0)},
      {"tanh(1)", 0, std::tanh(1.0)},
      {"sech(1)", 0, 1 / std::cosh(1.0)},
      {"cosech(1)", 0, 1 / std::sinh(1.0)},
      {"coth(1)", 0, 1 / std::tanh(1.0)},
      {"asin(-1)", 0, -std::numbers::pi / 2},
      {"acos(0.5)", 0, std::acos(0.5)},
      {"atan(2)", 0, std::atan(2.0)},
      {"asec(2)", 0, std::acos(0.5)},
      {"acosec(2)", 0, std::asin(0.5)},
      {"acot(2)", 0, std::atan(0.5)},
      {"asinh(0.5)", 0, std::asinh(0.5)},
      {"acosh(2)", 0, std::acosh(2.0)},
      {"atanh(0.5)", 0, std::atanh(0.5)},
      {"asech(0.5)", 0, std::acosh(2.0)},
      {"acosech(2)", 0, std::asinh(0.5)},
      {"acosech(-2)", 0, -std::asinh(0.5)},
      {"acoth(2)", 0, std::atanh(0.5)},
      {"sqrt(4)", 0, 2},
      {"log10(1000)", 0, 3},
      {"log(e)", 0, 1},
      {"ln(e)", 0, 1},
      {"sign(0)", 0, 1},
      {"sign(-3)", 0, -1},
      {"abs(-2.5)", 0, 2.5},
      {"-abs(-2.5)", 0, -2.5},
      // Domains.
      {"asec(0.5)", kInvalidArgument, 0},
      {"asec(0)", kInvalidArgument, 0},
      {"acot(0)", kInvalidArgument, 0},
      {"asin(1.5)", kInvalidArgument, 0},
      {"acos(-1.5)", kInvalidArgument, 0},
      {"log(0)", kInvalidArgument, 0},
      {"log10(-1)", kInvalidArgument, 0},
      {"cot(0)", kInvalidArgument, 0},
      {"cosec(0)", kInvalidArgument, 0},
      {"coth(0)", kInvalidArgument, 0},
      {"cosech(0)", kInvalidArgument, 0},
      {"atanh(1)", kDivideByZero, 0},
      {"acoth(1)", kDivideByZero, 0},
      {"asech(0)", kDivideByZero, 0},
      {"acosech(0)", kDivideByZero, 0},
      {"atanh(2)", kInvalidArgument, 0},
      {"acosh(0.5)", kInvalidArgument, 0},
      {"sin(x)", kNotNumeric, 0},
      {"sin(1/0)", kDivideByZero, 0},
      // The square root of 0 is 0, so the log forms that take it are defined at 1.
      {"sqrt(0)", 0, 0},
      {"acosh(1)", 0, 0},
      {"asech(1)", 0, 0},
  };
  ExpectValues(std::begin(cases), std::end(cases));
}

TEST(Calculate, WritesFunctionValuesWithSixDecimals) {
  const struct {
    const char* input;
    const char* result;
  } cases[] = {
      {"sec(1)", "1.850816"},    {"asec(2)", "1.047198"},    {"acot(2)", "0.463648"},
      {"asin(-1)", "-1.570796"}, {"asinh(0.5)", "0.481212"}, {"sqrt(0)", "0"},
      {"acosh(1)", "0"},         {"asech(1)", "0"},          {"abs(-2.5)", "2.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Calculated(c.input).text, c.result);
  }
  EXPECT_EQ(Calculated("asinh(1+1)").text, Calculated("asinh(2)").text);
}

// The inverse hyperbolic functions are computed from the argument's value; they must give
// the very bits, and the very failures, of their logarithmic forms written out as text.
TEST(EvaluateAt, InverseHyperbolicsMatchTheirWrittenLogFormsBitForBit) {
  // Each form is a template whose capital A is replaced by the argument. The function names inside
  // it are in small letters, so no other character is hit.
  const struct {
    const char* name;
    const char* form;  // A stands for the bracketed argument
  } functions[] = {
      {"asinh", "log(A+sqrt(A*A+1))"},
      {"acosh", "log(A+sqrt(A*A-1))"},
      {"atanh", "log((1+A)/(1-A))/2"},
      {"asech", "log((sqrt(-A*A+1)+1)/A)"},
      {"acosech", "log((sign(A)*sqrt(A*A+1)+1)/A)"},
      {"acoth", "log((A+1)/(A-1))/2"},
  };
  std::mt19937 random(11);
  std::uniform_real_distribution<double> exponent(-8, 8);
  std::uniform_real_distribution<double> mantissa(-3, 3);
  // The first six rounds use fixed values at or near the ends of the domains, such as 1 for atanh
  // and 0 for asech, which random numbers would hardly meet. The others spread over many
  // magnitudes, from below 1e-8 up to 3e8, with both signs.
  for (int i = 0; i < 400; ++i) {
    const double v = i < 6 ? std::vector<double>{0, 1, -1, 0.5, -0.5, 2}[i]
                           : mantissa(random) * std::pow(10.0, exponent(random));
    // The brackets keep a negative value together as one operand, so that A*A squares it with its
    // sign. Both ways read this same text, so any rounding in writing it cannot make them differ.
    const std::string argument = "(" + FormatFixed(v, 32) + ")";
    for (const auto& f : functions) {
      std::string form;
      for (const char* c = f.form; *c != '\0'; ++c) {
        form += *c == 'A' ? argument : std::string(1, *c);
      }
      double fromValue = 0;
      double fromText = 0;
      const int codeFromValue = EvaluateAt(std::string(f.name) + argument, fromValue);
      const int codeFromText = EvaluateAt(form, fromText);
      SCOPED_TRACE(form);
      ASSERT_EQ(codeFromValue, codeFromText);
      if (codeFromText == 0) {
        // Comparing the bytes also tells 0 from -0, which an ordinary comparison would take as
        // equal.
        ASSERT_EQ(std::memcmp(&fromValue, &fromText, sizeof fromValue), 0)
            << fromValue << " " << fromText;
      }
    }
  }
}

// The log form of asinh names its argument three times. Expanding it as text at each of the 40
// levels would triple the work every time, to about 3^40 evaluations, and the test would not end
// in practice.
TEST(Calculate, NestedInverseHyperbolicsCostOneEvaluationPerLevel) {
  std::string text = "2";
  double expected = 2;
  for (int level = 0; level < 40; ++level) {
    text = "asinh(" + text + ")";
    // Follows the log form rather than std::asinh, whose rounding may differ and could add up over
    // the levels.
    expected = std::log(expected + std::sqrt(expected * expected + 1));
  }
  double value = 0;
  ASSERT_EQ(EvaluateAt(text, value), 0);
  EXPECT_DOUBLE_EQ(value, expected);
  EXPECT_EQ(Calculated(text).failure, 0);
}

// Text without a number at its start reads as 0 and not as an error. The constants are known only
// in small letters, so PI and E give 0, and so do inf, nan and the hexadecimal 0x10, of which just
// the leading 0 counts. An exponent mark without digits is left out: 2e is 2.
TEST(ReadNumber, ReadsSignsConstantsAndTheLongestDecimalPrefix) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"-pi", -3.141592653589793},
      {"+e", 2.718281828459045},
      {"pi", 3.141592653589793},
      {"-", 0},
      {"sin(x)", 0},
      {"", 0},
      {"2.5abc", 2.5},
      {"1.2.3", 1.2},
      {".", 0},
      {"2e1", 20},
      {"PI", 0},
      {"E", 0},
      {"abc", 0},
      {"0x10", 0},
      {"inf", 0},
      {"nan", 0},
      {" 5", 5},
      {"-.5", -0.5},
      {"+20", 20},
      {"1e400", kInfinity},
      {"-1e400", -kInfinity},
      {"1e-400", 0},
      {"2e", 2},
      {"5.", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadNumber(c.text), c.value);
  }
  // 0 and -0 compare equal, so the table could not show whether the sign survives.
  EXPECT_TRUE(std::signbit(ReadNumber("-0")));
}

// Short decimals take a shorter way than the general reading; both must give one value,
// bit for bit, rounding and the sign of zero included.
TEST(ReadNumber, ReadsShortDecimalsAsTheGeneralReadingDoes) {
  std::mt19937_64 random(5);
  for (int k = 0; k < 50000; ++k) {
    // One to 17 digits. From 16 digits on, a whole number can exceed 2^53, above which not every
    // integer fits a double, so the texts lie on both sides of the point where rounding begins.
    const auto length = static_cast<int>(1 + random() % 17);
    std::string text;
    if (random() % 4 == 0) {
      text += random() % 2 == 0 ? '-' : '+';
    }
    // The point goes before the digit with this index. The two values length and length + 1 match
    // no digit and leave a whole number: with three digits, 1 gives a text like 4.07, and 3 or 4
    // one like 407.
    const auto point = static_cast<int>(random() % (length + 2));
    for (int digit = 0; digit < length; ++digit) {
      if (digit == point) {
        text += '.';
      }
      text += static_cast<char>('0' + random() % 10);
    }
    double general = 0;
    ReadDecimal(text, general);
    const double read = ReadNumber(text);
    SCOPED_TRACE(text);
    EXPECT_EQ(std::memcmp(&read, &general, sizeof read), 0) << read << " " << general;
  }
}

TEST(ErrorText, NamesEveryCode) {
  EXPECT_EQ(ErrorText(kInvalidArgument), "Invalid argument");
  EXPECT_EQ(ErrorText(kDivideByZero), "Divide by zero");
  EXPECT_EQ(ErrorText(kNotNumeric), "Not numeric");
  EXPECT_EQ(ErrorText(kOverflow), "Overflow");
  // A number that is no error code still gets a text, not an empty string.
  EXPECT_EQ(ErrorText(-17), "Unknow error");
}

// Inputs that would take minutes get a message instead; deep nesting and long flat chains
// are worked out.
TEST(Calculate, CopesWithHugeDeepAndLongInputs) {
  const FormedText huge = Calculated(std::string(1 << 20, 'x'));
  EXPECT_EQ(huge.text, "Expression too long");
  EXPECT_EQ(huge.failure, kTooLong);

  // The deepest nesting a text within the length limit can have.
  const std::size_t depth = (kMaxExpressionLength - 1) / 2;
  const std::string nested = std::string(depth, '(') + "x" + std::string(depth, ')');
  const FormedText deep = Calculated(nested);
  EXPECT_EQ(deep.text, "x");
  EXPECT_EQ(deep.failure, 0);
  double value = 0;
  EXPECT_EQ(EvaluateAt(std::string(depth, '(') + "2" + std::string(depth, ')'), value), 0);
  EXPECT_EQ(value, 2);

  std::string sum = "1";
  std::string symbolicSum = "x";
  for (int i = 0; i < 9999; ++i) {
    sum += "+1";
    symbolicSum += "+x";
  }
  EXPECT_EQ(Calculated(sum).text, "10000");
  const FormedText symbolic = Calculate(symbolicSum);
  EXPECT_EQ(symbolic.failure, 0);
  EXPECT_EQ(symbolic.text.substr(0, 12), "((((((((((((");

  // Every level asks for the values of all the levels below it.
  const std::string nestedSum =
      std::string(150, '(') + symbolicSum.substr(0, 2000) + std::string(150, ')');
  EXPECT_EQ(Calculated(nestedSum).failure, 0);
}

// Pasting -3 into 1-x^2 must not let its minus merge with the one before it: the answer is 1-9, or
// -8. With -x^2 the leading minus belongs to x, as it does for written numbers, so the base is 3
// and the result 9 rather than -9.
TEST(EvaluateAtX, SubstitutesSoThatNegativeNumbersKeepTheirMeaning) {
  double value = 0;
  ASSERT_EQ(EvaluateAtX("1+x^2", -3, 6, value), 0);
  EXPECT_EQ(value, 10);
  ASSERT_EQ(EvaluateAtX("1-x^2", -3, 32, value), 0);
  EXPECT_EQ(value, -8);
  ASSERT_EQ(EvaluateAtX("-x^2", -3, 6, value), 0);
  EXPECT_EQ(value, 9);
  ASSERT_EQ(EvaluateAtX("sin(10*x)", -0.25, 32, value), 0);
  EXPECT_DOUBLE_EQ(value, std::sin(-2.5));
}

// Where x written with its decimals makes the text longer than the limit, the value is
// still the text's: 3,000 x are each 34 characters, and "2x" with 1 written after the 2 is
// 21. A text itself longer than the limit has none.
TEST(EvaluateAtX, GivesTheValueWhereTheSubstitutedTextWouldBeTooLong) {
  std::string sum = "x";
  std::string juxtaposed = "2x";
  for (int k = 1; k < 3000; ++k) {
    sum += "+x";
    juxtaposed += "+2x";
  }
  double value = 0;
  ASSERT_EQ(EvaluateAtX(sum, 0.5, 32, value), 0);
  EXPECT_EQ(value, 1500);
  ASSERT_EQ(EvaluateAtX(juxtaposed, 1, 32, value), 0);
  EXPECT_EQ(value, 63000);
  EXPECT_EQ(EvaluateAtX(sum + std::string(kMaxExpressionLength, '+') + "x", 1, 32, value),
            kTooLong);
}

}  // namespace
}  // namespace dervala
