// What the curve sketch adds to the plot window: the asymptotes as x → ±∞ drawn with the
// marks, the Taylor polynomial by Shift+Ctrl+click or the menu with its order kept, and the
// table of values.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <cmath>

#include "analysis/analysis.h"
#include "curve.h"
#include "language/language.h"
#include "plot_overlays.h"
#include "plot_test_support.h"
#include "sketch_overlays.h"
#include "value_table_dialog.h"

namespace dervala {
namespace {

constexpr const char* kSection = "Options\\Curve";
const QSize kSize(400, 300);

// Show comes first in each test, since it makes the curve that MenuItem and At read. Both of these
// answer for the state at the moment of the call.
class CurveSketch : public ::testing::Test {
 protected:
  // The drawing mode is set before the expression is added. The events are processed last, so that
  // the paint this asks for is done before a test reads the view or its pixels. A second call
  // replaces the curve but keeps the profile.
  void Show(const std::string& function, double minX, double maxX, bool modern = true) {
    m_curve = ShowCurveOn(m_profile, kSize, minX, maxX);
    ASSERT_NE(m_curve, nullptr);
    m_curve->SetModernDrawing(modern);
    m_curve->AddExpression(function);
    QApplication::processEvents();
  }

  // findChildren searches at every depth, so the items of sub-menus, such as the Taylor orders,
  // are found too. The menu is built anew on each call to show the current checks and greying. An
  // action stays valid only until the next call, which destroys the menu that owns it. Gives null
  // if no item carries the command.
  QAction* MenuItem(int command) {
    m_menu = m_curve->BuildContextMenu();
    for (QAction* action : m_menu->findChildren<QAction*>()) {
      if (action->data().toInt() == command) {
        return action;
      }
    }
    return nullptr;
  }

  // Both coordinates are cut to whole pixels, not rounded, so a line drawn through (x, y) may lie
  // a pixel beside the result. The callers therefore look at the neighbouring pixels as well.
  QPoint At(double x, double y) const {
    const PlotFrame frame = m_curve->View().Frame(kSize);
    return QPoint(static_cast<int>(frame.Column(x)), static_cast<int>(frame.Row(y)));
  }

