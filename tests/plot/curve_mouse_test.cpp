#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <functional>

#include "curve.h"
#include "decimal_comma_locale.h"
#include "language/language.h"
#include "options_dialog.h"
#include "plot_geometry.h"
#include "plot_test_support.h"

namespace dervala {
namespace {

constexpr const char* kSection = "Options\\Curve";

// A shown plot window of 400 x 300 on the default range.
class CurveWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    m_curve = ShowCurve(m_profile, QSize(400, 300));
    ASSERT_NE(m_curve, nullptr);
  }

  void Drag(int from, int to) {
    QTest::mousePress(m_curve.get(), Qt::LeftButton, {}, QPoint(from, 50));
    QTest::mouseMove(m_curve.get(), QPoint((from + to) / 2, 60));
    QTest::mouseMove(m_curve.get(), QPoint(to, 70));
    QTest::mouseRelease(m_curve.get(), Qt::LeftButton, {}, QPoint(to, 70));
  }

  // A curve whose every point has a value within the limit, so that a fit keeps the range.
  void Reset() {
    m_curve->ClearExpressions();
    m_curve->AddExpression("1+0*x");
    QApplication::processEvents();
  }

  MemoryProfile m_profile;
  std::unique_ptr<CCurve> m_curve;
};

TEST_F(CurveWindow, DraggingZoomsToTheBandInEitherDirectionAndPastTheEdges) {
  const struct {
    int from;
    int to;
    double minX;
    double maxX;
  } cases[] = {
      {100, 300, -10, 10},
      {300, 100, -10, 10},
      {200, 500, 0, 30},    // past the right edge
      {200, -100, -30, 0},  // past the left edge
  };
  for (const auto& drag : cases) {
    SCOPED_TRACE(std::to_string(drag.from) + " to " + std::to_string(drag.to));
    Reset();
    Drag(drag.from, drag.to);
    EXPECT_FALSE(m_curve->HasCapture());
    EXPECT_TRUE(m_curve->RangeFitted());
    EXPECT_EQ(m_curve->MinX(), drag.minX);
    EXPECT_EQ(m_curve->MaxX(), drag.maxX);
  }
}

TEST_F(CurveWindow, AZoomIntoGapsFitsToTheStretchWithValues) {
  m_curve->ClearExpressions();
  m_curve->AddExpression("sqrt(x)");
  QApplication::processEvents();
  // The band runs from the left edge, where sqrt has no value, to the middle.
  const double left = m_curve->MinX();
  const double right = XOfColumn(m_curve->MinX(), m_curve->MaxX(), 200, 400);
  Drag(0, 200);
  EXPECT_GT(m_curve->MinX(), left);  // shrunk to where values begin, less a tenth
  EXPECT_LT(m_curve->MinX(), 0);
  EXPECT_GT(m_curve->MaxX(), right);  // and a tenth added on the right
}

TEST_F(CurveWindow, ABandWithoutWidthChangesNothingAndLeavesNoTrace) {
  Reset();
  const double minX = m_curve->MinX();
  const double maxX = m_curve->MaxX();
  QTest::mouseMove(m_curve.get(), QPoint(300, 250));
  const QImage before = m_curve->ClientImage().copy();
  QTest::mousePress(m_curve.get(), Qt::LeftButton, {}, QPoint(100, 50));
  QTest::mouseMove(m_curve.get(), QPoint(180, 60));
  EXPECT_NE(m_curve->ClientImage().pixelColor(140, 200), before.pixelColor(140, 200));
  QTest::mouseMove(m_curve.get(), QPoint(100, 60));
  QTest::mouseRelease(m_curve.get(), Qt::LeftButton, {}, QPoint(100, 60));
  EXPECT_EQ(m_curve->MinX(), minX);
  EXPECT_EQ(m_curve->MaxX(), maxX);
  // Below the readout the band is gone without a repaint.
  EXPECT_EQ(m_curve->ClientImage().copy(0, 40, 400, 260), before.copy(0, 40, 400, 260));

  // A button-up without a button-down in this window is ignored.
  QTest::mouseRelease(m_curve.get(), Qt::LeftButton, {}, QPoint(300, 60));
  EXPECT_EQ(m_curve->MinX(), minX);
}

