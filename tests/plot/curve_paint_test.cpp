#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <string>
#include <vector>

#include "curve.h"
#include "differentiate/differentiate.h"
#include "plot_geometry.h"
#include "plot_test_support.h"

namespace dervala {
namespace {

constexpr const char* kSection = "Options\\Curve";
const QSize kSize(400, 300);

class CurvePaint : public ::testing::Test {
 protected:
  // The default range, -20 to 20 with the limit 32767, unless a test says otherwise.
  CCurve& Curve(const std::vector<std::string>& expressions) {
    CCurve& curve = *m_curves.emplace_back(std::make_unique<CCurve>(m_profile));
    for (const std::string& text : expressions) {
      curve.AddExpression(text);
    }
    return curve;
  }

  MemoryProfile m_profile;
  std::vector<std::unique_ptr<CCurve>> m_curves;
};

TEST_F(CurvePaint, FitRangeKeepsAnAllValidRangeAndScalesToTheLastRaisedPeak) {
  CCurve& curve = Curve({"x"});
  RenderCurve(curve, kSize);
  EXPECT_TRUE(curve.RangeFitted());
  EXPECT_EQ(curve.MinX(), -20);
  EXPECT_EQ(curve.MaxX(), 20);
  // |x| is largest in the first column; nothing later passes 4/3 of it.
  EXPECT_EQ(curve.MaxY(), 20.0 * 4 / 3);
}

TEST_F(CurvePaint, FitRangeShrinksToTheStretchWithValuesPlusATenth) {
  CCurve& curve = Curve({"sqrt(x)"});
  RenderCurve(curve, kSize);
  const double first = 0;  // column 200
  const double last = XOfColumn(-20, 20, 399, 400);
  EXPECT_EQ(curve.MinX(), first - (last - first) / 10);
  EXPECT_EQ(curve.MaxX(), last + (last - first) / 10);
  EXPECT_GE(curve.MaxY(), std::sqrt(last) - 1e-6);
  EXPECT_LE(curve.MaxY(), std::sqrt(last) * 4 / 3 + 1e-6);
}

TEST_F(CurvePaint, FitRangeAroundASingleValidPoint) {
  // Only x = 0 has a value. (A leading sign binds tighter than "^", so -x^2 would be
  // the square of -x and have a root everywhere.)
  CCurve& curve = Curve({"sqrt(0-x*x)"});
  RenderCurve(curve, kSize);
  EXPECT_EQ(curve.MinX(), 0 - (20.0 - 0) / 10);
  EXPECT_EQ(curve.MaxX(), 20 + (20.0 - 0) / 10);
  EXPECT_EQ(curve.MaxY(), 0);
}

TEST_F(CurvePaint, FitRangeWithoutValuesWidensAndDrawsNoCurve) {
  for (const char* text : {"sqrt(-1-x^2)", "0*x"}) {
    SCOPED_TRACE(text);
    CCurve& curve = Curve({text});
    const QImage image = RenderCurve(curve, kSize);
    const bool noValue = std::string(text) != "0*x";
    EXPECT_EQ(curve.MinX(), noValue ? -24 : -20);
    EXPECT_EQ(curve.MaxX(), noValue ? 24 : 20);
    EXPECT_EQ(curve.MaxY(), 0);
    for (int x = 0; x < kSize.width(); ++x) {
      ASSERT_EQ(CountInColumn(image, x, 270, kGreen), 0) << x;
    }
    EXPECT_EQ(PixelAt(image, 10, kSize.height() / 2), kBlack);  // the grid is still drawn
  }
}

TEST_F(CurvePaint, FitRangeDropsOutliersAboveTheLimit) {
  m_profile.WriteProfileInt(kSection, "FirstTime", 0);
  m_profile.WriteProfileString(kSection, "MaxY", "10");
  CCurve& curve = Curve({"x"});
  RenderCurve(curve, kSize);
  // Valid from column 100 (x = -10) to column 300 (x = 10).
  EXPECT_EQ(curve.MinX(), -12);
  EXPECT_EQ(curve.MaxX(), 12);
  EXPECT_EQ(curve.MaxY(), 10.0 * 4 / 3);
}

TEST_F(CurvePaint, GridAxesAndLabelsOfTheDefaultRange) {
  CCurve& curve = Curve({});
  const QImage image = RenderCurve(curve, kSize);
  EXPECT_EQ(curve.FormatX(), "%.0f");
  EXPECT_EQ(curve.FormatY(), "%.1f");
  EXPECT_FALSE(curve.RangeFitted());  // nothing to plot, nothing fitted
  // The y axis is column 200, the x axis row 150; grid lines every 40 columns and 30 rows.
  EXPECT_EQ(PixelAt(image, 200, 20), kBlack);
  EXPECT_EQ(PixelAt(image, 200, 280), kBlack);
  EXPECT_EQ(PixelAt(image, 30, 150), kBlack);
  EXPECT_EQ(PixelAt(image, 390, 150), kBlack);
  EXPECT_EQ(PixelAt(image, 40, 20), kGrey);
  EXPECT_EQ(PixelAt(image, 360, 280), kGrey);
  EXPECT_EQ(PixelAt(image, 0, 20), kGrey);
  EXPECT_EQ(PixelAt(image, 20, 30), kGrey);
  EXPECT_EQ(PixelAt(image, 20, 270), kGrey);
  EXPECT_EQ(PixelAt(image, 20, 31), QColor(Qt::white));
  EXPECT_EQ(PixelAt(image, 399, 20), QColor(Qt::white));  // 20 itself gets no line
  // Labels: dark text hangs below the x axis, and stands right of the y axis.
  int below = 0;
  int beside = 0;
  for (int y = 151; y < 170; ++y) {
    for (int x = 230; x < 250; ++x) {
      below += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    }
  }
  for (int y = 15; y < 30; ++y) {
    for (int x = 202; x < 240; ++x) {
      beside += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    }
  }
  EXPECT_GT(below, 0);
  EXPECT_GT(beside, 0);
}

TEST_F(CurvePaint, CurvesInTheirColoursWithGapsWhereThereIsNoValue) {
  CCurve& curve = Curve({"x^2", "2*x"});
  const QImage image = RenderCurve(curve, kSize);
  ASSERT_EQ(curve.MaxY(), 400.0 * 4 / 3);
  const int greenRow = *RowOfValue(100, curve.MaxY(), kSize.height());
  const int redRow = *RowOfValue(20, curve.MaxY(), kSize.height());
  EXPECT_EQ(PixelAt(image, 300, greenRow), kGreen);  // x = 10
  EXPECT_EQ(PixelAt(image, 300, redRow), kRed);
  // The caption: the green statement, then the derivative in red.
  int captionRed = 0;
  int captionGreen = 0;
  for (int y = kSize.height() - 20; y < kSize.height(); ++y) {
    for (int x = 0; x < 200; ++x) {
      captionRed += PixelAt(image, x, y) == kRed ? 1 : 0;
      captionGreen += PixelAt(image, x, y) == kGreen ? 1 : 0;
    }
  }
  EXPECT_GT(captionGreen, 0);
  EXPECT_GT(captionRed, 0);

  // With a fixed range, log(x) has no value left of the y axis.
  CCurve& logarithm = Curve({"log(x)"});
  RenderCurve(logarithm, kSize);
  logarithm.SetRange(-20, 20, 4);
  const QImage gaps = RenderCurve(logarithm, kSize);
  for (int x = 0; x <= 200; ++x) {
    ASSERT_EQ(CountInColumn(gaps, x, 270, kGreen), 0) << x;
  }
  const int row = *RowOfValue(std::log(10.0), 4, kSize.height());
  EXPECT_EQ(PixelAt(gaps, 300, row), kGreen);
}

TEST_F(CurvePaint, SubstitutionKeepsTheMeaningOfANegativeX) {
  // 1+x^2 is drawn as 1 + x squared on both sides of 0, so the curve is symmetric.
  CCurve& curve = Curve({"1+x^2"});
  const QImage image = RenderCurve(curve, kSize);
  for (const int offset : {40, 100, 180}) {
    SCOPED_TRACE(offset);
    const double x = 20.0 * offset / 200;
    const int row = *RowOfValue(1 + x * x, curve.MaxY(), kSize.height());
    EXPECT_EQ(PixelAt(image, 200 + offset, row), kGreen);
    EXPECT_EQ(PixelAt(image, 200 - offset, row), kGreen);
  }
}

TEST_F(CurvePaint, PointModeDrawsOnePixelPerColumnAndLineModeJoinsThem) {
  const std::string text = "sin(3*x)";
  CCurve& lines = Curve({text});
  const QImage joined = RenderCurve(lines, kSize);
  CCurve& points = Curve({text});
  points.SetDrawLines(false);
  const QImage separate = RenderCurve(points, kSize);
  int joinedPixels = 0;
  int separatePixels = 0;
  for (int x = 0; x < kSize.width(); ++x) {
    const int inColumn = CountInColumn(separate, x, 270, kGreen);
    ASSERT_LE(inColumn, 1) << x;
    separatePixels += inColumn;
    joinedPixels += CountInColumn(joined, x, 270, kGreen);
  }
  EXPECT_GT(separatePixels, 300);
  EXPECT_GT(joinedPixels, 2 * separatePixels);  // the steep stretches are joined up
  // Lines leave out their end point: the last point of the polyline stays empty.
  double value = 0;
  ASSERT_EQ(EvaluateAtX(text, XOfColumn(-20, 20, 399, 400), 32, value), 0);
  const int lastRow = *RowOfValue(value, lines.MaxY(), kSize.height());
  EXPECT_NE(PixelAt(joined, 399, lastRow), kGreen);
  EXPECT_EQ(PixelAt(separate, 399, lastRow), kGreen);
}

// A continuous curve is drawn without a break: every sampled point but the last is set,
// and the drawn pixels of every two neighbouring columns (the last aside) touch. The
// examples are plots that `dervala plot` drew with up to fifty breaks before lines were
// set pixel by pixel.
TEST_F(CurvePaint, ContinuousCurvesAreDrawnWithoutBreaks) {
  const QSize size(800, 600);
  const int captionTop = size.height() - 24;
  const struct {
    std::vector<std::string> texts;
    QColor color;  // of the last text, which is drawn over the others
  } cases[] = {
      {{"x^3"}, kGreen},
      // What `dervala plot 'sin(x)' --derivative` draws.
      {{"sin(x)", "cos(x)"}, kRed},
      {{"sin(10*x)"}, kGreen},
      {{"sin(10*x)", "10*cos(10*x)"}, kRed},
      {{"1/(1+x^2)"}, kGreen},
      {{"x^2", "2*x"}, kRed},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.texts.back());
    CCurve& curve = Curve(example.texts);
    const QImage image = RenderCurve(curve, size);
    ASSERT_EQ(curve.MinX(), -20);  // every point has a value, so the range is kept
    std::vector<int> rows;
    for (int column = 0; column < size.width(); ++column) {
      double value = 0;
      ASSERT_EQ(
          EvaluateAtX(example.texts.back(), XOfColumn(-20, 20, column, size.width()), 32, value),
          0);
      rows.push_back(*RowOfValue(value, curve.MaxY(), size.height()));
      ASSERT_LT(rows.back(), captionTop) << column;  // clear of the caption
    }
    const auto drawn = [&](int x, int y) {
      return y >= 0 && y < captionTop && PixelAt(image, x, y) == example.color;
    };
    // The last column holds only what the line to the last point sets before it.
    int breaks = 0;
    for (int column = 0; column + 2 < size.width(); ++column) {
      SCOPED_TRACE(column);
      EXPECT_TRUE(drawn(column, rows[static_cast<std::size_t>(column)]));
      bool touch = false;
      for (int y = 0; y < captionTop && !touch; ++y) {
        touch = drawn(column, y) &&
                (drawn(column + 1, y - 1) || drawn(column + 1, y) || drawn(column + 1, y + 1));
      }
      breaks += touch ? 0 : 1;
    }
    EXPECT_EQ(breaks, 0);
  }
}

TEST_F(CurvePaint, TheCaptionShowsOneTextOrTheDerivativeStatement) {
  // Only the caption is green in the bottom rows when the curve stays above them.
  const auto captionWidth = [&](const std::vector<std::string>& texts) {
    CCurve& curve = Curve(texts);
    const QImage image = RenderCurve(curve, kSize);
    int rightmost = -1;
    for (int y = kSize.height() - 16; y < kSize.height(); ++y) {
      for (int x = 0; x < kSize.width(); ++x) {
        if (PixelAt(image, x, y) == kGreen || PixelAt(image, x, y) == kRed) {
          rightmost = std::max(rightmost, x);
        }
      }
    }
    return rightmost;
  };
  const int one = captionWidth({"1+0*x"});
  const int two = captionWidth({"1+0*x", "0"});
  const int three = captionWidth({"1+0*x", "0", "0"});
  EXPECT_GT(one, 5);
  EXPECT_GT(two, one + 20);  // "d(1+0*x)/dx = 0"
  EXPECT_EQ(three, -1);      // more than two texts: no caption
}

}  // namespace
}  // namespace dervala
