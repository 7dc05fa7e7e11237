#include "device_context.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace dervala {
namespace {

QImage WhiteImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

bool IsWhite(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(255, 255, 255); }

int DarkPixelsInRows(const QImage& image, int firstRow, int lastRow) {
  int count = 0;
  for (int y = firstRow; y <= lastRow; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
  }
  return count;
}

TEST(DeviceContext, LinesLeaveOutTheirEndPoint) {
  QImage image = WhiteImage(20, 20);
  {
    DeviceContext dc(image);
    dc.SelectPen(Pen{Qt::black, 1});
    dc.MoveTo(2, 5);
    dc.LineTo(10, 5);
    dc.LineTo(10, 12);
    dc.MoveTo(15, 15);
    dc.LineTo(15, 15);  // to where it stands: nothing
  }
  for (int x = 2; x <= 10; ++x) {
    EXPECT_FALSE(IsWhite(image, x, 5)) << x;  // (10, 5) begins the second line
  }
  EXPECT_TRUE(IsWhite(image, 11, 5));
  EXPECT_FALSE(IsWhite(image, 10, 11));
  EXPECT_TRUE(IsWhite(image, 10, 12));
  EXPECT_TRUE(IsWhite(image, 15, 15));
}

// The pixels that are not white, as "x,y" in row order.
std::vector<std::string> DarkPixels(const QImage& image) {
  std::vector<std::string> pixels;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!IsWhite(image, x, y)) {
        pixels.push_back(std::to_string(x) + "," + std::to_string(y));
      }
    }
  }
  return pixels;
}

TEST(DeviceContext, ASteepLineSetsOnePixelPerRowFromItsStartUpToItsEnd) {
  QImage image = WhiteImage(20, 20);
  {
    DeviceContext dc(image);
    dc.SelectPen(Pen{Qt::black, 1});
    dc.MoveTo(5, 2);
    dc.LineTo(6, 12);
  }
  // Ten rows, the first five in the start's column, the end point (6, 12) left out.
  EXPECT_EQ(DarkPixels(image), (std::vector<std::string>{"5,2", "5,3", "5,4", "5,5", "5,6", "6,7",
                                                         "6,8", "6,9", "6,10", "6,11"}));

  // Upwards and three columns wide: step i of 8 goes round(2 i / 8) sideways, halves up.
  image = WhiteImage(20, 20);
  {
    DeviceContext dc(image);
    dc.SelectPen(Pen{Qt::black, 1});
    dc.MoveTo(3, 12);
    dc.LineTo(5, 4);
  }
  EXPECT_EQ(DarkPixels(image),
            (std::vector<std::string>{"5,5", "5,6", "4,7", "4,8", "4,9", "4,10", "3,11", "3,12"}));
}

TEST(DeviceContext, ConsecutiveLinesJoinWithoutAGap) {
  std::mt19937 random(4);
  std::uniform_int_distribution<int> row(0, 199);
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    QImage image = WhiteImage(60, 200);
    std::vector<int> rows;
    for (int column = 0; column < 60; ++column) {
      rows.push_back(row(random));
    }
    {
      DeviceContext dc(image);
      dc.SelectPen(Pen{Qt::black, 1});
      dc.MoveTo(0, rows[0]);
      for (int column = 1; column < 60; ++column) {
        dc.LineTo(column, rows[static_cast<std::size_t>(column)]);
      }
    }
    // Every point but the last is set, and the pixels of two neighbouring columns touch.
    for (int column = 0; column + 1 < 60; ++column) {
      SCOPED_TRACE(column);
      ASSERT_FALSE(IsWhite(image, column, rows[static_cast<std::size_t>(column)]));
      bool touch = false;
      for (int y = 0; y < 200 && !touch; ++y) {
        if (IsWhite(image, column, y)) {
          continue;
        }
        for (int next = std::max(0, y - 1); next <= std::min(199, y + 1); ++next) {
          touch = touch || !IsWhite(image, column + 1, next);
        }
      }
      EXPECT_TRUE(touch);
    }
  }
}