TEST_F(CurveWindow, TheReadoutUsesTheFormatsOfTheLastPaint) {
  m_curve->ClearExpressions();
  QApplication::processEvents();
  QTest::mouseMove(m_curve.get(), QPoint(5, 5));
  EXPECT_EQ(m_curve->FormatX(), "%.0f");
  EXPECT_EQ(m_curve->FormatY(), "%.1f");
  EXPECT_EQ(m_curve->ReadoutText(QPoint(0, 0)), "-20, 32767.0");
  EXPECT_EQ(m_curve->ReadoutText(QPoint(200, 150)), "0, 0.0");
  EXPECT_EQ(m_curve->ReadoutText(QPoint(1, 299)), "-20, -32548.6");
  // The text stands in the top left corner.
  int dark = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 60; ++x) {
      dark += qGray(m_curve->ClientImage().pixel(x, y)) < 100 ? 1 : 0;
    }
  }
  EXPECT_GT(dark, 10);
}

TEST_F(CurveWindow, TheReadoutRepaintRestoresTheCurveUnderIt) {
  m_curve->ClearExpressions();
  m_curve->AddExpression("40-x*0");  // drawn along the top, through the readout corner
  QApplication::processEvents();
  QTest::mouseMove(m_curve.get(), QPoint(390, 290));
  const QImage painted = m_curve->ClientImage().copy();
  const int row = *RowOfValue(40, m_curve->MaxY(), 300);
  QTest::mouseMove(m_curve.get(), QPoint(391, 290));
  EXPECT_EQ(m_curve->ClientImage().pixelColor(100, row), kGreen);
  EXPECT_EQ(m_curve->ClientImage(), painted);  // same text, same pixels
}

