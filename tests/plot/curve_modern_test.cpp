// The modern drawing in the window: how it is switched on and remembered, its legend with
// the tooltip, its band and its readout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "curve.h"
#include "options_dialog.h"
#include "plot_test_support.h"

namespace dervala {
namespace {

constexpr const char* kSection = "Options\\Curve";

class ModernWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    m_curve = ShowCurve(m_profile, QSize(400, 300));
    ASSERT_NE(m_curve, nullptr);
    m_curve->AddExpression("sin(x)");
    QApplication::processEvents();
  }

  // What a fresh window of the same profile paints.
  QImage FreshPaint() {
    CCurve fresh(m_profile);
    fresh.AddExpression("sin(x)");
    return RenderCurve(fresh, QSize(400, 300));
  }

  MemoryProfile m_profile;
  std::unique_ptr<CCurve> m_curve;
};

TEST_F(ModernWindow, IsOffByDefaultAndTheMenuSwitchesItAndTheProfileKeepsIt) {
  EXPECT_FALSE(m_curve->ModernDrawing());
  EXPECT_FALSE(m_profile.Holds(kSection, "ModernDrawing"));
  const QImage specified = m_curve->ClientImage();
  const double specifiedMaxY = m_curve->MaxY();

  m_curve->OnCommand(kModernDrawingCommand);
  EXPECT_TRUE(m_curve->ModernDrawing());
  EXPECT_EQ(m_profile.GetProfileInt(kSection, "ModernDrawing", -1), 1);
  // x as it was, y fitted anew to the bulk: sin(x) from -1 to 1 and a twentieth beside.
  EXPECT_EQ(m_curve->MinX(), -20);
  EXPECT_EQ(m_curve->MaxX(), 20);
  EXPECT_NEAR(m_curve->MaxY(), 1.1, 0.01);
  EXPECT_NE(m_curve->ClientImage(), specified);
  EXPECT_EQ(m_curve->ClientImage(), FreshPaint());  // a new window starts modern

  m_curve->OnCommand(kModernDrawingCommand);
  EXPECT_FALSE(m_curve->ModernDrawing());
  EXPECT_EQ(m_profile.GetProfileInt(kSection, "ModernDrawing", -1), 0);
  EXPECT_EQ(m_curve->MaxY(), specifiedMaxY);
  EXPECT_EQ(m_curve->ClientImage(), specified);
}

TEST_F(ModernWindow, TheOptionsDialogSwitchesItWithItsCheckBox) {
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<COptionsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->ModernDrawingCheck()->isChecked());
    dialog->ModernDrawingCheck()->setChecked(true);
    QTest::mouseClick(dialog->findChildren<QPushButton*>()[0], Qt::LeftButton);
  });
  m_curve->OnCommand(kOptionsCommand);
  EXPECT_TRUE(m_curve->ModernDrawing());
  EXPECT_EQ(m_profile.GetProfileInt(kSection, "ModernDrawing", -1), 1);
  EXPECT_EQ(m_curve->MinX(), -20);  // nothing else changed
  EXPECT_FALSE(m_curve->HasPreviousRange());
}

TEST_F(ModernWindow, TheLegendStaysInTheWindowAndItsFullTextIsATooltip) {
  m_curve->SetModernDrawing(true);
  std::string text = "x";
  for (int term = 0; term < 20; ++term) {
    text += "+sin(x)";
  }
  m_curve->ClearExpressions();
  m_curve->AddExpression("sin(" + text + ")");
  m_curve->AddExpression("cos(x)");
  QApplication::processEvents();
  const QRect legend = m_curve->LegendRect();
  ASSERT_FALSE(legend.isEmpty());
  EXPECT_TRUE(m_curve->rect().contains(legend));
  QHelpEvent help(QEvent::ToolTip, legend.center(), m_curve->mapToGlobal(legend.center()));
  QApplication::sendEvent(m_curve.get(), &help);
  EXPECT_EQ(QToolTip::text().toStdString(), "f(x) = sin(" + text + ")\nf\u2032(x) = cos(x)");
  QToolTip::hideText();
}

TEST_F(ModernWindow, TheBandIsATranslucentStripThatLeavesNothingBehind) {
  m_curve->SetModernDrawing(true);
  QApplication::processEvents();
  QTest::mouseMove(m_curve.get(), QPoint(390, 290));
  const QImage before = m_curve->ClientImage().copy();
  // A white point in the band: a grey-blue tint in the modern band, black in the XOR one.
  const QPoint inside(130, 250);
  ASSERT_EQ(before.pixelColor(inside), QColor(Qt::white));
  QTest::mousePress(m_curve.get(), Qt::LeftButton, {}, QPoint(100, 50));
  QTest::mouseMove(m_curve.get(), QPoint(160, 60));
  const QColor tinted = m_curve->ClientImage().pixelColor(inside);
  EXPECT_GT(tinted.blue(), tinted.red());
  EXPECT_GT(tinted.red(), 150);
  QTest::mouseMove(m_curve.get(), QPoint(120, 60));  // narrower: the strip's end goes
  EXPECT_EQ(m_curve->ClientImage().pixelColor(inside), QColor(Qt::white));
  QTest::mouseMove(m_curve.get(), QPoint(100, 60));
  QTest::mouseRelease(m_curve.get(), Qt::LeftButton, {}, QPoint(100, 60));
  EXPECT_EQ(m_curve->ClientImage().copy(0, 40, 400, 260), before.copy(0, 40, 400, 260));
}

TEST_F(ModernWindow, TheReadoutHasOneDecimalMoreThanTheLabelsAndNoNegativeZero) {
  m_curve->SetModernDrawing(true);
  m_curve->SetRange(-20.04, 19.96, 2);
  QApplication::processEvents();
  // Column 200 is x = -0.04, the middle row y = 0.
  EXPECT_EQ(m_curve->ReadoutText(QPoint(200, 150)), "0.0, 0.00");
  EXPECT_EQ(m_curve->ReadoutText(QPoint(0, 0)), "-20.0, 2.00");
}

}  // namespace
}  // namespace dervala
