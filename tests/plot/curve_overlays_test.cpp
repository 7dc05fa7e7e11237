// What the plot answers about f in the window, driven through real events: the curve of
// f″, the trace, tangents by Ctrl+click and by the menu, and the marked points; each
// switch remembered in the profile.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <cmath>
#include <functional>

#include "analysis/analysis.h"
#include "curve.h"
#include "differentiate/differentiate.h"
#include "language/language.h"
#include "plot_geometry.h"
#include "plot_overlays.h"
#include "plot_test_support.h"
#include "tidy/tidy.h"

namespace dervala {
namespace {

constexpr const char* kSection = "Options\\Curve";
const QSize kSize(400, 300);

// Dark pixels (text) within `area` of `image`.
int DarkPixels(const QImage& image, const QRect& area) {
  int dark = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
  }
  return dark;
}

int PixelsOf(const QImage& image, const QColor& color, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      count += image.pixelColor(x, y) == color ? 1 : 0;
    }
  }
  return count;
}

class CurveOverlays : public ::testing::Test {
 protected:
  // A window on x from `minX` to `maxX`, showing `function` and, when given, `derivative`.
  void Show(const std::string& function, const std::string& derivative = {}, double minX = -20,
            double maxX = 20) {
    m_profile.WriteProfileInt(kSection, "FirstTime", 0);
    m_profile.WriteProfileString(kSection, "MinX", RoundTripNumber(minX));
    m_profile.WriteProfileString(kSection, "MaxX", RoundTripNumber(maxX));
    m_curve = ShowCurve(m_profile, kSize);
    ASSERT_NE(m_curve, nullptr);
    m_curve->AddExpression(function);
    if (!derivative.empty()) {
      m_curve->AddExpression(derivative);
    }
    QApplication::processEvents();
  }

  // Right-clicks at `at` and chooses the menu item whose text begins with `text`, by the
  // keyboard, as a user would.
  void ChooseFromMenu(QPoint at, const QString& text) {
    bool chosen = false;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      for (QAction* action : menu->actions()) {
        if (action->text().startsWith(text)) {
          menu->setActiveAction(action);
          QTest::keyClick(menu, Qt::Key_Return);
          chosen = true;
          return;
        }
      }
      menu->close();
    });
    QTest::mouseClick(m_curve.get(), Qt::RightButton, {}, at);
    QApplication::processEvents();
    EXPECT_TRUE(chosen) << text.toStdString();
  }

  QAction* MenuItem(int command) {
    m_menu = m_curve->BuildContextMenu();
    for (QAction* action : m_menu->actions()) {
      if (action->data().toInt() == command) {
        return action;
      }
    }
    return nullptr;
  }

  // The column of x and the row of f(x) in the window, as the specified drawing puts them.
  QPoint PixelOf(double x, double value) const {
    return QPoint(*ColumnOfX(x, m_curve->MinX(), m_curve->MaxX(), kSize.width()),
                  *RowOfValue(value, m_curve->MaxY(), kSize.height()));
  }

  MemoryProfile m_profile;
  std::unique_ptr<CCurve> m_curve;
  std::unique_ptr<QMenu> m_menu;
};

TEST_F(CurveOverlays, EachSwitchIsOffUntilChosenFromTheMenuAndTheProfileKeepsIt) {
  Show("sin(x)", "cos(x)");
  const QImage plain = m_curve->ClientImage().copy();
  const struct {
    const char* text;
    int command;
    const char* key;
    std::function<bool(const CCurve&)> on;
  } switches[] = {
      {"Second derivative", kSecondDerivativeCommand, "SecondDerivative",
       [](const CCurve& curve) { return curve.SecondDerivative(); }},
      {"Trace", kTraceCommand, "Trace", [](const CCurve& curve) { return curve.Trace(); }},
      {"Mark points", kMarkPointsCommand, "MarkPoints",
       [](const CCurve& curve) { return curve.MarkPoints(); }},
  };
  for (const auto& item : switches) {
    SCOPED_TRACE(item.text);
    QAction* action = MenuItem(item.command);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isCheckable());
    EXPECT_FALSE(action->isChecked());
    EXPECT_FALSE(item.on(*m_curve));
    EXPECT_FALSE(m_profile.Holds(kSection, item.key));
    ChooseFromMenu(QPoint(200, 150), item.text);
    EXPECT_TRUE(item.on(*m_curve));
    EXPECT_EQ(m_profile.GetProfileInt(kSection, item.key, -1), 1);
    EXPECT_TRUE(MenuItem(item.command)->isChecked());
  }
  // A new window of the profile starts with them on; chosen again, each goes off, and the
  // plot is as it was.
  CCurve fresh(m_profile);
  EXPECT_TRUE(fresh.SecondDerivative());
  EXPECT_TRUE(fresh.Trace());
  EXPECT_TRUE(fresh.MarkPoints());
  for (const auto& item : switches) {
    ChooseFromMenu(QPoint(200, 150), item.text);
    EXPECT_FALSE(item.on(*m_curve));
    EXPECT_EQ(m_profile.GetProfileInt(kSection, item.key, -1), 0);
  }
  QTest::mouseMove(m_curve.get(), QPoint(399, 299));
  QTest::mouseMove(m_curve.get(), QPoint(390, 290));
  m_curve->OnCommand(kResetRangeCommand);
  m_curve->ClearExpressions();
  m_curve->AddExpression("sin(x)");
  m_curve->AddExpression("cos(x)");
  QApplication::processEvents();
  EXPECT_EQ(m_curve->ClientImage(), plain);
}