  // Declared before the curve, so it is destroyed after the curve that was made on it.
  MemoryProfile m_profile;
  std::unique_ptr<CCurve> m_curve;
  std::unique_ptr<QMenu> m_menu;
};

TEST_F(CurveSketch, MarkPointsDrawsTheAsymptotesThatTheSketchStatesNamedByTheirEquations) {
  // The lines are compared by index, so their order counts: atan gives the one at -∞ first.
  // (x^2+1)/x is x + 1/x, which leaves slope 1 and intercept 0; (x^2-1)/(x^2+1) is 1 - 2/(x^2+1),
  // which tends to 1. x*e^(-x) tends to 0 only to the right, so one line is expected. sin(x) and
  // x^2 settle on no line at all.
  const struct {
    const char* function;
    std::vector<DrawnAsymptote> lines;
  } cases[] = {
      {"(x^2+1)/x", {{1, 0, "y = x"}}},
      {"(x^2-1)/(x^2+1)", {{0, 1, "y = 1"}}},
      {"atan(x)",
       {{0, -std::atan(1.0) * 2, "y = -\u03C0/2"}, {0, std::atan(1.0) * 2, "y = \u03C0/2"}}},
      // Only the end that the sketch decides, and said to be found numerically.
      {"x*e^(-x)", {{0, 0, "y = 0 (numerically)"}}},
      {"sin(x)", {}},
      {"x^2", {}},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.function);
    Show(example.function, -6, 6);
    // The view holds no asymptotes until the marks are switched on.
    EXPECT_TRUE(m_curve->View().Asymptotes().empty());
    m_curve->SetMarkPoints(true);
    QApplication::processEvents();
    const std::vector<DrawnAsymptote> lines = m_curve->View().Asymptotes();
    ASSERT_EQ(lines.size(), example.lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(lines[k].label, example.lines[k].label);
      EXPECT_DOUBLE_EQ(lines[k].slope, example.lines[k].slope);
      EXPECT_NEAR(lines[k].intercept, example.lines[k].intercept, 1e-12);
    }
    // The next case makes its curve on the same profile and begins by expecting no asymptotes, so
    // the marks are switched off again here.
    m_curve->SetMarkPoints(false);
  }
}

TEST_F(CurveSketch, TheObliqueAsymptoteOfAFractionIsDashedAlongYEqualsX) {
  Show("(x^2+1)/x", -6, 6);
  // A deep copy, so the repaint with the marks cannot alter the image that the pixels are compared
  // with.
  const QImage before = m_curve->ClientImage().copy();
  m_curve->SetMarkPoints(true);
  QApplication::processEvents();
  const QImage& image = m_curve->ClientImage();
  // Along y = x, away from the curve (which stays 1/x above it) and from the labels: the
  // marks' grey in dashes, with gaps between them.
  int inked = 0;
  int columns = 0;
  // A step of 0.05 is about 1.7 columns at 400 columns for a width of 12, so no column is sampled
  // twice among the roughly 70 samples.
  for (double x = -5.5; x <= -2; x += 0.05) {
    const QPoint at = At(x, x);
    ++columns;
    bool grey = false;
    for (int dy = -1; dy <= 1; ++dy) {
      const QColor color = image.pixelColor(at + QPoint(0, dy));
      // Equal channels below 200 leave out white and pale greys. The pixel must also differ from
      // the image without marks, so that a grid or axis pixel that was grey already does not count
      // as asymptote.
      grey = grey || (color.red() == color.green() && color.green() == color.blue() &&
                      color.red() < 200 && before.pixelColor(at + QPoint(0, dy)) != color);
    }
    inked += grey ? 1 : 0;
  }
  EXPECT_GT(inked, columns / 4);
  // A solid line would ink every sampled column and fail here; the bound above fails if hardly
  // anything is drawn.
  EXPECT_LT(inked, columns);
  // The specified drawing draws no asymptote.
  m_curve->SetModernDrawing(false);
  QApplication::processEvents();
  const QImage plain = m_curve->ClientImage().copy();
  const QPoint at = At(-4, -4);
  EXPECT_EQ(plain.pixelColor(at), QColor(255, 255, 255));
}

TEST_F(CurveSketch, ShiftCtrlClickDrawsTheTaylorPolynomialOfTheOrderChosenAndKeepsTheOrder) {
  Show("sin(x)", -4, 4);
  EXPECT_EQ(m_curve->TaylorOrder(), 3);
  // Column 200 of 400 on -4..4 is x = 0.
  ASSERT_EQ(m_curve->View().XAt(200, kSize.width()), 0);
  QTest::mouseClick(m_curve.get(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier,
                    QPoint(200, 100));
  ASSERT_TRUE(m_curve->View().Taylor());
  // With both modifiers held the click makes a Taylor polynomial and no tangent.
  EXPECT_TRUE(m_curve->View().Tangents().empty());
  EXPECT_EQ(m_curve->View().OverlayCaptions().back().text, "T3(x) = x-x^3/6");
  // Drawn through T3(2.5) = 2.5 - 2.5^3/6, where sin is far from it.
  const QPoint at = At(2.5, 2.5 - 2.5 * 2.5 * 2.5 / 6);
  // T3(2.5) is about -0.10 while sin(2.5) is about 0.60, so the curve itself is not what is found
  // here. Reddish shades within 3 pixels are accepted instead of one exact colour at one pixel.
  int tinted = 0;
  for (int dx = -3; dx <= 3; ++dx) {
    for (int dy = -3; dy <= 3; ++dy) {
      const QColor color = m_curve->ClientImage().pixelColor(at + QPoint(dx, dy));
      tinted += color.red() > 150 && color.green() < 120 ? 1 : 0;
    }
  }
  EXPECT_GT(tinted, 0);

  // The order from the sub-menu, checked there, made anew at the same x and kept.
  QAction* five = MenuItem(kFirstTaylorOrderCommand + 5);
  ASSERT_NE(five, nullptr);
  // This call rebuilds the menu and destroys the one that `five` points into, so `five` may not be
  // used from here on.
  EXPECT_TRUE(MenuItem(kFirstTaylorOrderCommand + 3)->isChecked());
  m_curve->OnCommand(kFirstTaylorOrderCommand + 5);
  EXPECT_EQ(m_curve->View().OverlayCaptions().back().text, "T5(x) = x-x^3/6+x^5/120");
  // The default of -1 tells a missing entry from a stored order. The next line makes a second
  // curve on the same profile to show that the order is read back.
  EXPECT_EQ(m_profile.GetProfileInt(kSection, "TaylorOrder", -1), 5);
  EXPECT_EQ(CCurve(m_profile).TaylorOrder(), 5);

  // A new click replaces it; Escape takes it away, and with none goes on to the window.
  QTest::mouseClick(m_curve.get(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier,
                    QPoint(250, 100));
  EXPECT_EQ(m_curve->View().Taylor()->at, m_curve->View().XAt(250, kSize.width()));
  // Around the shortest number the column reads as, whatever its last digits.
  QTest::mouseClick(m_curve.get(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier,
                    QPoint(333, 100));
  // Column 333 is -4 + 333 * 8 / 400 = 2.66. The comparison is exact, so a centre that is off in
  // its last digits fails, and the caption would show those digits too.
  EXPECT_EQ(m_curve->View().Taylor()->at, 2.66);
  EXPECT_NE(m_curve->View().OverlayCaptions().back().text.find("(x-2.66)"), std::string::npos)
      << m_curve->View().OverlayCaptions().back().text;
  EXPECT_TRUE(MenuItem(kRemoveTaylorCommand)->isEnabled());
  // Sent as an event object rather than with keyClick, so that the test can read afterwards
  // whether the window accepted it.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(m_curve.get(), &escape);
  EXPECT_TRUE(escape.isAccepted());
  EXPECT_FALSE(m_curve->View().Taylor());
  EXPECT_FALSE(MenuItem(kRemoveTaylorCommand)->isEnabled());
  QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(m_curve.get(), &again);
  EXPECT_FALSE(again.isAccepted());

  // "Taylor polynomial here" at the menu's x; Home after a zoom and a new plot remove it.
  m_curve->OnCommand(kTaylorHereCommand);
  EXPECT_TRUE(m_curve->View().Taylor());
  QTest::keyClick(m_curve.get(), Qt::Key_Plus);
  EXPECT_TRUE(m_curve->View().Taylor());
  QTest::keyClick(m_curve.get(), Qt::Key_Home);
  EXPECT_FALSE(m_curve->View().Taylor());
  m_curve->OnCommand(kTaylorHereCommand);
  m_curve->ClearExpressions();
  EXPECT_FALSE(m_curve->View().Taylor());
}

TEST_F(CurveSketch, ATaylorPolynomialTheEngineRefusesShowsItsMessageWhereTheReadoutIs) {
  // At 0 the slope of abs(x) changes from -1 to 1 and sign(x) goes from -1 to 1. The derivative of
  // sqrt(x), 1/(2*sqrt(x)), divides by zero there, and that error is shown with the derivative it
  // came from.
  const struct {
    const char* function;
    const char* shown;
  } cases[] = {
      {"abs(x)", "No Taylor polynomial at x = 0: f has a corner there"},
      {"sign(x)", "No Taylor polynomial at x = 0: f jumps there"},
      {"sqrt(x)", "f\u2032(0): Divide by zero"},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.function);
    Show(example.function, -4, 4);
    QTest::mouseClick(m_curve.get(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier,
                      QPoint(200, 100));
    EXPECT_FALSE(m_curve->View().Taylor());
    EXPECT_EQ(m_curve->ShownReadout(), example.shown);
    // The same request made directly to the engine, with the x of column 200 and the default order
    // 3, must give the text that the window shows.
    const TaylorPolynomial taylor = TaylorAt({.function = example.function, .at = 0, .order = 3});
    EXPECT_EQ(example.shown, TaylorFailureText(taylor, 0));
  }
}

TEST_F(CurveSketch, TheSpecifiedDrawingNamesTheTaylorPolynomialAboveTheCaptionAndDashesIt) {
  Show("cos(x)", -4, 4, false);
  // The order is chosen before any polynomial exists; the click that follows uses it.
  m_curve->OnCommand(kFirstTaylorOrderCommand + 2);
  QTest::mouseClick(m_curve.get(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier,
                    QPoint(200, 100));
  ASSERT_EQ(m_curve->View().OverlayCaptions().size(), 1u);
  EXPECT_EQ(m_curve->View().OverlayCaptions()[0].text, "T2(x) = 1-x^2/2");
  // Dashed: columns of its colour with gaps between.
  int inked = 0;
  for (int column = 0; column < kSize.width(); ++column) {
    const double x = m_curve->View().XAt(column, kSize.width());
    const std::optional<int> row = RowOfValue(1 - x * x / 2, m_curve->MaxY(), kSize.height());
    // Values without a row are passed over, as 1-x^2/2 falls to -7 at x = ±4. Row 0 is left out
    // because the loop below also reads the row above, and the bottom 30 rows because of the
    // captions.
    if (!row || *row < 1 || *row > kSize.height() - 30) {
      continue;
    }
    for (int dy = -1; dy <= 1; ++dy) {
      if (m_curve->ClientImage().pixelColor(column, *row + dy) == kTaylorColor) {
        ++inked;
        // Each column counts once, however many of its three pixels have the colour.
        break;
      }
    }
  }
  EXPECT_GT(inked, 20);
}

TEST(ValueTableDialog, StartsOnTheRangeShownWithARoundStep) {
  // The ends move inward to multiples of the step: with 0.02, 0.13 becomes 0.14 and 0.57 becomes
  // 0.56. These spans come to between 20 and 24 steps. The fields are texts, so their exact
  // spelling is compared.
  const struct {
    double from, to;
    TableSpan span;
  } cases[] = {
      {-6, 6, {"-6", "6", "0.5"}},
      {-20, 20, {"-20", "20", "2"}},
      {0.13, 0.57, {"0.14", "0.56", "0.02"}},
      {-3.3, 7.1, {"-3", "7", "0.5"}},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.from);
    const TableSpan span = DefaultTableSpan(example.from, example.to);
    EXPECT_EQ(span.from, example.span.from);
    EXPECT_EQ(span.to, example.span.to);
    EXPECT_EQ(span.step, example.span.step);
  }
}

TEST(ValueTableDialog, ShowsTheRowsAndCopiesTheCsvOfTheCommandLine) {
  CValueTableDialog dialog("1/x", -1, 1);
  // The constructor fills the table without a call to OnUpdate: -1 to 1 in steps of 0.1 is 20
  // steps, and both ends count.
  EXPECT_EQ(dialog.Table().rows.size(), 21u);
  EXPECT_EQ(dialog.View()->model()->rowCount(), 21);
  dialog.FromField()->setText("-1");
  dialog.ToField()->setText("1");
  dialog.StepField()->setText("0.5");
  ASSERT_TRUE(dialog.OnUpdate());
  const QAbstractItemModel& model = *dialog.View()->model();
  ASSERT_EQ(model.rowCount(), 5);
  // The table's heading has the prime sign, while the CSV below writes a plain apostrophe.
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("f\u2032(x)"));
  EXPECT_EQ(model.index(1, 0).data().toString(), "-0.5");
  EXPECT_EQ(model.index(1, 1).data().toString(), "-2");
  // A value that fails puts its message in the cell, and the row at x = 0 stays in the table. The
  // CSV repeats the message in the same way.
  EXPECT_EQ(model.index(2, 1).data().toString(), "Divide by zero");
  dialog.OnCopyAsCsv();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            "x,f(x),f'(x),f''(x)\n"
            "-1,-1,-1,-2\n"
            "-0.5,-2,-4,-16\n"
            "0,Divide by zero,Divide by zero,Divide by zero\n"
            "0.5,2,-4,16\n"
            "1,1,-1,2\n");
}

TEST(ValueTableDialog, AFieldAtFaultLeavesTheTableEmptyWithItsMessage) {
  // Each case has one fault. 1e999 is too large for a double and so counts as not finite; 0 to 1
  // by 1e-9 would be about a billion rows.
  const struct {
    const char* from;
    const char* to;
    const char* step;
    const char* message;
  } cases[] = {
      {"a", "1", "0.1", "From needs a finite number, not 'a'"},
      {"0", "1e999", "0.1", "To needs a finite number, not '1e999'"},
      {"2", "1", "0.1", "From may not be above To"},
      {"0", "1", "0", "Step must be above 0"},
      {"0", "1", "1e-9", "The step gives more than 100,000 rows; take a larger step"},
  };
  // One dialog serves all the cases. It starts with valid fields, so the first case also shows
  // that a filled table is emptied.
  CValueTableDialog dialog("x^2", -1, 1);
  for (const auto& example : cases) {
    SCOPED_TRACE(example.message);
    dialog.FromField()->setText(example.from);
    dialog.ToField()->setText(example.to);
    dialog.StepField()->setText(example.step);
    EXPECT_FALSE(dialog.OnUpdate());
    EXPECT_EQ(dialog.Message().toStdString(), example.message);
    EXPECT_EQ(dialog.View()->model()->rowCount(), 0);
  }
  // A function whose derivative fails says so.
  CValueTableDialog failing("sin(", -1, 1);
  // The message is there straight after construction, and the expected text is built from the
  // syntax check itself instead of being spelled out here.
  EXPECT_EQ(failing.Message().toStdString(), SyntaxErrorText("sin(", CheckSyntax("sin(")));
  EXPECT_EQ(failing.View()->model()->rowCount(), 0);
}

}  // namespace
}  // namespace dervala
