// How the modern drawing fits y when one curve would swamp another, and the y zoom, the y
// moves and equal axes in the window, driven through real events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <numbers>

#include "bulk_fit.h"
#include "curve.h"
#include "differentiate/differentiate.h"
#include "language/language.h"
#include "plot_test_support.h"

namespace dervala {
namespace {

constexpr const char* kSection = "Options\\Curve";
const QSize kSize(400, 300);
constexpr double kPi = std::numbers::pi;

class FittedWindow : public ::testing::Test {
 protected:
  // A modern window on x from `minX` to `maxX` showing `function` and its derivative, as
  // "&Differentiate" hands them over.
  void Show(const std::string& function, double minX = -20, double maxX = 20) {
    m_profile.WriteProfileInt(kSection, "ModernDrawing", 1);
    m_curve = ShowCurveOn(m_profile, kSize, minX, maxX);
    ASSERT_NE(m_curve, nullptr);
    m_curve->AddExpression(function);
    const CalculatedDerivative derivative = CalculateAndDifferentiate(function);
    ASSERT_EQ(derivative.failure, 0);
    m_curve->AddExpression(derivative.derivative);
    QApplication::processEvents();
  }

  void Wheel(QPoint position, QPoint angle, Qt::KeyboardModifiers modifiers) {
    const QPointF local(position);
    QWheelEvent event(local, m_curve->mapToGlobal(local), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_curve.get(), &event);
  }