TEST_F(CurveOverlays, TheSecondDerivativeIsAThirdCurveWithALineOfItsOwnBelowNoCaptionChange) {
  Show("sin(x)", "cos(x)");
  const QImage two = m_curve->ClientImage().copy();
  m_curve->SetSecondDerivative(true);
  QApplication::processEvents();
  const QImage three = m_curve->ClientImage();
  // f″ = -sin(x), blue, through its points; y is fitted anew and still holds all three.
  for (const double x : {-17.0, -3.0, 2.0, 11.0}) {
    SCOPED_TRACE(x);
    const QPoint at = PixelOf(x, -std::sin(x));
    EXPECT_GT(PixelsOf(three, kSecondDerivativeColor, QRect(at - QPoint(1, 1), QSize(3, 3))), 0);
  }
  // The two-curve caption on its line as before; f″'s line just above it.
  const int line = QFontMetrics(m_curve->ParentFont()).height();
  const QRect caption(0, kSize.height() - line, 200, line);
  EXPECT_EQ(three.copy(caption), two.copy(caption));
  const QRect above(0, kSize.height() - 2 * line, 200, line);
  EXPECT_EQ(PixelsOf(two, kSecondDerivativeColor, above), 0);
  EXPECT_GT(PixelsOf(three, kSecondDerivativeColor, above), 10);
  EXPECT_EQ(m_curve->View().OverlayCaptions().at(0).text, "f\u2033(x) = -sin(x)");

  // The modern drawing names it in the legend.
  m_curve->SetModernDrawing(true);
  QApplication::processEvents();
  QHelpEvent help(QEvent::ToolTip, m_curve->LegendRect().center(),
                  m_curve->mapToGlobal(m_curve->LegendRect().center()));
  QApplication::sendEvent(m_curve.get(), &help);
  EXPECT_EQ(QToolTip::text().toStdString(),
            "f(x) = sin(x)\nf\u2032(x) = cos(x)\nf\u2033(x) = -sin(x)");
  QToolTip::hideText();
}

// With "Show tidy form" the derivatives are named by their tidy forms; f stays as typed,
// and so does the specified caption.
TEST_F(CurveOverlays, TidyFormsNameTheDerivativesInTheLegendAndTheSecondDerivativesLine) {
  const std::string derivative = "(cos(x)*x-sin(x)*1)/x^2";
  Show("sin(x)/x", derivative);
  m_curve->SetSecondDerivative(true);
  const std::string second = m_curve->View().SecondDerivativeText();
  EXPECT_GT(second.size(), 60u);
  m_curve->SetTidyForms(true);
  QApplication::processEvents();
  // The tidy forms as the result pages show them.
  const TidyForm tidy = TidyResult(second);
  ASSERT_TRUE(tidy.Shown());
  const std::string tidySecond = WithNotes(tidy);
  EXPECT_LT(tidySecond.size(), second.size() / 2);
  EXPECT_EQ(m_curve->View().OverlayCaptions().at(0).text, "f\u2033(x) = " + tidySecond);
  m_curve->SetModernDrawing(true);
  QApplication::processEvents();
  EXPECT_EQ(LegendText(*m_curve),
            "f(x) = sin(x)/x\nf\u2032(x) = " + WithNotes(TidyResult(derivative)) +
                "\n"
                "f\u2033(x) = " +
                tidySecond);
  m_curve->SetTidyForms(false);
  EXPECT_EQ(m_curve->View().OverlayCaptions().at(0).text, "f\u2033(x) = " + second);
}