TEST(ContextMenu, OffersEveryFunctionThenTheOptions) {
  MemoryProfile profile;
  CCurve curve(profile);
  const std::unique_ptr<QMenu> popup = curve.BuildContextMenu();
  const QList<QAction*> top = popup->actions();
  ASSERT_EQ(top.size(), 24);
  ASSERT_NE(top[0]->menu(), nullptr);
  EXPECT_EQ(top[0]->text(), "&Function");
  EXPECT_EQ(top[1]->text(), "&Options ...");
  EXPECT_EQ(top[1]->data().toInt(), 2799);
  // Then, beside the specified items, a separator and the range and image items.
  EXPECT_TRUE(top[2]->isSeparator());
  const struct {
    const char* text;
    int command;
  } added[] = {{"Reset range", kResetRangeCommand},
               {"Previous range", kPreviousRangeCommand},
               {"Save image ...", kSaveImageCommand},
               {"Copy image", kCopyImageCommand},
               {"&Modern drawing", kModernDrawingCommand}};
  for (std::size_t k = 0; k < std::size(added); ++k) {
    SCOPED_TRACE(added[k].text);
    EXPECT_EQ(top[3 + static_cast<qsizetype>(k)]->text(), added[k].text);
    EXPECT_EQ(top[3 + static_cast<qsizetype>(k)]->data().toInt(), added[k].command);
  }
  EXPECT_FALSE(top[4]->isEnabled());  // no previous range yet
  EXPECT_TRUE(top[7]->isCheckable());
  EXPECT_FALSE(top[7]->isChecked());  // off until chosen
  EXPECT_TRUE(top[3]->isEnabled());
  // Then the questions to the plot: three switches, off until chosen, and the tangent,
  // greyed while nothing is plotted.
  EXPECT_TRUE(top[8]->isSeparator());
  const struct {
    const char* text;
    int command;
  } questions[] = {{"Second derivative", kSecondDerivativeCommand},
                   {"Trace\tT", kTraceCommand},
                   {"Mark points", kMarkPointsCommand},
                   {"Tangent here", kTangentHereCommand}};
  for (std::size_t k = 0; k < std::size(questions); ++k) {
    SCOPED_TRACE(questions[k].text);
    const QAction* action = top[9 + static_cast<qsizetype>(k)];
    EXPECT_EQ(action->text(), questions[k].text);
    EXPECT_EQ(action->data().toInt(), questions[k].command);
    EXPECT_EQ(action->isCheckable(), k < 3);
    EXPECT_FALSE(action->isChecked());
  }
  EXPECT_FALSE(top[12]->isEnabled());
  // The Taylor polynomial: the item, the order's sub-menu and its removal, greyed while
  // nothing is plotted or drawn.
  EXPECT_EQ(top[13]->text(), "Taylor &polynomial here");
  EXPECT_EQ(top[13]->data().toInt(), kTaylorHereCommand);
  EXPECT_FALSE(top[13]->isEnabled());
  ASSERT_NE(top[14]->menu(), nullptr);
  EXPECT_EQ(top[14]->text(), "Taylor order");
  const QList<QAction*> orders = top[14]->menu()->actions();
  ASSERT_EQ(orders.size(), 9);
  EXPECT_EQ(orders[3]->text(), "Order 3");
  EXPECT_TRUE(orders[3]->isChecked());
  EXPECT_EQ(orders[8]->data().toInt(), kLastTaylorOrderCommand);
  EXPECT_EQ(top[15]->text(), "Remove Taylor polynomial\tEsc");
  EXPECT_FALSE(top[15]->isEnabled());
  // Then the drawing's further switch.
  EXPECT_TRUE(top[16]->isSeparator());
  EXPECT_EQ(top[17]->text(), "Equal axes");
  EXPECT_EQ(top[17]->data().toInt(), kEqualAxesCommand);
  EXPECT_TRUE(top[17]->isCheckable());
  EXPECT_FALSE(top[17]->isChecked());
  // Then the further functions and the parameters.
  EXPECT_TRUE(top[18]->isSeparator());
  EXPECT_EQ(top[19]->text(), "Add to plot\tIns");
  EXPECT_EQ(top[19]->data().toInt(), kAddToPlotCommand);
  EXPECT_EQ(top[20]->text(), "Parameters ...");
  EXPECT_EQ(top[20]->data().toInt(), kParametersCommand);
  // Then the sketch's dialogs, greyed while nothing is plotted.
  EXPECT_TRUE(top[21]->isSeparator());
  EXPECT_EQ(top[22]->text(), "Curve s&ketch ...");
  EXPECT_EQ(top[22]->data().toInt(), kCurveSketchCommand);
  EXPECT_EQ(top[23]->text(), "Table of &values ...");
  EXPECT_EQ(top[23]->data().toInt(), kTableOfValuesCommand);
  EXPECT_FALSE(top[23]->isEnabled());
  const QList<QAction*> functions = top[0]->menu()->actions();
  ASSERT_EQ(functions.size(), 30);
  EXPECT_EQ(functions[0]->text(), "sin(x)");
  EXPECT_EQ(functions[0]->data().toInt(), 3796);
  EXPECT_EQ(functions[29]->text(), "abs(x)");
  EXPECT_EQ(functions[29]->data().toInt(), 3825);
  // Entry 26 of the table.
  EXPECT_EQ(functions[25]->data().toInt(), 3821);
  const std::string entry26 = std::string(kFunctionTable[26].prefix) + "x)";
  EXPECT_EQ(functions[25]->text().toStdString(), entry26);

  // Choosing it plots that text alone, on the profile's range.
  curve.AddExpression("x");
  curve.SetRange(1, 2, 3);
  curve.OnCommand(3821);
  EXPECT_EQ(curve.Expressions(), std::vector<std::string>{entry26});
  EXPECT_EQ(curve.MinX(), -20);
  EXPECT_EQ(curve.MaxY(), 32767);
  curve.OnCommand(3826);  // past the table: nothing
  EXPECT_EQ(curve.Expressions(), std::vector<std::string>{entry26});
}

