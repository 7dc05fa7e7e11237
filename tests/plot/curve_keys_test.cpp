// The plot's keyboard: its focus frame, the menu from the keyboard, and the trace moved by
// the arrows; keys sent to the widget that has the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "curve.h"
#include "differentiate/differentiate.h"
#include "language/language.h"
#include "plot_overlays.h"
#include "plot_test_support.h"

namespace dervala {
namespace {

const QSize kSize(400, 300);

class PlotKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    m_curve = ShowCurveOn(m_profile, kSize, -3, 3);
    ASSERT_NE(m_curve, nullptr);
    m_curve->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_curve.get()));
    m_curve->AddExpression("x^3-3*x");
    m_curve->setFocus();
    QApplication::processEvents();
  }

  static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
  }

  MemoryProfile m_profile;
  std::unique_ptr<CCurve> m_curve;
};

// The frame is drawn on the screen only, in the highlight colour, while the plot has the
// keys; the client image stays as drawn.
TEST_F(PlotKeys, AFocusFrameShowsWhileThePlotHasTheKeys) {
  ASSERT_EQ(QApplication::focusWidget(), m_curve.get());
  const QColor highlight = m_curve->palette().color(QPalette::Highlight);
  const QImage focused = m_curve->grab().toImage();
  EXPECT_EQ(focused.pixelColor(0, 150), highlight);
  EXPECT_EQ(focused.pixelColor(200, kSize.height() - 1), highlight);
  EXPECT_NE(m_curve->ClientImage().pixelColor(0, 150), highlight);
  m_curve->clearFocus();
  QApplication::processEvents();
  EXPECT_NE(m_curve->grab().toImage().pixelColor(0, 150), highlight);
}

TEST_F(PlotKeys, ShiftF10AndTheMenuKeyOpenTheMenu) {
  for (const auto& [key, modifiers] :
       {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
    SCOPED_TRACE(key);
    m_curve->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_curve.get()));
    QString first;
    QTimer::singleShot(0, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        first = menu->actions().front()->text();
        menu->close();
      }
    });
    Key(key, modifiers);
    EXPECT_EQ(first, "&Function");
  }
}

// With Trace on, Left and Right step the trace by a column and Shift by ten, and the range
// stays; a mark is read exactly only in its own column. Off, they move the range.
TEST_F(PlotKeys, LeftAndRightWithTraceMoveTheTraceByAColumn) {
  m_curve->SetMarkPoints(true);
  QTest::mouseMove(m_curve.get(), QPoint(100, 80));
  Key(Qt::Key_T);
  ASSERT_TRUE(m_curve->Trace());
  // The readout's x, read back, is nearer this column's x than its neighbours'.
  const auto xOf = [this](int column) {
    const std::string& shown = m_curve->ShownReadout();
    const double x = ReadNumber(shown.substr(shown.find("x = ") + 4));
    const double here = std::fabs(x - m_curve->View().XAt(column, kSize.width()));
    for (const int next : {column - 1, column + 1}) {
      if (std::fabs(x - m_curve->View().XAt(next, kSize.width())) <= here) {
        return std::string("column ") + std::to_string(next);
      }
    }
    return shown.substr(0, shown.find(','));
  };
  Key(Qt::Key_Right);
  EXPECT_EQ(xOf(101).rfind("x = ", 0), 0u) << m_curve->ShownReadout();
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(xOf(111).rfind("x = ", 0), 0u) << m_curve->ShownReadout();
  Key(Qt::Key_Left);
  EXPECT_EQ(xOf(110).rfind("x = ", 0), 0u) << m_curve->ShownReadout();
  EXPECT_EQ(m_curve->MinX(), -3);
  EXPECT_EQ(m_curve->MaxX(), 3);
  // The maximum at x = -1 is in column 133: the steps pass the columns beside it and stop
  // on it.
  for (int step = 0; step < 132 - 110; ++step) {
    Key(Qt::Key_Right);
  }
  EXPECT_EQ(xOf(132).rfind("x = ", 0), 0u) << m_curve->ShownReadout();
  Key(Qt::Key_Right);
  EXPECT_EQ(m_curve->ShownReadout().rfind("maximum", 0), 0u) << m_curve->ShownReadout();
  Key(Qt::Key_Right);
  EXPECT_EQ(xOf(134).rfind("x = ", 0), 0u) << m_curve->ShownReadout();
  // At the edge the trace stays.
  for (int step = 0; step < 20; ++step) {
    Key(Qt::Key_Left, Qt::ShiftModifier);
  }
  EXPECT_EQ(xOf(0).rfind("x = ", 0), 0u) << m_curve->ShownReadout();
  Key(Qt::Key_T);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_NEAR(m_curve->MinX(), -2.4, 1e-12);
}

}  // namespace
}  // namespace dervala