// On a 32-bit image lines and pixels are written into its memory; on any other the painter
// fills them. The pixels must be the same, within a clip and at two device pixels a pixel.
TEST(DeviceContext, LinesWrittenIntoTheImageAreThoseThePainterFills) {
  const std::vector<QColor> colors = {QColor(0, 192, 0), QColor(255, 0, 0), QColor(224, 224, 224),
                                      QColor(12, 34, 56)};
  for (const int ratio : {1, 2}) {
    for (const bool clipped : {false, true}) {
      const auto draw = [&](QImage::Format format) {
        QImage image(60 * ratio, 50 * ratio, format);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> coordinate(-30, 90);
        {
          DeviceContext dc(image);
          if (clipped) {
            dc.SetClipRect(QRect(7, 11, 31, 23));
          }
          for (std::size_t k = 0; k < 300; ++k) {
            dc.SelectPen(Pen{colors[k % colors.size()], 1});
            dc.MoveTo(coordinate(random), coordinate(random));
            dc.LineTo(coordinate(random), coordinate(random));
            dc.SetPixel(coordinate(random), coordinate(random), colors[(k + 1) % colors.size()]);
          }
        }
        return image.convertToFormat(QImage::Format_RGB32);
      };
      SCOPED_TRACE(testing::Message() << "ratio " << ratio << (clipped ? ", clipped" : ""));
      const QImage painted = draw(QImage::Format_RGB888);
      EXPECT_EQ(draw(QImage::Format_RGB32), painted);
      EXPECT_EQ(draw(QImage::Format_ARGB32_Premultiplied), painted);
    }
  }
}

TEST(DeviceContext, XorRectangleInvertsItsInsideAndTwiceRestoresIt) {
  QImage image = WhiteImage(20, 20);
  {
    DeviceContext dc(image);
    dc.FillRect(QRect(0, 0, 10, 20), QColor(10, 200, 30));
  }
  const QImage before = image;
  {
    DeviceContext dc(image);
    dc.SetRasterOperation(RasterOperation::kXor);
    dc.Rectangle(14, 0, 4, 20);  // given right to left
  }
  EXPECT_EQ(image.pixel(4, 10), before.pixel(4, 10));  // outline unchanged
  EXPECT_EQ(image.pixel(13, 10), before.pixel(13, 10));
  EXPECT_EQ(image.pixel(5, 10), qRgb(245, 55, 225));  // inside inverted
  EXPECT_EQ(image.pixel(12, 10), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(14, 10), before.pixel(14, 10));  // right edge excluded
  {
    DeviceContext dc(image);
    dc.SetRasterOperation(RasterOperation::kXor);
    dc.Rectangle(4, 0, 14, 20);
    dc.Rectangle(-1000000000, -5, 2000000000, 1 << 30);  // far outside, twice
    dc.Rectangle(-1000000000, -5, 2000000000, 1 << 30);
  }
  EXPECT_EQ(image, before);
}

TEST(DeviceContext, TextStandsWhereItsAlignmentPutsIt) {
  QImage image = WhiteImage(200, 100);
  {
    DeviceContext dc(image);
    dc.SetTextAlign(kTextAlignBottom | kTextAlignLeft);
    dc.TextOut(10, 30, "Hg");
    dc.SetTextAlign(kTextAlignCenter | kTextAlignTop);
    dc.TextOut(100, 60, "Hg");
  }
  EXPECT_GT(DarkPixelsInRows(image, 0, 29), 0);
  EXPECT_EQ(DarkPixelsInRows(image, 30, 59), 0);
  EXPECT_GT(DarkPixelsInRows(image, 60, 99), 0);
  int left = 0;
  int right = 0;
  for (int y = 60; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (qGray(image.pixel(x, y)) < 128) {
        (x < 100 ? left : right) += 1;
      }
    }
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
}

TEST(DeviceContext, MeasuresTextAsItDrawsIt) {
  QImage image = WhiteImage(300, 60);
  DeviceContext dc(image);
  const QSize extent = dc.GetTextExtent("-20, 32767.0");
  EXPECT_GT(extent.width(), 20);
  EXPECT_GT(extent.height(), 5);
  const QRect measured = dc.DrawText("-20, 32767.0", QRect(0, 0, 300, 60), true);
  EXPECT_EQ(measured, QRect(QPoint(0, 0), extent));
}

TEST(DeviceContext, PositionsFarOutsideDrawNothingAndDoNotFail) {
  QImage image = WhiteImage(50, 50);
  const QImage before = image;
  {
    DeviceContext dc(image);
    constexpr int kMost = std::numeric_limits<int>::max();
    constexpr int kLeast = std::numeric_limits<int>::min();
    dc.MoveTo(kLeast, kLeast);
    dc.LineTo(kLeast, kMost);
    dc.MoveTo(kMost, 0);
    dc.LineTo(kMost, 50);
    dc.TextOut(kMost, 10, "label");
    dc.SetPixel(kLeast, 3, Qt::black);
    dc.SetPixel(-1, 3, Qt::black);
  }
  EXPECT_EQ(image, before);
  {
    // A line from far away into the image still shows its visible part.
    DeviceContext dc(image);
    dc.MoveTo(-2000000000, 25);
    dc.LineTo(2000000000, 25);
  }
  EXPECT_FALSE(IsWhite(image, 0, 25));
  EXPECT_FALSE(IsWhite(image, 49, 25));
}