// Run at 100% and, by its own CTest entry, at QT_SCALE_FACTOR=2: no text is cut, and
// nothing overlaps.
TEST(OptionsDialog, ShowsEveryLabelWhole) {
  COptionsDialog dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QList<QWidget*> children = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* child : children) {
    SCOPED_TRACE(child->metaObject()->className());
    const QRect place = child->geometry();
    EXPECT_TRUE(dialog.rect().contains(place));
    if (qobject_cast<QLabel*>(child) != nullptr ||
        qobject_cast<QAbstractButton*>(child) != nullptr) {
      EXPECT_GE(place.width(), child->sizeHint().width());
      EXPECT_GE(place.height(), child->sizeHint().height());
    }
    for (QWidget* other : children) {
      EXPECT_TRUE(other == child || !place.intersects(other->geometry()));
    }
  }
}

TEST(OptionsDialog, ShowsTheFieldsAndReadsNumbersLikeScanf) {
  COptionsDialog dialog;
  dialog.m_dMinX = -20;
  dialog.m_dMaxX = 26.666666666666668;
  dialog.m_bDrawLines = 0;
  dialog.m_dMaxY = 32767;
  int messages = 0;
  dialog.SetMessageHandler([&](const QString& text) {
    EXPECT_EQ(text, "Please enter a number.");
    ++messages;
  });
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Dialog");
  EXPECT_EQ(dialog.MinXEdit()->text(), "-20");
  EXPECT_EQ(dialog.MaxXEdit()->text(), "26.6666666666667");
  EXPECT_EQ(dialog.MaxYEdit()->text(), "32767");
  EXPECT_FALSE(dialog.DrawLinesCheck()->isChecked());

  dialog.MinXEdit()->setText("abc");
  dialog.MaxXEdit()->setText("also wrong");
  dialog.OnOkButton();
  EXPECT_EQ(messages, 1);  // once, for the first field that fails
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.focusWidget(), dialog.MinXEdit());
  EXPECT_EQ(dialog.MinXEdit()->selectedText(), "abc");

  dialog.MinXEdit()->setText("1e2");
  dialog.MaxXEdit()->setText(" 12abc");
  dialog.MaxYEdit()->setText("-0.5");
  dialog.DrawLinesCheck()->setChecked(true);
  dialog.OnOkButton();
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.m_dMinX, 100);
  EXPECT_EQ(dialog.m_dMaxX, 12);
  EXPECT_EQ(dialog.m_dMaxY, -0.5);
  EXPECT_EQ(dialog.m_bDrawLines, 1);
}

// A line edit scrolls to show its cursor: at the end, a long number showed its last digits.
TEST(OptionsDialog, EachFieldShowsItsNumberFromTheStart) {
  COptionsDialog dialog;
  dialog.m_dMinX = -1.2345678901234567e-7;
  dialog.m_dMaxX = 64.46058347514081;
  dialog.m_dMaxY = 64.46058347514081;
  dialog.show();
  for (QLineEdit* edit : {dialog.MinXEdit(), dialog.MaxXEdit(), dialog.MaxYEdit()}) {
    SCOPED_TRACE(edit->text().toStdString());
    EXPECT_EQ(edit->cursorPosition(), 0);
  }
  EXPECT_EQ(dialog.MinXEdit()->selectedText(), dialog.MinXEdit()->text());
  // A field that holds no number is selected from its start too.
  dialog.MaxYEdit()->setText("a much too long text that is no number at all");
  dialog.SetMessageHandler([](const QString&) {});
  dialog.OnOkButton();
  EXPECT_EQ(dialog.MaxYEdit()->cursorPosition(), 0);
  EXPECT_EQ(dialog.MaxYEdit()->selectedText(), dialog.MaxYEdit()->text());
}

