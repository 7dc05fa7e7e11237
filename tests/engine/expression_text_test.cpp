/*
 * Pins the exact text that the language layer gives for expressions and numbers, mostly by tables
 * whose failing row SCOPED_TRACE names. The number tests build on each other: FormatFixed is held
 * against printf, and FormatNumber against FormatFixed's six decimals cut back. The random
 * generators have fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "language/language.h"

namespace dervala {
namespace {

struct TextCase {
  const char* input;
  const char* expected;
};

// Two minus signs make a plus and a plus before a minus goes, so x---y, taken as x+-y, becomes
// x-y. A plus made from two minus signs is dropped at the start, after an opening bracket and
// after *, but stays after %. Folding does not run until nothing is left to fold: ++-x ends as
// +-x. A tab is kept.
TEST(NormalizeExpression, RemovesBlanksLowersLettersAndFoldsSigns) {
  const TextCase cases[] = {
      {"SIN( X ) ^ 2", "sin(x)^2"},
      {"--x", "x"},
      {"x--y", "x+y"},
      {"x*--y", "x*y"},
      {"(--x)", "(x)"},
      {"x---y", "x-y"},
      {"----x", "x"},
      {"2+-3", "2-3"},
      {"+-x", "-x"},
      {"x-+y", "x-+y"},
      {"x++y", "x++y"},
      {"x%--y", "x%+y"},
      {"x----y", "x+y"},
      {"++-x", "+-x"},
      {"x\t+ 1", "x\t+1"},
      {"", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.input);
    std::string text = c.input;
    NormalizeExpression(text);
    EXPECT_EQ(text, c.expected);
  }
}

// At most one sign may lead, then either digits and points or a single constant. Empty text, a
// lone sign and 1.2.3 pass too, so true does not promise a readable number.
TEST(IsNumericText, AcceptsSignedDigitsPointsAndTheConstants) {
  const struct {
    const char* text;
    bool numeric;
  } cases[] = {
      {"", true},     {"-", true},    {"-pi", true},  {"+e", true},
      {"2.5", true},  {"-.5", true},  {".", true},    {"1.2.3", true},
      {"2e", false},  {"ee", false},  {"x", false},   {"pi2", false},
      {"--2", false}, {"(2)", false}, {"nan", false}, {"-inf", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsNumericText(c.text), c.numeric);
  }
}

// A negative value that rounds to zero keeps its sign: -0.0000001 gives -0.
TEST(FormatNumber, WritesSixDecimalsWithoutTrailingZeros) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {3, "3"},
      {2.5, "2.5"},
      {1.0 / 3, "0.333333"},
      {2.0 / 3, "0.666667"},
      {123.25, "123.25"},
      {0, "0"},
      {-2, "-2"},
      {0.1, "0.1"},
      {100, "100"},
      {-0.0000001, "-0"},
      {0.0000004, "0"},
      {-0.0, "-0"},
      {1e20, "100000000000000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatNumber(c.value), c.text);
  }
}

// Whole numbers take a shorter way than six decimals cut back; both must give one text.
TEST(FormatNumber, WritesWholeNumbersAsTheirSixDecimalsCutBack) {
  const auto cutBack = [](double value) {
    std::string text = FormatFixed(value, 6);
    // The zeros go first and the point after them: 100.000000 becomes "100." and then "100".
    // Stripping both characters in one step would run on into the whole part and leave "1".
    text.erase(text.find_last_not_of('0') + 1);
    text.erase(text.find_last_not_of('.') + 1);
    return text;
  };
  std::vector<double> values = {1,
                                -1,
                                7,
                                1e15 - 1,
                                -(1e15 - 1),
                                1e15,
                                -1e15,
                                1e16,
                                9007199254740992.0,
                                -9007199254740993.0,
                                4503599627370497.0};
  std::mt19937_64 random(11);
  for (int k = 0; k < 20000; ++k) {
    const double magnitude = std::pow(10.0, static_cast<double>(random() % 18));
    // The shift leaves 53 random bits, which ldexp scales to a fraction in [0, 1). With a
    // magnitude of 1 the result is 0, so 0 and -0 are tried as well.
    const double whole =
        std::trunc(std::ldexp(static_cast<double>(random() >> 11), -53) * magnitude);
    values.push_back(random() % 2 == 0 ? whole : -whole);
  }
  for (const double value : values) {
    SCOPED_TRACE(value);
    EXPECT_EQ(FormatNumber(value), cutBack(value));
  }
}

TEST(FormatNumber, NonFiniteValuesGiveTextThatIsNotNumeric) {
  for (double value :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    const std::string text = FormatNumber(value);
    SCOPED_TRACE(text);
    EXPECT_FALSE(IsNumericText(text));
  }
}

// The formatter replaces printf so that no locale can change it; in the C locale both
// must agree digit for digit, rounding included.
TEST(FormatFixed, AgreesWithPrintfInTheCLocale) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> exponent(-40, 40);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  const double specials[] = {0.5,
                             1.5,
                             2.5,
                             0.125,
                             1e-7,
                             5e-7,
                             0.0000005,
                             1e308,
                             -1e308,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min()};
  // The longest text, -1e308 with 32 decimals, takes a sign, 309 digits, the point, the decimals
  // and the closing null: 344 characters.
  char buffer[512];
  for (int i = 0; i < 3000; ++i) {
    // The 11 is the length of specials and must change with it.
    const double value = i < 11 ? specials[i] : mantissa(random) * std::pow(10.0, exponent(random));
    for (int decimals : {6, 32}) {
      std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
      ASSERT_EQ(FormatFixed(value, decimals), buffer) << value;
    }
  }
}

TEST(SubstituteX, PutsNegativeNumbersInBrackets) {
  EXPECT_EQ(SubstituteX("1+x^2", -3, 6), "1+(-3.000000)^2");
  EXPECT_EQ(SubstituteX("sin(10*x)", 2.5, 6), "sin(10*2.500000)");
  // Negative zero counts as negative, so it is bracketed too, at each x.
  EXPECT_EQ(SubstituteX("x*x", -0.0, 1), "(-0.0)*(-0.0)");
  EXPECT_EQ(SubstituteX("x", 0.125, 32), "0.12500000000000000000000000000000");
  EXPECT_EQ(SubstituteX("e^2", -1, 6), "e^2");
}

}  // namespace
}  // namespace dervala