TEST_F(CurveOverlays, TheTraceReadsTheCurveNearestTheCursorWithAMarkerOnIt) {
  Show("sin(x)", "cos(x)");
  QTest::mouseMove(m_curve.get(), QPoint(250, 140));
  QTest::keyClick(m_curve.get(), Qt::Key_T);
  ASSERT_TRUE(m_curve->Trace());
  EXPECT_EQ(m_profile.GetProfileInt(kSection, "Trace", -1), 1);
  // Column 250 is x = 5; the cursor goes just below sin(5), then near cos(5).
  const QPoint onSine = PixelOf(5, std::sin(5.0));
  const QPoint onCosine = PixelOf(5, std::cos(5.0));
  QTest::mouseMove(m_curve.get(), onSine + QPoint(0, 6));
  // Each number in the fewest digits that tell it from the next column's: sin(4.9) is
  // -0.98 and sin(5.1) -0.93, cos(4.9) 0.19 and cos(5.1) 0.38.
  EXPECT_EQ(m_curve->ShownReadout(), "x = 5, f(x) = -0.96, f\u2032(x) = 0.3");
  ASSERT_TRUE(m_curve->TraceMarkerShown());
  EXPECT_EQ(m_curve->TraceMarkerAt(), onSine);
  const QImage& image = m_curve->ClientImage();
  EXPECT_EQ(image.pixelColor(onSine), kGreen);
  EXPECT_EQ(image.pixelColor(onSine + QPoint(-4, 0)), kBlack);
  EXPECT_EQ(image.pixelColor(onSine + QPoint(3, 0)), QColor(Qt::white));

  QTest::mouseMove(m_curve.get(), onCosine + QPoint(0, -5));
  EXPECT_EQ(m_curve->TraceMarkerAt(), onCosine);
  EXPECT_EQ(m_curve->ClientImage().pixelColor(onCosine), kRed);
  // The marker left no trace where it was.
  EXPECT_NE(m_curve->ClientImage().pixelColor(onSine + QPoint(-4, 0)), kBlack);

  // Off again: the specified "x, y" under the cursor, and no marker.
  QTest::keyClick(m_curve.get(), Qt::Key_T);
  EXPECT_FALSE(m_curve->TraceMarkerShown());
  QTest::mouseMove(m_curve.get(), QPoint(250, 150));
  EXPECT_EQ(m_curve->ShownReadout(), m_curve->ReadoutText(QPoint(250, 150)));
  EXPECT_EQ(m_curve->ShownReadout(), "5, 0.0");
  const QImage off = m_curve->ClientImage().copy();
  EXPECT_EQ(PixelsOf(off, kBlack, QRect(onCosine - QPoint(4, 4), QSize(9, 1))), 0);
}

TEST_F(CurveOverlays, AValueWithoutANumberReadsAsTheEnginesMessage) {
  const struct {
    const char* function;
    int column;
    const char* shown;
  } cases[] = {
      {"sqrt(x)", 100, "x = -10, f(x) = Invalid argument"},
      {"1/x", 200, "x = 0, f(x) = Divide by zero"},
      {"e^(100*x)", 390, "x = 19, f(x) = No finite value"},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.function);
    Show(example.function);
    m_curve->SetRange(-20, 20, 5);
    m_curve->SetTrace(true);
    QTest::mouseMove(m_curve.get(), QPoint(example.column, 100));
    EXPECT_EQ(m_curve->ShownReadout(), example.shown);
    EXPECT_EQ(m_curve->ShownReadout().find("nan"), std::string::npos);
    EXPECT_FALSE(m_curve->TraceMarkerShown());
    EXPECT_GT(DarkPixels(m_curve->ClientImage(), QRect(0, 0, 150, 14)), 20);
  }
}

