/*
 * Runs the engine while the process uses a locale with a decimal comma and checks that numbers,
 * results and listings still have points. The fixture loads the locale, skips the test where that
 * is impossible, and confirms through snprintf that the comma is really in effect. Teardown puts
 * the "C" locale back, since the setting is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "decimal_comma_locale.h"
#include "differentiate/differentiate.h"
#include "language/language.h"

namespace dervala {
namespace {

// A Qt program takes the user's locale, and under de_DE printf writes "2,5" and strtod
// stops at "2.5"'s point. The engine must read and write the same texts under any locale.
class UnderADecimalCommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!m_locale.Available()) {
      GTEST_SKIP() << "localedef cannot compile de_DE.UTF-8 on this machine";
    }
#ifndef _WIN32
    // Must come before setlocale, which consults LOCPATH when it looks for the compiled locale.
    setenv("LOCPATH", m_locale.Folder().c_str(), 1);
#endif
    if (std::setlocale(LC_ALL, DecimalCommaLocale::kName) == nullptr) {
      GTEST_SKIP() << "could not load " << DecimalCommaLocale::kName;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 2.5);
    ASSERT_STREQ(buffer, "2,5") << "the decimal-comma locale is not in effect";
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
#ifndef _WIN32
    unsetenv("LOCPATH");
#endif
  }

 private:
  DecimalCommaLocale m_locale;
};

TEST_F(UnderADecimalCommaLocale, ReadsAndWritesNumbersWithAPoint) {
  EXPECT_EQ(FormatNumber(2.5), "2.5");
  EXPECT_EQ(FormatFixed(-3, 6), "-3.000000");
  EXPECT_EQ(ReadNumber("2.5"), 2.5);
  EXPECT_EQ(ReadNumber("1.5e1"), 15);
  EXPECT_EQ(SubstituteX("x^2", -0.5, 6), "(-0.500000)^2");
  double value = 0;
  ASSERT_EQ(EvaluateAt("0.5*3+sin(0.25)-0.25", value), 0);
  // Switches locale halfway to get a reference from the same text. The values must be exactly
  // equal: a parser that stopped at the point would read 0.5 as 0.
  std::setlocale(LC_ALL, "C");
  double inC = 0;
  ASSERT_EQ(EvaluateAt("0.5*3+sin(0.25)-0.25", inC), 0);
  EXPECT_EQ(value, inC);
}

TEST_F(UnderADecimalCommaLocale, WritesTheSameResultsAndListings) {
  const FormedText calculated = Calculate("x*2.5+sin(0.5)", {.listings = true});
  EXPECT_EQ(calculated.text, "(x*2.5)+0.479426");
  EXPECT_EQ(calculated.listing, "+\r\n*\r\nc(x) = x\r\nc(2.5) = 2.5\r\nc(sin(0.5)) = 0.479426\r\n");
  EXPECT_EQ(Differentiate("x^2.5").text, "2.5*x^1.5");
}

}  // namespace
}  // namespace dervala
