// The curve sketch in the window: the dialog states what `dervala sketch` states, copies
// its LaTeX, and opens from the plot's menu over the x range shown and from the
// Differentiation page's menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "curve.h"
#include "dervala_dlg.h"
#include "program_run.h"
#include "sketch_dialog.h"

namespace dervala {
namespace {

// Returns standard output alone. A run that fails and prints nothing there shows up as an empty
// string that differs from the copied LaTeX.
std::string Sketched(const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {"sketch"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return RunProgram(DERVALA_PROGRAM, all).out;
}

TEST(SketchDialog, StatesEveryStatementOfTheEnginesSketchWithTheSignTablesAsTables) {
  for (const bool explain : {false, true}) {
    for (const char* function : {"(x^2+1)/x", "x*e^(-x)", "sin(x)+cos(x)"}) {
      SCOPED_TRACE(function);
      SCOPED_TRACE(explain);
      MemoryProfile profile;
      CSketchDialog dialog(profile);
      // Set before ShowSketch, so the sketch is written out with or without its explanations from
      // the start.
      dialog.OnExplain(explain);
      dialog.ShowSketch(function);
      const CurveSketch expected =
          SketchCurve({.function = function, .from = std::nullopt, .to = std::nullopt});
      EXPECT_EQ(SketchText(dialog.Sketch(), explain), SketchText(expected, explain));
      const std::string shown = dialog.ShownText().toStdString();
      for (const SketchStatement& statement : SketchStatements(expected, explain)) {
        EXPECT_NE(shown.find(statement.heading.text + ": " + statement.statement.text),
                  std::string::npos)
            << statement.heading.text;
        for (const SketchLine& row : statement.rows) {
          // A sign table's row stands in two cells: its interval, then the rest.
          const std::size_t cut = statement.latexTable.empty() ? 0 : row.text.find(": ") + 2;
          // With a sign table, a row such as "(0, 1): falls" has its colon at index 6, so the
          // search starts at 8 and looks for "falls". Without a table the cut is 0 and the whole
          // row has to appear.
          EXPECT_NE(shown.find(row.text.substr(cut)), std::string::npos) << row.text;
        }
        // How it was found, each line indented as the command line indents it.
        for (const SketchLine& how : statement.how) {
          const std::size_t blanks = how.text.find_first_not_of(' ');
          // Doubles the leading blanks, so two become four. The line break in front ties the match
          // to the start of a line, so a deeper indent would not pass.
          const std::string line = "\n" + std::string(blanks * 2, ' ') + how.text.substr(blanks);
          EXPECT_NE(shown.find(line), std::string::npos) << how.text;
        }
      }
    }
  }
}

TEST(SketchDialog, CopyAsLatexCopiesWhatTheCommandLinePrints) {
  MemoryProfile profile;
  CSketchDialog dialog(profile);
  dialog.ShowSketch("x/(x^2-1)");
  dialog.OnCopyAsLatex();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), Sketched({"x/(x^2-1)", "--latex"}));
  // Over a range asked for, and explained; Explain is kept for the next dialog.
  dialog.findChild<QCheckBox*>(QStringLiteral("explain"))->setChecked(true);
  dialog.ShowSketch("x*ln(x)", 0.5, 3);
  dialog.OnCopyAsLatex();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            Sketched({"x*ln(x)", "--from", "0.5", "--to", "3", "--latex", "--explain"}));
  EXPECT_EQ(profile.GetProfileInt("Options\\Sketch", "Explain", 0), 1);
  // A second dialog on the same profile: the explanation it shows can only come from the stored
  // choice, as nothing sets Explain on it.
  CSketchDialog next(profile);
  next.ShowSketch("x");
  EXPECT_NE(next.ShownText().toStdString().find("from the tree"), std::string::npos);
  // A text that is no expression shows its message, and has no LaTeX.
  dialog.ShowSketch("sin(");
  // The dialog held a valid sketch just before, so these checks also show that a failure leaves
  // none of its LaTeX behind.
  EXPECT_FALSE(dialog.Failure().empty());
  EXPECT_EQ(dialog.ShownText().toStdString(), dialog.Failure());
  EXPECT_EQ(dialog.Latex(), "");
}