// The smooth line laid by its coverage into a 32-bit image against the painter's stroke of
// the same line on an image it cannot write into (24 bits a pixel).
QImage SmoothLines(QImage::Format format, const std::vector<std::vector<QPointF>>& lines,
                   const QRect& clip = QRect()) {
  QImage image(60, 50, format);
  image.fill(Qt::white);
  {
    DeviceContext dc(image);
    if (!clip.isNull()) {
      dc.SetClipRect(clip);
    }
    for (const std::vector<QPointF>& points : lines) {
      dc.DrawSmoothPolyline(points, QColor(255, 0, 0), 2);
    }
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

// How much of the line's colour a pixel took, 0 to 255 (the line is red over white).
int Ink(const QImage& image, int x, int y) { return 255 - qGreen(image.pixel(x, y)); }

TEST(DeviceContext, SmoothLinesLookAsThePaintersStroke) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-10, 70);
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<QPointF> points;
    for (int k = 0; k < 6; ++k) {
      points.emplace_back(coordinate(random), coordinate(random));
    }
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    const QImage laid = SmoothLines(QImage::Format_RGB32, {points});
    const QImage stroked = SmoothLines(QImage::Format_RGB888, {points});
    long long laidInk = 0;
    long long strokedInk = 0;
    int apart = 0;
    for (int y = 0; y < laid.height(); ++y) {
      for (int x = 0; x < laid.width(); ++x) {
        laidInk += Ink(laid, x, y);
        strokedInk += Ink(stroked, x, y);
        apart += std::abs(Ink(laid, x, y) - Ink(stroked, x, y)) > 64 ? 1 : 0;
        // Red over white, whatever covers it: never another hue.
        EXPECT_EQ(qRed(laid.pixel(x, y)), 255);
        EXPECT_EQ(qGreen(laid.pixel(x, y)), qBlue(laid.pixel(x, y)));
      }
    }
    // The same amount of colour in the same places: no gap, no doubled join, no missing end,
    // nothing shifted by half a pixel. The painter fills the inside of a sharp turn a little
    // more, in a few pixels.
    EXPECT_NEAR(static_cast<double>(laidInk), static_cast<double>(strokedInk), 0.04 * strokedInk);
    EXPECT_LE(apart, 12);
  }
}

TEST(DeviceContext, SmoothHorizontalLineCoversItsTwoRowsAndEndsRoundAlike) {
  for (const bool pieces : {false, true}) {
    SCOPED_TRACE(pieces ? "in short pieces" : "one segment");
    std::vector<QPointF> points;
    // From 10 to 40 on the boundary between rows 19 and 20; in pieces of a third of a pixel,
    // whose joins must not lay the line twice.
    const int count = pieces ? 90 : 1;
    for (int k = 0; k <= count; ++k) {
      points.emplace_back(10 + 30.0 * k / count, 20);
    }
    const QImage image = SmoothLines(QImage::Format_RGB32, {points});
    EXPECT_EQ(image, SmoothLines(QImage::Format_RGB32, {{QPointF(10, 20), QPointF(40, 20)}}));
    for (int x = 10; x < 40; ++x) {
      EXPECT_EQ(image.pixel(x, 19), qRgb(255, 0, 0)) << x;
      EXPECT_EQ(image.pixel(x, 20), qRgb(255, 0, 0)) << x;
      EXPECT_EQ(Ink(image, x, 18), 0) << x;
      EXPECT_EQ(Ink(image, x, 21), 0) << x;
    }
    // Round ends, the one at 10 a mirror of the one at 40, and both rows alike.
    for (int offset = 1; offset <= 3; ++offset) {
      EXPECT_EQ(Ink(image, 10 - offset, 19), Ink(image, 39 + offset, 19)) << offset;
      EXPECT_EQ(Ink(image, 10 - offset, 19), Ink(image, 10 - offset, 20)) << offset;
    }
    EXPECT_GT(Ink(image, 9, 19), 0);
    EXPECT_EQ(Ink(image, 7, 19), 0);
  }
}

