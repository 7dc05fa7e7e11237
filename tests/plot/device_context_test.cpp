#include "device_context.h"

#include <gtest/gtest.h>

#include <QImage>
#include <limits>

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

}  // namespace
}  // namespace dervala
