/*
 * Checks the arithmetic that ties a plot window's pixels to its coordinates, and the choice and
 * use of printf-style formats for number labels. Positions run from pixel to value and back, with
 * row 0 at the top. Results are compared exactly, so a change in rounding or in the order of
 * operations can fail a test. The tests share only constants and can run in any order.
 */
#include "plot_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace dervala {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(PlotGeometry, MapsColumnsAndRowsBothWays) {
  // The default range in a 400 x 300 window.
  EXPECT_EQ(XOfColumn(-20, 20, 0, 400), -20);
  EXPECT_EQ(XOfColumn(-20, 20, 200, 400), 0);
  EXPECT_EQ(XOfColumn(-20, 20, 400, 400), 20);
  // Columns outside the window extrapolate instead of clamping: -20 + 40 * -100 / 400 = -30.
  EXPECT_EQ(XOfColumn(-20, 20, -100, 400), -30);
  EXPECT_EQ(ColumnOfX(0, -20, 20, 400), 200);
  EXPECT_EQ(ColumnOfX(-16, -20, 20, 400), 40);
  EXPECT_EQ(ColumnOfX(-20.05, -20, 20, 400), 0);  // -0.5 truncates toward zero
  EXPECT_EQ(RowOfValue(10, 10, 300), 0);
  EXPECT_EQ(RowOfValue(0, 10, 300), 150);
  EXPECT_EQ(RowOfValue(-10, 10, 300), 300);
  EXPECT_EQ(RowOfValue(10 * (1 + 1.0 / 300), 10, 300), 0);  // row -0.5 is drawn at 0
  EXPECT_EQ(RowOfValue(5, -10, 300), 225);                  // a negative scale turns the plot over
  EXPECT_EQ(ValueOfRow(0, 32767, 300), 32767);
  EXPECT_EQ(ValueOfRow(150, 32767, 300), 0);
  EXPECT_EQ(ValueOfRow(300, 32767, 300), -32767);
}

TEST(PlotGeometry, PositionsWithoutAFiniteThirtyTwoBitValueAreNone) {
  EXPECT_EQ(RowOfValue(1, 0, 300), std::nullopt);  // a zero scale
  // 0/0 is NaN, whereas 1/0 above is infinite.
  EXPECT_EQ(RowOfValue(0, 0, 300), std::nullopt);
  EXPECT_EQ(RowOfValue(kNaN, 10, 300), std::nullopt);
  // Both arguments are finite, but their quotient overflows the double.
  EXPECT_EQ(RowOfValue(-1e300, 1e-300, 300), std::nullopt);
  EXPECT_EQ(ColumnOfX(1, 5, 5, 400), std::nullopt);  // an empty x range
  EXPECT_EQ(ColumnOfX(5, 5, 5, 400), std::nullopt);
  EXPECT_EQ(ColumnOfX(0, -kInfinity, kInfinity, 400), std::nullopt);
  // Finite, at about 2e12, yet too large for 32 bits.
  EXPECT_EQ(ColumnOfX(1e10, -1, 1, 400), std::nullopt);
}

// The step's sign is ignored. Exact powers of ten below 1 take one decimal more: 0.1 gives two,
// 0.15 only one. Decimals stop at 32, also for NaN and infinity.
TEST(PlotGeometry, LabelFormatReachesTheFirstNonzeroDecimalOfTheStep) {
  const struct {
    double step;
    const char* format;
  } cases[] = {
      {4, "%.0f"},    {0, "%.0f"},      {-8, "%.0f"},    {0.4, "%.1f"},
      {2.5, "%.1f"},  {0.15, "%.1f"},   {12.34, "%.1f"}, {-0.25, "%.1f"},
      {0.1, "%.2f"},  {0.05, "%.2f"},   {0.01, "%.3f"},  {6553.4, "%.1f"},
      {1e-7, "%.8f"}, {1e-40, "%.32f"}, {kNaN, "%.32f"}, {kInfinity, "%.32f"},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.step);
    EXPECT_EQ(LabelFormat(example.step), example.format);
  }
}

TEST(PlotGeometry, FormatLabelWritesWithTheBuiltFormatsOnly) {
  EXPECT_EQ(FormatLabel("%.0f", 12.4), "12");
  EXPECT_EQ(FormatLabel("%.1f", 3456.66), "3456.7");
  // Rounding to zero keeps the sign.
  EXPECT_EQ(FormatLabel("%.0f", -0.4), "-0");
  EXPECT_EQ(FormatLabel("%.2f", kNaN), "nan");
  EXPECT_EQ(FormatLabel("%.3f", -kInfinity), "-inf");
  EXPECT_EQ(FormatLabel("%.32f", 0.125), "0.12500000000000000000000000000000");
  // 301 digits, the point and one decimal.
  EXPECT_EQ(FormatLabel("%.1f", 1e300).size(), 303u);
  // Before the first paint there is no format, and nothing else is a format here.
  for (const char* format : {"", "%s", "%n", "%.99f", "%.1e", "%.-1f", "%.f", "x%.1f"}) {
    SCOPED_TRACE(format);
    // A refused format yields an empty label.
    EXPECT_EQ(FormatLabel(format, 1.5), "");
  }
}

}  // namespace
}  // namespace dervala