  MemoryProfile m_profile;
  std::unique_ptr<CCurve> m_curve;
};

// Where f′ or f″ would flatten f, y is f's and they are clipped at the edge, which the
// legend says; where they fit beside f, they share its scale.
TEST_F(FittedWindow, YIsFittedToFAndADerivativeThatWouldSwampItIsClipped) {
  const struct {
    const char* function;
    double minX;
    double maxX;
    // Two values of f that the window shows at least a quarter of its height apart.
    double from;
    double to;
    int derivativeClipped;  // 1 or 0; -1 where the columns decide (a pole of f′ found or not)
  } cases[] = {
      // e^(1/x) goes to 0 left of 0 and grows without bound right of it, f′ reaches -1e25:
      // both leave the window beside 0, f′ and f″ clipped where their bulk is larger.
      {"e^(1/x)", -20, 20, -2, 2, -1},
      {"e^(1/x)", -1, 1, -1, 0.35, 1},
      {"sin(1/x)", -20, 20, -1, 1, -1},
      {"sin(1/x)", -0.1, 0.1, -1 / (6.5 * kPi), 1 / (6.5 * kPi), 1},
      {"1000+sin(x)", -20, 20, -kPi / 2, kPi / 2, 1},
      // A derivative of the same size shares the scale.
      {"sin(x)", -20, 20, -kPi / 2, kPi / 2, 0},
      {"x^2", -20, 20, 0, 20, 0},
  };
  for (const auto& example : cases) {
    for (const bool second : {false, true}) {
      SCOPED_TRACE(std::string(example.function) + (second ? " with f''" : ""));
      Show(example.function, example.minX, example.maxX);
      m_curve->SetSecondDerivative(second);
      QApplication::processEvents();
      const PlotFrame frame = m_curve->View().Frame(kSize);
      double from = 0;
      double to = 0;
      ASSERT_EQ(m_curve->View().CurveValueAt(0, example.from, from), 0);
      ASSERT_EQ(m_curve->View().CurveValueAt(0, example.to, to), 0);
      for (const double value : {from, to}) {
        EXPECT_TRUE(frame.Row(value) >= 0 && frame.Row(value) < kSize.height()) << value;
      }
      EXPECT_GT(std::fabs(frame.Row(from) - frame.Row(to)), kSize.height() / 4);
      if (example.derivativeClipped < 0) {
        continue;
      }
      const std::string legend = LegendText(*m_curve);
      const std::string note = second ? "f\u2032(x) and f\u2033(x) are clipped at the window's edge"
                                      : "f\u2032(x) is clipped at the window's edge";
      EXPECT_EQ(legend.find(note) != std::string::npos, example.derivativeClipped == 1) << legend;
      if (!second) {
        continue;
      }
      // f″ is clipped wherever f′ is, and said so only then.
      const std::vector<std::size_t> clipped = m_curve->View().ClippedCurves(kSize);
      EXPECT_EQ(std::count(clipped.begin(), clipped.end(), 2), example.derivativeClipped);
    }
  }
}

// A zoom of y alone shows what the fit clipped; the note goes once the window holds it.
TEST_F(FittedWindow, CtrlAndTheWheelOrPlusAndMinusZoomYAloneAroundTheCursor) {
  Show("1000+sin(x)");
  const double minX = m_curve->MinX();
  const double maxX = m_curve->MaxX();
  const CPlotView::Range fitted = m_curve->View().CurrentRange();
  EXPECT_NEAR(fitted.minY, 998.9, 0.01);  // sin(x) fills it; f′ = cos(x) is clipped
  ASSERT_EQ(m_curve->View().ClippedCurves(kSize), std::vector<std::size_t>{1});

  // One notch away from the user zooms in around the y under the cursor, which stays.
  const double under = m_curve->View().YAt(75, kSize.height());
  Wheel(QPoint(200, 75), QPoint(0, 120), Qt::ControlModifier);
  EXPECT_EQ(m_curve->MinX(), minX);
  EXPECT_EQ(m_curve->MaxX(), maxX);
  EXPECT_NEAR(m_curve->MaxY() - m_curve->View().MinY(), (fitted.maxY - fitted.minY) / 1.25, 1e-9);
  EXPECT_NEAR(m_curve->View().YAt(75, kSize.height()), under, 1e-9);
  // Ctrl+- around the middle, a notch out back, and Backspace goes back step by step.
  m_curve->setFocus();
  QTest::keyClick(m_curve.get(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(m_curve->MinX(), minX);
  QTest::keyClick(m_curve.get(), Qt::Key_Backspace);
  QTest::keyClick(m_curve.get(), Qt::Key_Backspace);
  EXPECT_EQ(m_curve->View().CurrentRange(), fitted);
  for (int notch = 0; notch < 40; ++notch) {
    QTest::keyClick(m_curve.get(), Qt::Key_Minus, Qt::ControlModifier);
  }
  EXPECT_LT(m_curve->View().MinY(), -1);
  EXPECT_TRUE(m_curve->View().ClippedCurves(kSize).empty());
  EXPECT_EQ(LegendText(*m_curve).find("clipped"), std::string::npos);
  // Ctrl++ (Shift and = on many keyboards) zooms in.
  const double height = m_curve->MaxY() - m_curve->View().MinY();
  QTest::keyClick(m_curve.get(), Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_NEAR(m_curve->MaxY() - m_curve->View().MinY(), height / 1.25, height * 1e-12);
}

TEST_F(FittedWindow, ShiftWithTheWheelOrTheArrowsMovesYByATenth) {
  Show("sin(x)");
  m_curve->setFocus();
  const CPlotView::Range fitted = m_curve->View().CurrentRange();
  const double tenth = (fitted.maxY - fitted.minY) / 10;
  QTest::keyClick(m_curve.get(), Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_NEAR(m_curve->MaxY(), fitted.maxY + tenth, 1e-12);
  EXPECT_EQ(m_curve->MinX(), fitted.minX);
  Wheel(QPoint(200, 150), QPoint(0, -240), Qt::ShiftModifier);
  EXPECT_NEAR(m_curve->MaxY(), fitted.maxY - tenth, 1e-12);
  // A system that turns Shift and the wheel sideways.
  Wheel(QPoint(200, 150), QPoint(120, 0), Qt::ShiftModifier);
  EXPECT_NEAR(m_curve->MaxY(), fitted.maxY, 1e-12);
  QTest::keyClick(m_curve.get(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_NEAR(m_curve->View().MinY(), fitted.minY - tenth, 1e-12);
  EXPECT_EQ(m_curve->MaxX(), fitted.maxX);
  // The specified drawing stays symmetric about 0: it does not move.
  m_curve->SetModernDrawing(false);
  const double maxY = m_curve->MaxY();
  QTest::keyClick(m_curve.get(), Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(m_curve->MaxY(), maxY);
}

// One unit as long on both axes in both drawings, after zooms and a resize; remembered,
// and fitted anew when switched off.
TEST_F(FittedWindow, EqualAxesMakeAUnitAsLongInYAsInX) {
  Show("x^2", -3, 3);
  EXPECT_FALSE(m_curve->EqualAxes());
  const CPlotView::Range fitted = m_curve->View().CurrentRange();
  m_curve->OnCommand(kEqualAxesCommand);
  EXPECT_TRUE(m_curve->EqualAxes());
  EXPECT_EQ(m_profile.GetProfileInt(kSection, "EqualAxes", -1), 1);
  const auto unitsAgree = [this] {
    const double xUnit = (m_curve->MaxX() - m_curve->MinX()) / m_curve->width();
    const double yUnit = (m_curve->MaxY() - m_curve->View().MinY()) / m_curve->height();
    EXPECT_NEAR(yUnit / xUnit, 1, 1e-12);
  };
  unitsAgree();
  // y is centred on f at the middle of x, where x^2 has its vertex; a move keeps where it
  // went through a resize.
  EXPECT_NEAR(m_curve->MaxY() / 2 + m_curve->View().MinY() / 2, 0, 1e-9);
  m_curve->setFocus();
  QTest::keyClick(m_curve.get(), Qt::Key_Up, Qt::ShiftModifier);
  const double moved = m_curve->MaxY() / 2 + m_curve->View().MinY() / 2;
  EXPECT_GT(moved, 0);
  m_curve->resize(420, 300);
  QApplication::processEvents();
  EXPECT_NEAR(m_curve->MaxY() / 2 + m_curve->View().MinY() / 2, moved, 1e-9);
  unitsAgree();
  QTest::keyClick(m_curve.get(), Qt::Key_Minus);
  unitsAgree();
  // y alone cannot zoom: both do.
  const double width = m_curve->MaxX() - m_curve->MinX();
  QTest::keyClick(m_curve.get(), Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_NEAR(m_curve->MaxX() - m_curve->MinX(), width / 1.25, width * 1e-12);
  unitsAgree();
  m_curve->resize(500, 200);
  QApplication::processEvents();
  unitsAgree();
  m_curve->SetModernDrawing(false);
  QApplication::processEvents();
  unitsAgree();
  EXPECT_EQ(m_curve->View().MinY(), -m_curve->MaxY());
  {
    CCurve fresh(m_profile);
    EXPECT_TRUE(fresh.EqualAxes());
  }
  m_curve->SetModernDrawing(true);
  m_curve->OnCommand(kEqualAxesCommand);
  EXPECT_EQ(m_profile.GetProfileInt(kSection, "EqualAxes", -1), 0);
  QApplication::processEvents();
  EXPECT_NEAR(m_curve->View().MinY(), fitted.minY, (fitted.maxY - fitted.minY) * 0.05);
}

}  // namespace
}  // namespace dervala