TEST(DeviceContext, SmoothLinesStayInTheClipAndShowFromFarOutside) {
  const QRect clip(12, 8, 25, 30);
  const std::vector<std::vector<QPointF>> lines = {
      {QPointF(0, 0), QPointF(60, 50), QPointF(0, 45)},
      // From far outside on one side of the window to far outside on the other: the clip
      // comes back with ends far beyond the window, which must not hide the rest.
      {QPointF(30, 5.042141126209192e36), QPointF(30, -1.1716069151125105e37), QPointF(5, 30),
       QPointF(55, 31)}};
  const QImage whole = SmoothLines(QImage::Format_RGB32, lines);
  const QImage clipped = SmoothLines(QImage::Format_RGB32, lines, clip);
  for (int y = 0; y < whole.height(); ++y) {
    for (int x = 0; x < whole.width(); ++x) {
      EXPECT_EQ(clipped.pixel(x, y), clip.contains(x, y) ? whole.pixel(x, y) : qRgb(255, 255, 255))
          << x << "," << y;
    }
  }
  EXPECT_EQ(whole.pixel(6, 30), qRgb(255, 0, 0));
  EXPECT_EQ(whole.pixel(50, 30), qRgb(255, 0, 0));
}

// Beside a pole the values reach 1e30, where a point worked out along a segment has no
// digit left across the window's edge: the ends must come back on the edge.
TEST(DeviceContext, SmoothLinesNearAPoleShowWhatIsInTheWindowOnly) {
  const QImage blank = SmoothLines(QImage::Format_RGB32, {});
  // Both ends above the window, from tan(x)'s derivative: once a dot at the top edge.
  EXPECT_EQ(
      SmoothLines(QImage::Format_RGB32, {{QPointF(14.424808105122793, -8.5949826439691469e+30),
                                          QPointF(14.437500000000014, -128100872.33275618)}}),
      blank);
  // From far above to far below: the whole column, and nothing else.
  const QImage across =
      SmoothLines(QImage::Format_RGB32, {{QPointF(30, -2.8e32), QPointF(30, 7.5e8)}});
  for (int y = 0; y < across.height(); ++y) {
    EXPECT_EQ(across.pixel(29, y), qRgb(255, 0, 0)) << y;
    EXPECT_EQ(across.pixel(30, y), qRgb(255, 0, 0)) << y;
    EXPECT_EQ(Ink(across, 27, y), 0) << y;
    EXPECT_EQ(Ink(across, 32, y), 0) << y;
  }
}

TEST(DeviceContext, ScalesLogicalPixelsOnAHighDensityImage) {
  QImage image(40, 40, QImage::Format_RGB32);
  image.setDevicePixelRatio(2);
  image.fill(Qt::white);
  {
    DeviceContext dc(image);
    EXPECT_EQ(dc.Size(), QSize(20, 20));
    dc.SetPixel(5, 5, Qt::black);
  }
  EXPECT_FALSE(IsWhite(image, 10, 10));
  EXPECT_FALSE(IsWhite(image, 11, 11));
  EXPECT_TRUE(IsWhite(image, 12, 12));
}

// A red line under the text stops short of its glyphs, at 100% and 200%, and the same
// text gives the same pixels every time.
TEST(DeviceContext, TextOnAHaloKeepsLinesOffItsGlyphs) {
  for (const qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    const auto draw = [ratio] {
      QImage image(QSize(80, 30) * ratio, QImage::Format_RGB32);
      image.setDevicePixelRatio(ratio);
      image.fill(Qt::white);
      DeviceContext dc(image);
      dc.FillRect(QRect(0, 14, 80, 2), Qt::red);
      dc.SetTextColor(Qt::black);
      dc.TextOutWithHalo(10, 8, "root", Qt::white, 2);
      return image;
    };
    const QImage image = draw();
    EXPECT_EQ(image, draw());
    int redNearText = 0;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor color = image.pixelColor(x, y);
        dark += qGray(color.rgb()) < 100 ? 1 : 0;
        // A red pixel with a dark one less than a pixel and a half away.
        if (color.red() > 200 && color.green() < 60) {
          for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
              const QPoint next(x + dx, y + dy);
              redNearText += image.rect().contains(next) && qGray(image.pixel(next)) < 100 &&
                                     image.pixelColor(next).red() < 100
                                 ? 1
                                 : 0;
            }
          }
        }
      }
    }
    EXPECT_GT(dark, 10 * ratio * ratio);
    EXPECT_EQ(redNearText, 0);
    // Away from the text the line is whole.
    EXPECT_EQ(image.pixelColor(QPoint(75, 14) * ratio), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(QPoint(2, 15) * ratio), QColor(Qt::red));
  }
}

}  // namespace
}  // namespace dervala
