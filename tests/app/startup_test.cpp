#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTest>
#include <QWidget>

#include "after_first_paint.h"
#include "application_icon.h"
#include "held_profile.h"
#include "icon_images.h"
#include "profile.h"

namespace dervala {
namespace {

QImage Drawn(const QPixmap& pixmap) {
  return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The sizes that the build drew are what the SVG gives now, pixel for pixel, and so is any
// other size and the disabled icon: the window shows what it showed when it drew the SVG
// as it opened.
TEST(ApplicationIcon, GivesTheSvgsPixelsAtThePreparedSizesAndAtAnyOther) {
  const QIcon icon = ApplicationIcon();
  QSvgRenderer svg(QStringLiteral(":/dervala/dervala.svg"));
  ASSERT_TRUE(svg.isValid());
  QList<QSize> offered;
  for (const int size : kIconSizes) {
    offered.append(QSize(size, size));
  }
  EXPECT_EQ(icon.availableSizes(), offered);
  for (const int size : {16, 24, 32, 40, 48, 64, 128, 256, 300}) {
    SCOPED_TRACE(size);
    const QSize square(size, size);
    const QImage expected = DrawIconImage(svg, square);
    EXPECT_EQ(Drawn(icon.pixmap(square, 1.0)), expected);
    QImage disabled = expected;
    {
      QPainter painter(&disabled);
      FadeDisabledIcon(painter, disabled.rect());
    }
    EXPECT_NE(disabled, expected);
    EXPECT_EQ(Drawn(icon.pixmap(square, 1.0, QIcon::Disabled)), disabled);
  }
}

// What is written while held is read back as written and reaches the store, in its order,
// only when released (at the latest when the held profile ends); after that every write
// goes straight through.
TEST(HeldProfile, KeepsWritesUntilReleasedThenWritesThemInOrder) {
  MemoryProfile stored;
  stored.WriteProfileString("Options", "Kept", "stored");
  {
    HeldProfile held(stored);
    held.WriteProfileInt("Options\\Curve", "FirstTime", 0);
    held.WriteProfileString("Options\\Curve", "MinX", "-20");
    held.WriteProfileString("Options\\Curve", "MinX", "-5");
    EXPECT_EQ(held.GetProfileInt("Options\\Curve", "FirstTime", 1), 0);
    EXPECT_EQ(held.GetProfileString("Options\\Curve", "MinX"), "-5");
    EXPECT_EQ(held.GetProfileString("Options", "Kept"), "stored");
    EXPECT_FALSE(stored.Holds("Options\\Curve", "FirstTime"));
    EXPECT_FALSE(stored.Holds("Options\\Curve", "MinX"));

    held.Release();
    EXPECT_EQ(stored.GetProfileInt("Options\\Curve", "FirstTime", 1), 0);
    EXPECT_EQ(stored.GetProfileString("Options\\Curve", "MinX"), "-5");
    held.WriteProfileInt("Options", "Tab", 3);
    EXPECT_EQ(stored.GetProfileInt("Options", "Tab", 0), 3);
    stored.WriteProfileString("Options", "Kept", "changed");
    EXPECT_EQ(held.GetProfileString("Options", "Kept"), "changed");
    held.Release();
    EXPECT_EQ(stored.GetProfileString("Options\\Curve", "MinX"), "-5");
  }
  {
    HeldProfile held(stored);
    held.WriteProfileInt("Options", "Tab", 5);
    EXPECT_EQ(stored.GetProfileInt("Options", "Tab", 0), 3);
  }
  EXPECT_EQ(stored.GetProfileInt("Options", "Tab", 0), 5);
}

TEST(AfterFirstPaint, RunsOnceAfterTheWidgetsFirstPaint) {
  QWidget widget;
  widget.resize(120, 80);
  int runs = 0;
  new AfterFirstPaint(widget, [&runs] { ++runs; });
  QCoreApplication::processEvents();
  EXPECT_EQ(runs, 0);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  EXPECT_TRUE(QTest::qWaitFor([&runs] { return runs == 1; }));
  widget.repaint();
  widget.update();
  QTest::qWait(20);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace dervala