TEST_F(CurveOverlays, MarkPointsLabelsTheAnalysisOfTheRangeAndTheTraceGoesToThem) {
  Show("x^3-3*x", {}, -3, 3);
  ChooseFromMenu(QPoint(200, 150), "Mark points");
  // The same points as `dervala points`, sampled at the window's columns.
  AnalysedTexts texts;
  ASSERT_EQ(FormAnalysedTexts("x^3-3*x", texts), 0);
  const std::vector<MarkedPoint> expected = Analyse(texts, -3, 3, kSize.width()).points;
  const std::vector<MarkedPoint>& marks = m_curve->View().Marks(kSize.width());
  ASSERT_EQ(marks.size(), expected.size());
  for (std::size_t k = 0; k < marks.size(); ++k) {
    EXPECT_EQ(marks[k].kind, expected[k].kind);
    EXPECT_EQ(marks[k].x, expected[k].x);
  }
  std::vector<std::string> labels;
  for (const PlacedLabel& label : m_curve->MarkLabels()) {
    labels.push_back(label.text);
    EXPECT_GT(DarkPixels(m_curve->ClientImage(), label.rect), 5) << label.text;
  }
  EXPECT_EQ(labels,
            (std::vector<std::string>{"root", "maximum", "root, inflection", "minimum", "root"}));
  const QPoint maximum = PixelOf(-1, 2);
  EXPECT_EQ(PixelsOf(m_curve->ClientImage(), kMarkColor, QRect(maximum, QSize(1, 1))), 1);

  // Near the maximum the trace reads it exactly, its marker on the mark.
  m_curve->SetTrace(true);
  QTest::mouseMove(m_curve.get(), maximum + QPoint(3, -4));
  EXPECT_EQ(m_curve->ShownReadout(), "maximum (exact): x = -1, f(x) = 2");
  EXPECT_EQ(m_curve->TraceMarkerAt(), maximum);
  QTest::mouseMove(m_curve.get(), maximum + QPoint(12, -4));
  EXPECT_EQ(m_curve->ShownReadout().rfind("x = ", 0), 0u);

  // A zoom marks what the new range holds: the maximum alone.
  QTest::keyClick(m_curve.get(), Qt::Key_T);
  m_curve->SetRange(-1.5, -0.5, m_curve->MaxY());
  QApplication::processEvents();
  ASSERT_EQ(m_curve->MarkLabels().size(), 1u);
  EXPECT_EQ(m_curve->MarkLabels()[0].text, "maximum");
}

TEST_F(CurveOverlays, CtrlClickDrawsTangentsThatStayUntilTheRangeIsReset) {
  Show("x^2", "2*x", -3, 3);
  m_curve->SetModernDrawing(true);
  QApplication::processEvents();
  // A plain click and a Ctrl+drag draw none; the drag zooms as before.
  QTest::mouseClick(m_curve.get(), Qt::LeftButton, {}, QPoint(266, 100));
  EXPECT_TRUE(m_curve->View().Tangents().empty());
  // Column 266 of 400 on -3..3 is x = 0.99.
  QTest::mouseClick(m_curve.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(266, 100));
  ASSERT_EQ(m_curve->View().Tangents().size(), 1u);
  const Tangent& tangent = m_curve->View().Tangents()[0];
  EXPECT_EQ(tangent.point, m_curve->View().XAt(266, kSize.width()));
  EXPECT_NEAR(tangent.slope, 2 * 0.99, 1e-12);
  const std::string line = "tangent at x = 0.99: y = 1.98*x - 0.9801";
  EXPECT_NE(m_curve->LegendRect(), QRect());
  QHelpEvent help(QEvent::ToolTip, m_curve->LegendRect().center(),
                  m_curve->mapToGlobal(m_curve->LegendRect().center()));
  QApplication::sendEvent(m_curve.get(), &help);
  EXPECT_EQ(QToolTip::text().toStdString(), "f(x) = x^2\nf\u2032(x) = 2*x\n" + line);
  QToolTip::hideText();
  // The line runs over the whole width: at both edges and at the point of contact.
  const PlotFrame frame = m_curve->View().Frame(kSize);
  for (const double x : {-2.9, 0.99, 2.9}) {
    SCOPED_TRACE(x);
    const double row = frame.Row(tangent.slope * x + tangent.intercept);
    if (row < 2 || row >= kSize.height() - 2) {
      continue;
    }
    const QPoint at(static_cast<int>(frame.Column(x)), static_cast<int>(row));
    int tinted = 0;
    for (int dy = -2; dy <= 2; ++dy) {
      const QColor color = m_curve->ClientImage().pixelColor(at + QPoint(0, dy));
      tinted += color.red() > color.green() + 40 && color.blue() > color.green() + 40 ? 1 : 0;
    }
    EXPECT_GT(tinted, 0);
  }

  QTest::mouseClick(m_curve.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(100, 100));
  EXPECT_EQ(m_curve->View().Tangents().size(), 2u);
  QTest::mousePress(m_curve.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(100, 100));
  QTest::mouseMove(m_curve.get(), QPoint(300, 100));
  QTest::mouseRelease(m_curve.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(300, 100));
  EXPECT_EQ(m_curve->View().Tangents().size(), 2u);
  EXPECT_NE(m_curve->MinX(), -3);
  // A zoom keeps them, the reset of the range does not.
  QTest::keyClick(m_curve.get(), Qt::Key_Home);
  EXPECT_TRUE(m_curve->View().Tangents().empty());
  QTest::mouseClick(m_curve.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(100, 100));
  m_curve->ClearExpressions();
  m_curve->AddExpression("x^2");
  EXPECT_TRUE(m_curve->View().Tangents().empty());
}