class SketchFromTheWindow : public ::testing::Test {
 protected:
  // Brings the window to the state both tests start from: a stored range of -3 to 5, an active
  // window and a function already differentiated. FirstTime is 0 so that the range is used.
  void SetUp() override {
    m_profile.WriteProfileInt("Options\\Curve", "FirstTime", 0);
    m_profile.WriteProfileString("Options\\Curve", "MinX", "-3");
    m_profile.WriteProfileString("Options\\Curve", "MaxX", "5");
    m_dialog = std::make_unique<CDervalaDlg>(m_profile);
    m_dialog->show();
    m_dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog.get()));
    auto* input = static_cast<QComboBox*>(m_dialog->GetDlgItem(kIdInput));
    input->setEditText(QStringLiteral("(x^2+1)/x"));
    m_dialog->OnDifferentiate();
  }

  MemoryProfile m_profile;
  // Declared after the profile and so destroyed before it, as the dialog is built on a reference
  // to that profile.
  std::unique_ptr<CDervalaDlg> m_dialog;
};

TEST_F(SketchFromTheWindow, ThePlotsMenuSketchesOverTheRangeShownAndEscapeCloses) {
  auto& curve = *static_cast<CCurve*>(m_dialog->GetDlgItem(kIdCurve));
  // Draws first, as the menu command takes the function and the x range from the plot.
  m_dialog->OnDraw();
  curve.OnCommand(kCurveSketchCommand);
  CSketchDialog* sketch = m_dialog->SketchDialog();
  ASSERT_NE(sketch, nullptr);
  EXPECT_TRUE(sketch->isVisible());
  EXPECT_EQ(sketch->Sketch().function, "(x^2+1)/x");
  EXPECT_EQ(sketch->Sketch().from, curve.MinX());
  EXPECT_EQ(sketch->Sketch().to, curve.MaxX());
  // False although from and to are filled in, as the plot supplied them. The sketch from the
  // Differentiation page, which has no range to pass on, reports true.
  EXPECT_FALSE(sketch->Sketch().chosenRange);
  QTest::keyClick(sketch, Qt::Key_Escape);
  EXPECT_FALSE(sketch->isVisible());
}

TEST_F(SketchFromTheWindow, TheDifferentiationPagesMenuSketchesOverTheChosenRange) {
  auto* page = static_cast<QPlainTextEdit*>(m_dialog->GetDlgItem(kIdDerivative));
  bool chosen = false;
  // Queued before the event is sent, because the menu runs its own event loop and sendEvent does
  // not return until it closes.
  QTimer::singleShot(0, m_dialog.get(), [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      // Found by object name, so the test does not depend on the wording of the menu entry.
      if (action->objectName() == QStringLiteral("curveSketch")) {
        chosen = true;
        menu->close();
        action->trigger();
        return;
      }
    }
    // Reached when the entry is not there. Without it the menu would stay open and the test would
    // hang; this way `chosen` stays false and the assertion below reports it.
    menu->close();
  });
  const QPoint at(5, 5);
  // Goes to the viewport, the widget that receives the mouse in a scroll area, and so its position
  // is given in the viewport's coordinates and on the screen.
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, page->viewport()->mapToGlobal(at));
  QApplication::sendEvent(page->viewport(), &event);
  ASSERT_TRUE(chosen);
  CSketchDialog* sketch = m_dialog->SketchDialog();
  ASSERT_NE(sketch, nullptr);
  EXPECT_TRUE(sketch->Sketch().chosenRange);
  EXPECT_EQ(sketch->Sketch().function, "(x^2+1)/x");
}

}  // namespace
}  // namespace dervala