TEST(OptionsDialog, NumbersAreWrittenLikePrintfInTheCLocale) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{-20, "-20"}, {32767, "32767"}, {26.666666666666668, "26.6666666666667"},
               {0.1, "0.1"}, {1e-5, "1e-05"},  {1e20, "1e+20"},
               {-0.0, "-0"}};
  for (const auto& example : cases) {
    SCOPED_TRACE(example.text);
    EXPECT_EQ(FormatDialogNumber(example.value), example.text);
  }
  double value = 0;
  EXPECT_TRUE(ScanDialogNumber("  -1.5e1x", value));
  EXPECT_EQ(value, -15);
  EXPECT_FALSE(ScanDialogNumber("", value));
  EXPECT_FALSE(ScanDialogNumber(".", value));
  EXPECT_FALSE(ScanDialogNumber("x1", value));
  EXPECT_EQ(value, -15);
}

// Qt takes the process locale from the environment; the dialog still writes and reads
// numbers with a decimal point.
TEST(OptionsDialog, NumbersKeepTheirPointUnderADecimalCommaLocale) {
  const DecimalCommaLocale locale;
  if (!locale.Available()) {
    GTEST_SKIP() << "cannot generate de_DE.UTF-8";
  }
  qputenv("LOCPATH", QByteArray::fromStdString(locale.Folder()));
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    qunsetenv("LOCPATH");
    GTEST_SKIP() << "could not generate de_DE.UTF-8";
  }
  double value = 0;
  const bool read = ScanDialogNumber("2.75", value);
  const std::string written = FormatDialogNumber(-0.125);
  const std::string label = FormatLabel("%.2f", 1.5);
  std::setlocale(LC_ALL, previous.c_str());
  qunsetenv("LOCPATH");
  EXPECT_TRUE(read);
  EXPECT_EQ(value, 2.75);
  EXPECT_EQ(written, "-0.125");
  EXPECT_EQ(label, "1.50");
}

// Runs `act` on the options dialog once it is open.
void WhenTheDialogOpens(const std::function<void(COptionsDialog&)>& act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<COptionsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

TEST_F(CurveWindow, OkInTheOptionsSetsTheRangeWithoutFittingIt) {
  Reset();
  ASSERT_TRUE(m_curve->RangeFitted());
  const double fittedMaxY = m_curve->MaxY();
  WhenTheDialogOpens([&](COptionsDialog& dialog) {
    // The dialog shows the fitted values, not the profile's.
    EXPECT_EQ(dialog.MaxYEdit()->text().toStdString(), FormatDialogNumber(fittedMaxY));
    dialog.MinXEdit()->setText("-5");
    dialog.MaxXEdit()->setText("5");
    dialog.MaxYEdit()->setText("1e2");
    dialog.DrawLinesCheck()->setChecked(false);
    QTest::mouseClick(dialog.findChildren<QPushButton*>()[0], Qt::LeftButton);
  });
  m_curve->OnCommand(kOptionsCommand);
  QApplication::processEvents();
  EXPECT_EQ(m_curve->MinX(), -5);
  EXPECT_EQ(m_curve->MaxX(), 5);
  EXPECT_EQ(m_curve->MaxY(), 100);
  EXPECT_FALSE(m_curve->DrawLines());
  EXPECT_TRUE(m_curve->RangeFitted());
  EXPECT_EQ(m_profile.GetProfileString(kSection, "MinX", ""), "-20");  // nothing written

  WhenTheDialogOpens([](COptionsDialog& dialog) {
    dialog.MinXEdit()->setText("-1");
    dialog.reject();
  });
  m_curve->OnCommand(kOptionsCommand);
  EXPECT_EQ(m_curve->MinX(), -5);
}

}  // namespace
}  // namespace dervala