TEST_F(CurveOverlays, TheSpecifiedDrawingNamesTangentsAboveTheCaptionAndDrawsThemStraight) {
  Show("x^2", "2*x", -3, 3);
  const QImage before = m_curve->ClientImage().copy();
  // "Tangent here" takes the x where the menu opened: x = 0.99 again.
  ChooseFromMenu(QPoint(266, 60), "Tangent here");
  ASSERT_EQ(m_curve->View().Tangents().size(), 1u);
  ASSERT_EQ(m_curve->View().OverlayCaptions().size(), 1u);
  EXPECT_EQ(m_curve->View().OverlayCaptions()[0].text, "tangent at x = 0.99: y = 1.98*x - 0.9801");
  const QColor color = TangentColor(0);
  const int line = QFontMetrics(m_curve->ParentFont()).height();
  const QImage& image = m_curve->ClientImage();
  EXPECT_GT(PixelsOf(image, color, QRect(0, kSize.height() - 2 * line, 300, line)), 10);
  const QRect caption(0, kSize.height() - line, 150, line);
  EXPECT_EQ(image.copy(caption), before.copy(caption));
  // A pixel of its colour in each column near the line's row, from edge to edge, but where
  // a curve crosses it.
  int drawn = 0;
  for (int column = 0; column < kSize.width(); ++column) {
    const double x = m_curve->View().XAt(column, kSize.width());
    const double row = (1 - (1.98 * x - 0.9801) / m_curve->MaxY()) * kSize.height() / 2;
    drawn += PixelsOf(image, color, QRect(column, static_cast<int>(row) - 1, 1, 3)) > 0 ? 1 : 0;
  }
  EXPECT_GT(drawn, kSize.width() - 10);
}

TEST_F(CurveOverlays, ATangentWithoutValueIsRefusedWithTheMessageWhereTheReadoutIs) {
  Show("sqrt(x)");
  m_curve->SetRange(-20, 20, 5);
  QApplication::processEvents();
  const QImage before = m_curve->ClientImage().copy();
  QTest::mouseClick(m_curve.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(100, 120));
  EXPECT_TRUE(m_curve->View().Tangents().empty());
  EXPECT_EQ(m_curve->ShownReadout(), "No tangent at x = -10: Invalid argument");
  EXPECT_GT(DarkPixels(m_curve->ClientImage(), QRect(0, 0, 200, 14)), 40);
  EXPECT_EQ(m_curve->ClientImage().copy(0, 40, 400, 260), before.copy(0, 40, 400, 260));
  // It stays while the cursor stays put, and goes when it moves on.
  QTest::mouseMove(m_curve.get(), QPoint(101, 121));
  EXPECT_EQ(m_curve->ShownReadout(), "No tangent at x = -10: Invalid argument");
  QTest::mouseMove(m_curve.get(), QPoint(130, 121));
  EXPECT_EQ(m_curve->ShownReadout(), m_curve->ReadoutText(QPoint(130, 121)));
  // At the end of the domain f′ has no value: 1/(2*sqrt(0)).
  QTest::mouseClick(m_curve.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(200, 120));
  EXPECT_EQ(m_curve->ShownReadout(), "No tangent at x = 0: Divide by zero");
}

// Texts that are no expression, fail everywhere or overflow: every question answers with a
// message or nothing, and never with "nan" or "inf".
TEST_F(CurveOverlays, EveryQuestionStandsTextsWithoutValue) {
  for (const char* text : {"sin(", "2*/3", "1/0", "x^x^x^x", "%n%s%x", "", "-", ")(",
                           "999999999999999999999^x", "1e308*x", "x%0", "sign(x)^x"}) {
    SCOPED_TRACE(text);
    Show(text, "x");
    m_curve->SetSecondDerivative(true);
    m_curve->SetMarkPoints(true);
    m_curve->SetTrace(true);
    for (const bool modern : {false, true}) {
      m_curve->SetModernDrawing(modern);
      QApplication::processEvents();
      for (const int column : {0, 133, 200, 399}) {
        QTest::mouseMove(m_curve.get(), QPoint(column, 150));
        const std::string& shown = m_curve->ShownReadout();
        for (const char* number : {"nan", "= inf", "= -inf"}) {
          EXPECT_EQ(shown.find(number), std::string::npos) << shown;
        }
        QTest::mouseClick(m_curve.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(column, 150));
      }
    }
    for (const LegendEntry& line : m_curve->View().OverlayCaptions()) {
      EXPECT_EQ(line.text.find("nan"), std::string::npos) << line.text;
    }
  }
}

}  // namespace
}  // namespace dervala
