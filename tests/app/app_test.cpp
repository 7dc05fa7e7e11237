#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base_combo_box.h"
#include "curve.h"
#include "dervala_dlg.h"
#include "differentiate/differentiate.h"
#include "explain/explain.h"
#include "help_sections.h"
#include "options_dialog.h"
#include "profile.h"
#include "typeset_view.h"

// Rectangles in failure messages as "x,y wxh".
void PrintTo(const QRect& rect, std::ostream* out) {
  *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

namespace dervala {
namespace {

// In the order the drop-down lists them. The first entry is also the text a new dialog starts
// with, and expressions that are run go in front of these.
const std::vector<std::string> kFirstRunHistory = {"sin(x)/x", "x^sin(x)", "log(x)", "sign(cos(x))",
                                                   "sin(10*x)"};
// The layout tests record and compare the controls listed here and no others, so a control added
// to the dialog is covered by them only once its id stands here too.
constexpr int kAllIds[] = {kIdDifferentiate, kIdTabPages,
                           kIdDerivative,    kIdDifferentiationStack,
                           kIdCalculation,   kIdCalculationStack,
                           kIdCurve,         kIdHelp,
                           kIdInput,         kIdDraw};

// GoogleTest builds a new fixture for each test, so each starts with an empty profile. The dialog
// writes its settings into that same object, which lets a test read them after closing and open a
// second dialog that remembers them. Dialogs are locals of the tests and so are gone before the
// profile is.
class MainDialogTest : public ::testing::Test {
 protected:
  // Key events and focus checks need an active window, so this waits until the dialog is one. The
  // wait is checked with EXPECT because ASSERT returns without a value and cannot stand in a
  // function that returns something; the dialog is handed back even when the wait fails.
  std::unique_ptr<CDervalaDlg> Open() {
    auto dialog = std::make_unique<CDervalaDlg>(m_profile);
    dialog->show();
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return dialog;
  }

  // The casts here and below are unchecked: the id has to belong to a control of exactly the type
  // named.
  static CBaseComboBox& Input(const CDervalaDlg& dialog) {
    return *static_cast<CBaseComboBox*>(dialog.GetDlgItem(kIdInput));
  }
  static QTabWidget& Pages(const CDervalaDlg& dialog) {
    return *static_cast<QTabWidget*>(dialog.GetDlgItem(kIdTabPages));
  }
  static CCurve& Curve(const CDervalaDlg& dialog) {
    return *static_cast<CCurve*>(dialog.GetDlgItem(kIdCurve));
  }
  // The text of a page edit with the "\r\n" line ends the program keeps.
  static std::string PageText(const CDervalaDlg& dialog, int id) {
    // Reads the edit itself, so it works for hidden pages and for pages with a typeset view on
    // top. The id must be that of a text page; the plot is no QPlainTextEdit.
    auto* edit = static_cast<QPlainTextEdit*>(dialog.GetDlgItem(id));
    return edit->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
  }
  static std::vector<std::string> History(const CDervalaDlg& dialog) {
    std::vector<std::string> entries;
    for (int index = 0; index < Input(dialog).count(); ++index) {
      entries.push_back(Input(dialog).itemText(index).toStdString());
    }
    return entries;
  }
  // Selecting everything first makes the keys replace the old text instead of adding to it. Typing
  // alone runs nothing: a test has to send Return or press a button afterwards.
  static void Type(CDervalaDlg& dialog, const char* text) {
    QLineEdit* edit = Input(dialog).lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(text));
  }
  // Exactly the control of the selected page is shown.
  static void ExpectShownPage(const CDervalaDlg& dialog, int page) {
    EXPECT_EQ(Pages(dialog).currentIndex(), page);
    // The ids of the six page controls follow each other in tab order, plot included, so
    // kIdDerivative + index is the control of tab index. Other tests rely on the same arithmetic,
    // in both directions.
    for (int index = 0; index < kPageCount; ++index) {
      SCOPED_TRACE(index);
      EXPECT_EQ(dialog.GetDlgItem(kIdDerivative + index)->isVisible(), index == page);
    }
  }

  MemoryProfile m_profile;
};

TEST_F(MainDialogTest, FirstRunOpensOnDifferentiationWithTheDefaultHistory) {
  auto dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Dervala v0.90071"));
  ExpectShownPage(*dialog, 0);
  const std::vector<QString> tabs = {"Differentiation",
                                     "Differentiation Stack",
                                     "Calculation",
                                     "Calculation Stack",
                                     "Draw",
                                     "Help"};
  ASSERT_EQ(Pages(*dialog).count(), kPageCount);
  for (int index = 0; index < kPageCount; ++index) {
    EXPECT_EQ(Pages(*dialog).tabText(index), tabs[index]);
  }
  EXPECT_EQ(History(*dialog), kFirstRunHistory);
  EXPECT_EQ(Input(*dialog).currentText(), QStringLiteral("sin(x)/x"));
  EXPECT_TRUE(Input(*dialog).isEditable());
  // The line edit of an editable combo box passes its focus on to the box, so the box is what Qt
  // reports here, not the edit.
  EXPECT_EQ(QApplication::focusWidget(), &Input(*dialog));

  // Below, rfind with position 0 looks only at the very start, so a result of 0 means that the
  // help begins with this text.
  const std::string help = PageText(*dialog, kIdHelp);
  EXPECT_EQ(help.rfind("Supported constants:\r\ne = 2.7182818284590452353602874713527\r\n"
                       "pi = 3.1415926535897932384626433832795\r\n\r\nSupported functions:\r\n"
                       "sin(x)\r\ncos(x)\r\n",
                       0),
            0u);
  EXPECT_NE(help.find("\r\nlog10(x)\r\nlog(x)\r\nln(x)\r\nsign(x)\r\nabs(x)\r\n"),
            std::string::npos);
  // The specified list as it stands, then what a newcomer trips on: the two readings of the
  // operators that surprise, and the plot's mouse and keys, this among them.
  ASSERT_EQ(help.rfind(BuildHelpText(), 0), 0u);
  // The assertion before this guards the cut: substr throws when its offset lies past the end of
  // the string.
  const std::string more = help.substr(BuildHelpText().size());
  EXPECT_EQ(more, HelpSections());
  // The comparison above would hold for whatever HelpSections returns. These phrases pin down
  // facts that must really be in it.
  for (const char* fact :
       {"Operators, from the loosest to the tightest:", "-x^2 means (-x)^2", "2^3^2 means (2^3)^2",
        "The plot on the Draw page:", "wheel", "middle button", "Escape while dragging",
        "Backspace", "Home", "Modern drawing"}) {
    EXPECT_NE(more.find(fact), std::string::npos) << fact;
  }
}

TEST_F(MainDialogTest, ReturnInTheInputDifferentiatesAndKeepsThePageAndTheDialog) {
  auto dialog = Open();
  // Page 3 is neither the page a new dialog opens on nor the Draw page, so a run that turned to a
  // page of its own would show up. It is also not the page that holds the derivative.
  Pages(*dialog).setCurrentIndex(3);
  Type(*dialog, "x^2");
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);

  EXPECT_TRUE(dialog->isVisible());
  // Return in a dialog commonly presses a default button and accepts it. Being still visible with
  // result 0 shows that the key was used up by the input.
  EXPECT_EQ(dialog->result(), 0);
  ExpectShownPage(*dialog, 3);
  EXPECT_EQ(PageText(*dialog, kIdCalculation), "x^2");
  // A listing names the outermost operator first and then each operand with its result; the
  // derivative's listing below has the same shape with d(...)/dx.
  EXPECT_EQ(PageText(*dialog, kIdCalculationStack), "^\r\nc(x) = x\r\nc(2) = 2\r\n");
  EXPECT_EQ(PageText(*dialog, kIdDerivative), "2*x");
  EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack), "^\r\nd(x)/dx = 1\r\nd(2)/dx = 0\r\n");
  EXPECT_EQ(History(*dialog).front(), "x^2");
  EXPECT_EQ(History(*dialog).size(), kFirstRunHistory.size() + 1);
  // Differentiating hands the plot two curves, the calculated expression first and its derivative
  // second. Drawing hands it the expression alone.
  EXPECT_EQ(Curve(*dialog).Expressions(), (std::vector<std::string>{"x^2", "2*x"}));
}

TEST_F(MainDialogTest, DrawSelectsTheDrawPageAndLeavesTheDifferentiationPages) {
  auto dialog = Open();
  Type(*dialog, "x^2");
  QTest::mouseClick(static_cast<QPushButton*>(dialog->GetDlgItem(kIdDifferentiate)),
                    Qt::LeftButton);
  // What the user wrote into a page is read back and kept.
  auto* derivative = static_cast<QPlainTextEdit*>(dialog->GetDlgItem(kIdDerivative));
  // The note is typed at the end of the derivative page, after the result of x^2. Drawing sin(x)
  // must leave that page and its listing alone, so the check further down expects the old
  // derivative together with the note.
  derivative->moveCursor(QTextCursor::End);
  QTest::keyClick(derivative, Qt::Key_Return);
  QTest::keyClicks(derivative, "my note");

  Type(*dialog, "sin(x)");
  QTest::mouseClick(static_cast<QPushButton*>(dialog->GetDlgItem(kIdDraw)), Qt::LeftButton);

  ExpectShownPage(*dialog, kDrawPage);
  EXPECT_TRUE(Curve(*dialog).isVisible());
  EXPECT_EQ(PageText(*dialog, kIdDerivative), "2*x\r\nmy note");
  EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack), "^\r\nd(x)/dx = 1\r\nd(2)/dx = 0\r\n");
  EXPECT_EQ(PageText(*dialog, kIdCalculation), "sin(x)");
  EXPECT_EQ(Curve(*dialog).Expressions(), (std::vector<std::string>{"sin(x)"}));
  // The newest expression comes first, and the one before it moves down by one.
  EXPECT_EQ(History(*dialog)[0], "sin(x)");
  EXPECT_EQ(History(*dialog)[1], "x^2");

  Pages(*dialog).setCurrentIndex(1);  // as a click on the tab does
  ExpectShownPage(*dialog, 1);
  EXPECT_FALSE(Curve(*dialog).isVisible());
}

// "Add to plot" (Insert in the plot) adds the input beside what is drawn; the list stands
// beside the plot, which gives it the right of its place; a malformed input is refused
// without touching the plot, and Draw begins again with one function.
TEST_F(MainDialogTest, AddToPlotPutsTheInputBesideThePlotAndDrawStartsAgain) {
  auto dialog = Open();
  const QRect place = Curve(*dialog).geometry();
  Type(*dialog, "sin(x)");
  QTest::mouseClick(static_cast<QPushButton*>(dialog->GetDlgItem(kIdDraw)), Qt::LeftButton);
  auto* panel = dialog->findChild<QWidget*>(QStringLiteral("functionPanel"));
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->isVisible());

  Type(*dialog, "cos(x)");
  Curve(*dialog).setFocus();
  QTest::keyClick(&Curve(*dialog), Qt::Key_Insert);
  ASSERT_EQ(Curve(*dialog).View().FunctionCount(), 2u);
  EXPECT_EQ(Curve(*dialog).View().FunctionText(1), "cos(x)");
  EXPECT_EQ(PageText(*dialog, kIdCalculation), "cos(x)");
  EXPECT_EQ(History(*dialog)[0], "cos(x)");
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(Curve(*dialog).geometry().left(), place.left());
  EXPECT_LT(Curve(*dialog).geometry().right(), panel->geometry().left());
  EXPECT_EQ(panel->geometry().right(), place.right());

  Type(*dialog, "2*/3");
  QTest::keyClick(&Curve(*dialog), Qt::Key_Insert);
  EXPECT_EQ(Curve(*dialog).View().FunctionCount(), 2u);
  EXPECT_EQ(Curve(*dialog).ShownReadout(), "Syntax error at 3: \"/\" has nothing on its left");
  EXPECT_EQ(QApplication::focusWidget(), &Input(*dialog));
  EXPECT_EQ(Input(*dialog).lineEdit()->cursorPosition(), 2);

  Pages(*dialog).setCurrentIndex(0);
  EXPECT_FALSE(panel->isVisible());
  Type(*dialog, "x^2");
  QTest::mouseClick(static_cast<QPushButton*>(dialog->GetDlgItem(kIdDraw)), Qt::LeftButton);
  EXPECT_EQ(Curve(*dialog).View().FunctionCount(), 1u);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(Curve(*dialog).geometry(), place);
}

// A name declared in "Parameters ..." is a constant for Differentiate, and the plot draws
// f′ with its value; without a declaration it is a symbol as before.
TEST_F(MainDialogTest, DeclaredParametersAreConstantsForDifferentiate) {
  auto dialog = Open();
  Type(*dialog, "a*x^2");
  QTest::mouseClick(static_cast<QPushButton*>(dialog->GetDlgItem(kIdDifferentiate)),
                    Qt::LeftButton);
  EXPECT_EQ(PageText(*dialog, kIdDerivative), "a*2*x+da/dx*(x^2)");
  Curve(*dialog).SetParameters({{.name = "a", .value = 3}});
  QTest::mouseClick(static_cast<QPushButton*>(dialog->GetDlgItem(kIdDifferentiate)),
                    Qt::LeftButton);
  EXPECT_EQ(PageText(*dialog, kIdDerivative), "a*2*x");
  QTest::mouseClick(static_cast<QPushButton*>(dialog->GetDlgItem(kIdDraw)), Qt::LeftButton);
  EXPECT_EQ(Curve(*dialog).View().FunctionCount(), 1u);
  EXPECT_TRUE(Curve(*dialog).View().FirstDerivativeFailure(0).empty());
}

TEST_F(MainDialogTest, KeyboardPressesTheButtonsAndTurnsThePages) {
  auto dialog = Open();
  Type(*dialog, "x^3");
  // A mnemonic presses its button a moment later, as a click shows.
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_R, Qt::AltModifier);
  // QTRY_COMPARE keeps processing events until the values agree or time runs out, which an
  // ordinary comparison straight after the key would not do.
  QTRY_COMPARE(Pages(*dialog).currentIndex(), kDrawPage);
  ExpectShownPage(*dialog, kDrawPage);
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_D, Qt::AltModifier);
  QTRY_COMPARE(PageText(*dialog, kIdDerivative), std::string("3*x^2"));

  // Ctrl+Tab turns the pages from the input too, where the tab control has no focus.
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Tab, Qt::ControlModifier);
  ExpectShownPage(*dialog, kDrawPage + 1);
  // The pages wrap around at both ends. With the Draw page at 4 and the help at 5, the keys lead
  // from 4 to 5, from 5 to 0, and with Ctrl+PageUp from 0 back to 5.
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Tab, Qt::ControlModifier);
  ExpectShownPage(*dialog, 0);
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_PageUp, Qt::ControlModifier);
  ExpectShownPage(*dialog, kPageCount - 1);
}

TEST_F(MainDialogTest, FailedCalculationShowsItsMessageOnTheDifferentiationPage) {
  for (const char* input : {"1/0", "sqrt(-1)"}) {
    SCOPED_TRACE(input);
    auto dialog = Open();
    Type(*dialog, "x^2");
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
    Type(*dialog, input);
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);

    const FormedText calculated = Calculate(input);
    const std::string& message = calculated.text;
    ASSERT_NE(calculated.failure, 0);
    EXPECT_EQ(message, ErrorText(calculated.failure));
    EXPECT_EQ(PageText(*dialog, kIdCalculation), message);
    EXPECT_EQ(PageText(*dialog, kIdDerivative), message);
    EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack), "");
    EXPECT_EQ(Curve(*dialog).Expressions(), (std::vector<std::string>{input}));
  }
}

TEST_F(MainDialogTest, MalformedInputGetsItsMessageAndTheCursorInsteadOfAResult) {
  // Positions in the messages count from 1 and the cursor from 0, so an error at 4 puts the cursor
  // at 3, just before the character complained about. The pages follow from where the message
  // appears: page 0 shows it and stays, while the Draw page and the derivative's stack page, which
  // is left empty, give way to page 2.
  const struct {
    const char* input;
    int button;
    int pageBefore;
    int pageAfter;  // a page that shows no message gives way to "Calculation"
    std::string message;
    int cursor;
  } cases[] = {
      {"sin(", kIdDifferentiate, 0, 0, "Syntax error at 4: \"(\" is not closed", 3},
      {"2*/3", kIdDraw, kDrawPage, 2, "Syntax error at 3: \"/\" has nothing on its left", 2},
      {"3,5*x", kIdDifferentiate, 1, 2,
       "Syntax error at 2: \",\" cannot be used in an expression; the decimal separator is \".\"",
       1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.input);
    auto dialog = Open();
    Type(*dialog, "x^2");
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
    // Two curves have to be there before the malformed input, otherwise the later check for an
    // empty plot would prove nothing.
    ASSERT_EQ(Curve(*dialog).Expressions().size(), 2u);
    Pages(*dialog).setCurrentIndex(test.pageBefore);

    Type(*dialog, test.input);
    QTest::mouseClick(static_cast<QPushButton*>(dialog->GetDlgItem(test.button)), Qt::LeftButton);

    ExpectShownPage(*dialog, test.pageAfter);
    EXPECT_EQ(PageText(*dialog, kIdCalculation), test.message);
    EXPECT_EQ(PageText(*dialog, kIdDerivative), test.message);
    EXPECT_EQ(PageText(*dialog, kIdCalculationStack), "");
    EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack), "");
    EXPECT_TRUE(Curve(*dialog).Expressions().empty());
    EXPECT_EQ(Input(*dialog).currentText().toStdString(), test.input);
    // Malformed input enters the history as well, and it stays in the input so that it can be
    // corrected in place.
    EXPECT_EQ(History(*dialog).front(), test.input);
    EXPECT_EQ(QApplication::focusWidget(), &Input(*dialog));
    EXPECT_EQ(Input(*dialog).lineEdit()->cursorPosition(), test.cursor);
  }
}

// The notes of what the language reads otherwise stand beside the input's label, in the
// room the label leaves, and as the input's tooltip; no control moves for them, and the
// results stay as the language reads the text.
TEST_F(MainDialogTest, NotesShowWhatTheLanguageReadsOtherwise) {
  auto dialog = Open();
  auto* notes = dialog->findChild<QLabel*>(QStringLiteral("notes"));
  ASSERT_NE(notes, nullptr);
  const int ids[] = {kIdDifferentiate, kIdTabPages, kIdDerivative, kIdInput, kIdDraw, kIdCurve};
  // Takes the rectangles afresh on each call. Comparing the list from before the first note with
  // later ones shows whether any of these controls has moved.
  const auto places = [&] {
    std::vector<QRect> rects;
    for (const int id : ids) {
      rects.push_back(dialog->GetDlgItem(id)->geometry());
    }
    return rects;
  };
  const std::vector<QRect> placed = places();
  EXPECT_TRUE(notes->text().isEmpty());

  // One text with two notes. The x of "3x" is character 2 and the e of "exp" is character 6, which
  // gives the positions in the tooltip. The derivative treats 3x and expx as unknown names, so the
  // notes explain the reading without changing it.
  Type(*dialog, "3x^2+exp(x)");
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
  EXPECT_EQ(PageText(*dialog, kIdDerivative), "2*3x*d3x/dx+dexpx/dx");
  EXPECT_EQ(Input(*dialog).currentText(), QStringLiteral("3x^2+exp(x)"));
  EXPECT_EQ(Input(*dialog).toolTip(),
            QStringLiteral("Note at 2: \"3x\" is read as one name: write 3*x for a product\n"
                           "Note at 6: \"exp(x)\" is read as one name: write e^(x) for the "
                           "exponential"));
  // The label has room for one line, so it shows the first note and counts the rest: two notes
  // leave "(1 more)". The full list is in the tooltip of the input.
  EXPECT_TRUE(notes->text().startsWith(QStringLiteral("Note at 2: ")));
  EXPECT_TRUE(notes->text().endsWith(QStringLiteral("(1 more)")));
  // The width of the text in the label's own font must not exceed the label, or the count at its
  // end would be cut off.
  EXPECT_LE(notes->fontMetrics().horizontalAdvance(notes->text()), notes->width());
  EXPECT_EQ(places(), placed);
  const auto* label = dialog->findChild<QLabel*>(QStringLiteral("inputLabel"));
  for (const int id : {kIdInput, kIdDraw, kIdDifferentiate}) {
    EXPECT_FALSE(notes->geometry().intersects(dialog->GetDlgItem(id)->geometry())) << id;
  }
  EXPECT_FALSE(notes->geometry().intersects(label->geometry()));
  EXPECT_TRUE(dialog->rect().contains(notes->geometry()));

  Type(*dialog, "sin x");
  QTest::mouseClick(static_cast<QPushButton*>(dialog->GetDlgItem(kIdDraw)), Qt::LeftButton);
  EXPECT_EQ(notes->text(),
            QStringLiteral("Note at 4: \"sin x\" is read as the name sinx: write sin(x)"));
  EXPECT_EQ(notes->toolTip(), notes->text());

  // A text without notes, and one that is no expression, leave none.
  for (const char* input : {"x^2", "sin("}) {
    // Each pass first produces a note and asserts that it is there, so that the empty label
    // afterwards is the work of the second input. "sin(" checks that an error clears the notes
    // too.
    Type(*dialog, "3x");
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
    ASSERT_FALSE(notes->text().isEmpty());
    Type(*dialog, input);
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(notes->text().isEmpty()) << input;
    EXPECT_TRUE(Input(*dialog).toolTip().isEmpty()) << input;
  }
  EXPECT_EQ(places(), placed);
}

TEST_F(MainDialogTest, HistoryAndPageSurviveARestart) {
  const struct {
    int page;
    bool closeBox;  // the close box, otherwise the Escape key
  } cases[] = {{3, false}, {5, true}, {kDrawPage, false}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.page);
    // Each case starts from an empty profile, or the history of the case before would be in it.
    // The dialogs of that case are locals of the loop body and are already destroyed here.
    m_profile = MemoryProfile();
    {
      auto dialog = Open();
      Type(*dialog, "cos(x)");
      QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
      // Typed but not run, so it must be found neither in the history nor in the input after the
      // restart.
      Type(*dialog, "tan(x)");
      Pages(*dialog).setCurrentIndex(test.page);
      // Both ways of leaving have to save. Escape is sent to the input, where a text is still
      // being edited, and has to close the window from there.
      if (test.closeBox) {
        dialog->close();
      } else {
        QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Escape);
      }
      EXPECT_FALSE(dialog->isVisible());
    }
    auto dialog = Open();
    ExpectShownPage(*dialog, test.page);
    std::vector<std::string> expected = {"cos(x)"};
    expected.insert(expected.end(), kFirstRunHistory.begin(), kFirstRunHistory.end());
    EXPECT_EQ(History(*dialog), expected);
    // Only what was run is history: the text typed afterwards is not kept.
    EXPECT_EQ(Input(*dialog).currentText(), QStringLiteral("cos(x)"));
  }
}

TEST_F(MainDialogTest, StoredPageOutsideTheTabsOpensTheFirstPage) {
  // The tabs count from 0 to 5, so 6 is the first value past the end, -1 the first before the
  // start, and 1000 lies far outside.
  for (int stored : {-1, 6, 1000}) {
    SCOPED_TRACE(stored);
    m_profile.WriteProfileInt("Options", "Tab", stored);
    auto dialog = Open();
    ExpectShownPage(*dialog, 0);
  }
}

TEST_F(MainDialogTest, ResizingKeepsTheAnchors) {
  auto dialog = Open();
  std::map<int, QRect> before;
  for (int id : kAllIds) {
    before[id] = dialog->GetDlgItem(id)->geometry();
  }
  const QSize start = dialog->size();
  dialog->resize(start + QSize(120, 80));
  QTRY_COMPARE(dialog->size(), start + QSize(120, 80));

  for (int id : {kIdTabPages, kIdDerivative, kIdDifferentiationStack, kIdCalculation,
                 kIdCalculationStack, kIdHelp, kIdCurve}) {
    // The three groups of controls answer a resize differently. The tab control and its pages keep
    // their top left corner and grow by 120 and 80; the input grows in width alone; the two
    // buttons keep their size and move right by 120, staying level with the input.
    SCOPED_TRACE(id);
    EXPECT_EQ(dialog->GetDlgItem(id)->geometry(), before[id].adjusted(0, 0, 120, 80));
  }
  EXPECT_EQ(dialog->GetDlgItem(kIdInput)->geometry(), before[kIdInput].adjusted(0, 0, 120, 0));
  for (int id : {kIdDraw, kIdDifferentiate}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(dialog->GetDlgItem(id)->geometry(), before[id].translated(120, 0));
    // QRect::right() is one less than the true edge, but it is so on both sides of the comparison,
    // which leaves the distance to the window's right edge as what is compared.
    EXPECT_EQ(dialog->width() - dialog->GetDlgItem(id)->geometry().right(),
              start.width() - before[id].right());
  }

  dialog->showMinimized();
  QCoreApplication::processEvents();
  dialog->showNormal();
  dialog->resize(start);
  QTRY_COMPARE(dialog->size(), start);
  for (int id : kAllIds) {
    SCOPED_TRACE(id);
    EXPECT_EQ(dialog->GetDlgItem(id)->geometry(), before[id]);
  }

  // A minimised window reports no size, which moves nothing; coming back places the
  // controls for the size it comes back with.
  dialog->OnSize(0, 0, true);
  for (int id : kAllIds) {
    SCOPED_TRACE(id);
    EXPECT_EQ(dialog->GetDlgItem(id)->geometry(), before[id]);
  }
  // OnSize is called directly while the window itself keeps its size, so the controls have to be
  // placed for the size passed in. They end 50 further than at the start, not 50 further than
  // wherever the minimised call left them.
  dialog->OnSize(start.width() + 50, start.height() + 50, false);
  EXPECT_EQ(dialog->GetDlgItem(kIdCurve)->geometry(), before[kIdCurve].adjusted(0, 0, 50, 50));
  EXPECT_EQ(dialog->GetDlgItem(kIdDraw)->geometry(), before[kIdDraw].translated(50, 0));
}

// Resizes the window as a window system does, below the dialog's minimum too (which a
// display without a window manager allows), and waits for the size to arrive.
void ResizeAsTheWindowSystem(CDervalaDlg& dialog, QSize size) {
  // QWidget::resize would hold the size to the widget's minimum. Resizing the QWindow underneath
  // gets past that, but the widget learns of it through events, so its size may change only later.
  dialog.windowHandle()->resize(size);
  // Gives the events up to 100 short waits and stops as soon as the size is there.
  for (int tries = 0; tries < 100 && dialog.size() != size; ++tries) {
    QTest::qWait(1);
  }
  // A failed ASSERT in a helper returns from the helper only. The calling test goes on, so its
  // layout checks can fail as well after this one.
  ASSERT_EQ(dialog.size(), size);
}

// Includes the hidden pages, whose rectangles have to be right before their tab is selected. Two
// of these maps can be compared as a whole.
std::map<int, QRect> Layout(const CDervalaDlg& dialog) {
  std::map<int, QRect> layout;
  for (int id : kAllIds) {
    layout[id] = dialog.GetDlgItem(id)->geometry();
  }
  return layout;
}

TEST_F(MainDialogTest, ShrinkingBelowTheMinimumAndRestoringBringsTheLayoutBack) {
  auto dialog = Open();
  const std::map<int, QRect> before = Layout(*dialog);
  const QSize start = dialog->size();
  // At 150 by 90 there is no room for the controls. A layout that moved each control by the last
  // change in size, and cut off what became negative, would have lost the distances by now and
  // could not return to the rectangles recorded above.
  ResizeAsTheWindowSystem(*dialog, QSize(150, 90));
  ResizeAsTheWindowSystem(*dialog, start);
  EXPECT_EQ(Layout(*dialog), before);
  // The plot and the pages end inside the window again, above its bottom edge.
  EXPECT_TRUE(dialog->rect().contains(dialog->GetDlgItem(kIdCurve)->geometry()));
}

TEST_F(MainDialogTest, TheLayoutAfterAnySequenceOfSizesIsTheOneForTheLastSize) {
  // A fixed seed gives the generator the same sequence on each run. How the distributions turn it
  // into sizes is up to the standard library, so the sizes can differ between platforms.
  std::mt19937 random(8);
  std::uniform_int_distribution<int> width(1, 1300);
  std::uniform_int_distribution<int> height(1, 900);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int sequence = 0; sequence < 6; ++sequence) {
    auto dialog = Open();
    std::string sizes;
    for (int step = 0; step < 8; ++step) {
      // About one step in seven is a minimise report instead of a size. It must leave no trace in
      // the layout that follows.
      if (percent(random) < 15) {
        dialog->OnSize(0, 0, true);  // minimised
        sizes += "minimised ";
        continue;
      }
      // Half of the sizes far below the minimum (at most 40 % of it).
      const int smallWidth = std::max(1, dialog->minimumWidth() * 2 / 5);
      const int smallHeight = std::max(1, dialog->minimumHeight() * 2 / 5);
      const bool small = percent(random) < 50;
      // The remainder folds a random number into the small range. With a minimum width of 500,
      // smallWidth is 200 and the result lies between 1 and 200; the added 1 keeps the size from
      // being 0.
      const QSize size =
          small ? QSize(1 + width(random) % smallWidth, 1 + height(random) % smallHeight)
                : QSize(width(random), height(random));
      sizes += std::to_string(size.width()) + "x" + std::to_string(size.height()) + " ";
      ResizeAsTheWindowSystem(*dialog, size);
    }
    const QSize last(width(random), height(random));
    sizes += std::to_string(last.width()) + "x" + std::to_string(last.height());
    // Puts the whole sequence into the message of a failure below, so that it can be replayed by
    // hand.
    SCOPED_TRACE(sizes);
    ResizeAsTheWindowSystem(*dialog, last);

    // The layout computed directly: a new dialog taken to the last size at once.
    auto direct = Open();
    // Since this dialog has seen no other size, its layout depends on the start and the last size
    // alone. Equality with the much resized dialog means that none of the sizes in between had an
    // effect.
    ResizeAsTheWindowSystem(*direct, last);
    EXPECT_EQ(Layout(*dialog), Layout(*direct));
  }
}

TEST_F(MainDialogTest, ControlsDoNotOverlapAndEveryTabIsVisible) {
  auto dialog = Open();
  const QRect input = dialog->GetDlgItem(kIdInput)->geometry();
  const QRect draw = dialog->GetDlgItem(kIdDraw)->geometry();
  const QRect differentiate = dialog->GetDlgItem(kIdDifferentiate)->geometry();
  const QRect pages = dialog->GetDlgItem(kIdTabPages)->geometry();
  // Without a name, findChild takes the first label it meets. The text check that follows makes
  // sure it is the one of the input.
  auto* label = dialog->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Input expression:"));
  // A label narrower than its size hint would cut off its text.
  EXPECT_GE(label->width(), label->sizeHint().width());
  EXPECT_FALSE(label->geometry().intersects(input));
  EXPECT_FALSE(input.intersects(draw));
  EXPECT_FALSE(draw.intersects(differentiate));
  EXPECT_FALSE(input.intersects(pages));
  EXPECT_FALSE(draw.intersects(pages));
  EXPECT_TRUE(dialog->rect().contains(pages));
  EXPECT_TRUE(dialog->rect().contains(differentiate));

  // The page edits lie inside the tab control, below its tabs.
  QTabBar* tabs = Pages(*dialog).tabBar();
  const QRect page = dialog->GetDlgItem(kIdDerivative)->geometry();
  EXPECT_TRUE(pages.contains(page));
  // The tab bar's rectangle is relative to the tab control and the page's to the dialog, so the
  // control's top is added before the two are compared.
  EXPECT_GE(page.top(), pages.top() + tabs->geometry().bottom());
  EXPECT_EQ(dialog->GetDlgItem(kIdCurve)->geometry(), page);
  for (int index = 0; index < tabs->count(); ++index) {
    SCOPED_TRACE(index);
    // A tab that ended beyond the bar could be reached only by scrolling the tabs.
    EXPECT_LE(tabs->tabRect(index).right(), tabs->width());
  }
}

TEST_F(MainDialogTest, TabOrderFollowsTheDialogTemplate) {
  auto dialog = Open();
  QWidget* differentiate = dialog->GetDlgItem(kIdDifferentiate);
  // Focus starts on the last control of the expected round, so five presses of Tab visit all five
  // and end where they began. That also proves that the order closes on itself.
  differentiate->setFocus(Qt::OtherFocusReason);
  // The hidden pages and the hidden plot are skipped.
  const std::vector<QWidget*> expected = {Pages(*dialog).tabBar(),
                                          dialog->GetDlgItem(kIdDerivative), &Input(*dialog),
                                          dialog->GetDlgItem(kIdDraw), differentiate};
  std::vector<QWidget*> visited;
  for (std::size_t step = 0; step < expected.size(); ++step) {
    // The key goes to whatever has the focus at that moment, so each press continues from where
    // the one before it led.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(visited, expected);

  Pages(*dialog).setCurrentIndex(kDrawPage);
  // On the Draw page the plot follows the Draw button, whereas the derivative's edit above comes
  // right after the tab bar.
  dialog->GetDlgItem(kIdDraw)->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog->GetDlgItem(kIdCurve));
}

TEST_F(MainDialogTest, F1AndTheContextMenuOpenTheAboutBox) {
  auto dialog = Open();
  QString title;
  QString text;
  // Reads the box and then presses its button, since the call that opened the box returns only
  // once it is closed. The title is cleared before the second use; the text keeps growing, which
  // is why it is compared only after the first.
  const auto closeAbout = [&] {
    auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(about, nullptr);
    title = about->windowTitle();
    for (QLabel* label : about->findChildren<QLabel*>()) {
      text += label->text();
    }
    auto* ok = about->findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
    QTest::mouseClick(ok, Qt::LeftButton);
  };
  // The timer has to be queued before the key. It fires while the About box is running its events,
  // which is the only time the box can be found as the active modal widget.
  QTimer::singleShot(0, dialog.get(), closeAbout);
  QTest::keyClick(dialog.get(), Qt::Key_F1);
  EXPECT_EQ(title, QStringLiteral("About Dervala"));
  EXPECT_EQ(text, QStringLiteral("Dervala Version 1.0"));
  EXPECT_TRUE(dialog->isVisible());

  QString item;
  // Two steps nest here: this timer handles the menu, and triggering the entry opens the box, for
  // which a second timer is queued just before.
  QTimer::singleShot(0, dialog.get(), [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    item = menu->actions().front()->text();
    title.clear();
    QTimer::singleShot(0, dialog.get(), closeAbout);
    menu->actions().front()->trigger();
    menu->close();
  });
  QWidget* label = dialog->findChild<QLabel*>();
  // The event goes to the label, a child without a menu of its own, to check that a right click
  // there still reaches the dialog.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(label, &event);
  EXPECT_EQ(item, QStringLiteral("&About Dervala..."));
  EXPECT_EQ(title, QStringLiteral("About Dervala"));
}

// Opens the context menu of a page as a right click on it does, and hands the menu to
// `act` while it is shown.
void WithPageMenu(CDervalaDlg& dialog, int id, const std::function<void(QMenu&)>& act) {
  auto* edit = static_cast<QPlainTextEdit*>(dialog.GetDlgItem(id));
  bool shown = false;
  // Runs while the menu is open. If no popup is found it returns with `shown` still false, and the
  // check after sendEvent reports it. Closing the menu at the end is what lets sendEvent return,
  // so `act` need not close it.
  QTimer::singleShot(0, &dialog, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
      return;
    }
    shown = true;
    // The standard entries first, then a separator and the page's own.
    const QList<QAction*> actions = menu->actions();
    EXPECT_GT(actions.size(), 3);
    // The last entry is "Copy as LaTeX" with a separator just before it. Tests rely on this when
    // they take back() for the copy and the third entry from the end for the tidy form.
    EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
    act(*menu);
    menu->close();
  });
  const QPoint at(5, 5);
  // The viewport, not the edit around it, receives the mouse in a scrolling widget, so the event
  // is sent there and its global position taken from there.
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->viewport()->mapToGlobal(at));
  QApplication::sendEvent(edit->viewport(), &event);
  EXPECT_TRUE(shown) << "no menu";
  // The window takes the keys again, as it does when a menu closes on a desktop.
  dialog.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

std::string ExplanationOf(const char* input, ExplanationLevel level = ExplanationLevel::kMain) {
  ExplainedDerivation derivation;
  const CalculatedDerivative formed =
      CalculateAndDifferentiate(input, {.explanation = &derivation});
  return ExplanationText(derivation, formed.derivative, level);
}

std::string CalculationExplanationOf(const char* input, ExplanationLevel level) {
  ExplainedCalculation calculation;
  const std::string result = Calculate(input, {.explanation = &calculation}).text;
  return ExplanationText(calculation, result, level);
}

// The menu item with the text, or null.
QAction* MenuItem(QMenu& menu, const char* text) {
  // Compares the whole text with its "&" in place, so a changed mnemonic counts as a different
  // item. An item that is not found is reported here already, and callers may add an assertion
  // before they use the pointer.
  for (QAction* action : menu.actions()) {
    if (action->text() == QString::fromLatin1(text)) {
      return action;
    }
  }
  ADD_FAILURE() << "no item " << text;
  return nullptr;
}

TEST_F(MainDialogTest, ResultPagesCopyTheirTextAsLatex) {
  auto dialog = Open();
  Type(*dialog, "x^3");
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
  const struct {
    int id;
    const char* latex;
  } pages[] = {{kIdDerivative, "3x^{2}"}, {kIdCalculation, "x^{3}"}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.id);
    Pages(*dialog).setCurrentIndex(page.id - kIdDerivative);
    // Emptied before each copy, so that text left over from an earlier one cannot make the check
    // pass.
    QGuiApplication::clipboard()->clear();
    WithPageMenu(*dialog, page.id, [](QMenu& menu) {
      QAction* copy = menu.actions().back();
      EXPECT_EQ(copy->text(), QStringLiteral("Copy as &LaTeX"));
      EXPECT_TRUE(copy->isEnabled());
      copy->trigger();
    });
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), page.latex);
  }

  // A selection is copied alone; a message has no LaTeX to copy.
  auto* derivative = static_cast<QPlainTextEdit*>(dialog->GetDlgItem(kIdDerivative));
  Pages(*dialog).setCurrentIndex(0);
  QTextCursor cursor = derivative->textCursor();
  // The page reads 3*x^2. Positions lie between characters, so 2 to 5 spans "x^2" without the
  // factor and the star. KeepAnchor makes the second call extend a selection where it would
  // otherwise just move the cursor.
  cursor.setPosition(2);
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  derivative->setTextCursor(cursor);
  WithPageMenu(*dialog, kIdDerivative, [](QMenu& menu) { menu.actions().back()->trigger(); });
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x^{2}"));
  Type(*dialog, "1/0");
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
  WithPageMenu(*dialog, kIdDerivative,
               [](QMenu& menu) { EXPECT_FALSE(menu.actions().back()->isEnabled()); });
}

TEST_F(MainDialogTest, ExplainStepsShowsTheDerivationInWordsInPlaceOfTheListing) {
  constexpr int kStackPage = kIdDifferentiationStack - kIdDerivative;
  // The product comes first, then its two factors. The tab in front of the last line marks it as a
  // step inside the derivative of sin(x).
  const std::string listing = "*\r\nd(x)/dx = 1\r\nd(sin(x))/dx = 1*cos(x)\r\n\td(x)/dx = 1\r\n";
  {
    auto dialog = Open();
    Type(*dialog, "x*sin(x)");
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
    Pages(*dialog).setCurrentIndex(kStackPage);
    EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack), listing);
    // Unchecked at first; checking it explains the derivative the button formed, not
    // whatever the calculation page now says.
    static_cast<QPlainTextEdit*>(dialog->GetDlgItem(kIdCalculation))->setPlainText("y");
    // "y" is on the calculation page by now. An explanation made from that page would be about y,
    // so the comparison below shows that the derivation of the last run is used.
    WithPageMenu(*dialog, kIdDifferentiationStack, [](QMenu& menu) {
      QAction* explain = MenuItem(menu, "&Explain steps");
      ASSERT_NE(explain, nullptr);
      EXPECT_TRUE(explain->isCheckable());
      EXPECT_FALSE(explain->isChecked());
      explain->trigger();
    });
    EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack), ExplanationOf("x*sin(x)"));
    EXPECT_EQ(PageText(*dialog, kIdDerivative), "x*cos(x)+sin(x)");
    // A step keeps to its line, its indent in sight; the listing wraps as before.
    auto* stack = static_cast<QPlainTextEdit*>(dialog->GetDlgItem(kIdDifferentiationStack));
    EXPECT_EQ(stack->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Alt+E from the input turns it back while the page is shown, and not on another.
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack), listing);
    EXPECT_EQ(stack->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_E, Qt::AltModifier);
    // The key is pressed on a page without an explanation and must do nothing there. Had it
    // toggled the stack page unseen, the listing would be back when that page is shown again.
    Pages(*dialog).setCurrentIndex(0);
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_E, Qt::AltModifier);
    Pages(*dialog).setCurrentIndex(kStackPage);
    EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack), ExplanationOf("x*sin(x)"));
    // "D&raw" leaves the page as it is; "&Differentiate" explains its new derivative.
    Type(*dialog, "cos(x)");
    QTest::mouseClick(static_cast<QPushButton*>(dialog->GetDlgItem(kIdDraw)), Qt::LeftButton);
    EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack), ExplanationOf("x*sin(x)"));
    QTest::mouseClick(static_cast<QPushButton*>(dialog->GetDlgItem(kIdDifferentiate)),
                      Qt::LeftButton);
    EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack), ExplanationOf("cos(x)"));
    Pages(*dialog).setCurrentIndex(kStackPage);
    dialog->close();
  }
  // The default of -1 tells a setting that was not written from one written as 0.
  EXPECT_EQ(m_profile.GetProfileInt("Options", "Explain", -1), 1);
  EXPECT_EQ(m_profile.GetProfileInt("Options", "Tab", -1), kStackPage);

  // Remembered: the next run explains at once. A failed calculation is explained by its
  // failure, as one step; the listing stays empty.
  auto dialog = Open();
  Type(*dialog, "x^2");
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
  EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack), ExplanationOf("x^2"));
  Type(*dialog, "1/0");
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
  EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack),
            "calculation: 1/0, fails: Divide by zero\r\n");
  // Switched off and on again, the failure comes back from what the last run left behind; nothing
  // is run in between.
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_E, Qt::AltModifier);
  EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack), "");
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_E, Qt::AltModifier);
  EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack),
            "calculation: 1/0, fails: Divide by zero\r\n");
  // Explained only on demand, it is the same.
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_E, Qt::AltModifier);
  // This time the explanation is off during the run and asked for only afterwards, so the failure
  // has to be kept even when nobody is looking at it.
  Type(*dialog, "sqrt(-1)");
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_E, Qt::AltModifier);
  EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack),
            "calculation: sqrt(-1), fails: " + ErrorText(-1) + "\r\n");
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_E, Qt::AltModifier);
  dialog->close();
  EXPECT_EQ(m_profile.GetProfileInt("Options", "Explain", -1), 0);
}

// The tidy form stands under the result, which keeps its text: Copy as LaTeX and the
// next "&Differentiate" see the result alone.
TEST_F(MainDialogTest, ShowTidyFormPutsTheTidyFormUnderTheResult) {
  {
    auto dialog = Open();
    Type(*dialog, "sqrt(1+x^2)");
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
    EXPECT_EQ(PageText(*dialog, kIdDerivative), "2*x*1/(2*sqrt(1+(x^2)))");
    WithPageMenu(*dialog, kIdDerivative, [](QMenu& menu) {
      QAction* tidy = menu.actions()[menu.actions().size() - 3];
      EXPECT_EQ(tidy->text(), QStringLiteral("Show &tidy form"));
      EXPECT_TRUE(tidy->isCheckable());
      EXPECT_FALSE(tidy->isChecked());
      tidy->trigger();
    });
    EXPECT_EQ(PageText(*dialog, kIdDerivative),
              "2*x*1/(2*sqrt(1+(x^2)))\r\n\r\nTidy form: x/sqrt(x^2+1)");
    EXPECT_EQ(PageText(*dialog, kIdCalculation), "sqrt(1+(x^2))\r\n\r\nTidy form: sqrt(x^2+1)");
    EXPECT_TRUE(Curve(*dialog).View().TidyForms());  // the plot's legend follows
    QGuiApplication::clipboard()->clear();
    WithPageMenu(*dialog, kIdDerivative, [](QMenu& menu) {
      EXPECT_TRUE(menu.actions()[menu.actions().size() - 3]->isChecked());
      menu.actions().back()->trigger();
    });
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "\\frac{2x\\cdot 1}{2\\sqrt{1+x^{2}}}");

    // With the points it added to the domain; nothing under a message.
    Type(*dialog, "x/x");
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
    EXPECT_EQ(PageText(*dialog, kIdDerivative), "(x-x*1)/x^2\r\n\r\nTidy form: 0 (x \u2260 0)");
    EXPECT_EQ(PageText(*dialog, kIdCalculation), "x/x\r\n\r\nTidy form: 1 (x \u2260 0)");
    Type(*dialog, "1/0");
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
    EXPECT_EQ(PageText(*dialog, kIdDerivative), "Divide by zero");
    EXPECT_EQ(PageText(*dialog, kIdCalculation), "Divide by zero");
    // "D&raw" tidies its calculation.
    Type(*dialog, "2*x*3");
    QTest::mouseClick(static_cast<QPushButton*>(dialog->GetDlgItem(kIdDraw)), Qt::LeftButton);
    EXPECT_EQ(PageText(*dialog, kIdCalculation), "(2*x)*3\r\n\r\nTidy form: 6*x");
    dialog->close();
  }
  EXPECT_EQ(m_profile.GetProfileInt("Options", "TidyForm", -1), 1);

  // Remembered; unchecked, the pages show the results alone again.
  auto dialog = Open();
  Type(*dialog, "x^x");
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
  EXPECT_EQ(PageText(*dialog, kIdDerivative),
            "x*x^(x-1)+x^x*ln(x)\r\n\r\nTidy form: x^x*(ln(x)+1)");
  Pages(*dialog).setCurrentIndex(kIdCalculation - kIdDerivative);
  WithPageMenu(*dialog, kIdCalculation,
               [](QMenu& menu) { menu.actions()[menu.actions().size() - 3]->trigger(); });
  EXPECT_EQ(PageText(*dialog, kIdDerivative), "x*x^(x-1)+x^x*ln(x)");
  EXPECT_EQ(PageText(*dialog, kIdCalculation), "x^x");
  EXPECT_FALSE(Curve(*dialog).View().TidyForms());
  dialog->close();
  EXPECT_EQ(m_profile.GetProfileInt("Options", "TidyForm", -1), 0);
}

// Both stack pages explain, at the level chosen for both; "Copy as LaTeX" copies the
// explanation shown as an align* environment. All three are kept for the next start.
TEST_F(MainDialogTest, StackPagesExplainAtTheChosenLevelAndCopyItAsLatex) {
  constexpr int kStackPage = kIdDifferentiationStack - kIdDerivative;
  constexpr int kCalculationStackPage = kIdCalculationStack - kIdDerivative;
  const char* input = "2*x+sin(pi/2)";
  {
    auto dialog = Open();
    Type(*dialog, input);
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
    Pages(*dialog).setCurrentIndex(kCalculationStackPage);
    const std::string listing = PageText(*dialog, kIdCalculationStack);
    EXPECT_EQ(listing.rfind("+\r\n", 0), 0u);
    WithPageMenu(*dialog, kIdCalculationStack, [](QMenu& menu) {
      QAction* explain = MenuItem(menu, "&Explain steps");
      QAction* main = MenuItem(menu, "&Main steps");
      QAction* all = MenuItem(menu, "&All steps");
      QAction* copy = MenuItem(menu, "Copy as &LaTeX");
      ASSERT_TRUE(explain != nullptr && main != nullptr && all != nullptr && copy != nullptr);
      for (QAction* item : {explain, main, all}) {
        EXPECT_TRUE(item->isCheckable());
      }
      EXPECT_FALSE(explain->isChecked());
      EXPECT_TRUE(main->isChecked());
      EXPECT_FALSE(all->isChecked());
      EXPECT_FALSE(copy->isEnabled());
      explain->trigger();
    });
    EXPECT_EQ(PageText(*dialog, kIdCalculationStack),
              "sin of a number: sin(pi/2) = 1\r\n= 2*x+1\r\n");
    auto* stack = static_cast<QPlainTextEdit*>(dialog->GetDlgItem(kIdCalculationStack));
    EXPECT_EQ(stack->lineWrapMode(), QPlainTextEdit::NoWrap);
    // The other page keeps its listing until it is asked to explain.
    EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack).rfind("+\r\n", 0), 0u);

    WithPageMenu(*dialog, kIdCalculationStack,
                 [](QMenu& menu) { MenuItem(menu, "&All steps")->trigger(); });
    EXPECT_EQ(PageText(*dialog, kIdCalculationStack),
              CalculationExplanationOf(input, ExplanationLevel::kAll));
    QGuiApplication::clipboard()->clear();
    WithPageMenu(*dialog, kIdCalculationStack, [](QMenu& menu) {
      QAction* copy = MenuItem(menu, "Copy as &LaTeX");
      EXPECT_TRUE(copy->isEnabled());
      copy->trigger();
    });
    ExplainedCalculation calculation;
    const std::string result = Calculate(input, {.explanation = &calculation}).text;
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              ExplanationLatex(calculation, result, ExplanationLevel::kAll));

    // A level chosen on the page that shows its listing explains it, at that level.
    Pages(*dialog).setCurrentIndex(kStackPage);
    WithPageMenu(*dialog, kIdDifferentiationStack,
                 [](QMenu& menu) { MenuItem(menu, "&Main steps")->trigger(); });
    EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack), ExplanationOf(input));
    Pages(*dialog).setCurrentIndex(kCalculationStackPage);
    EXPECT_EQ(PageText(*dialog, kIdCalculationStack),
              CalculationExplanationOf(input, ExplanationLevel::kMain));
    // Alt+E turns the shown page's explanation off, and only that one.
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(PageText(*dialog, kIdCalculationStack), listing);
    EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack), ExplanationOf(input));
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_E, Qt::AltModifier);
    WithPageMenu(*dialog, kIdCalculationStack,
                 [](QMenu& menu) { MenuItem(menu, "&All steps")->trigger(); });
    dialog->close();
  }
  EXPECT_EQ(m_profile.GetProfileInt("Options", "Explain", -1), 1);
  EXPECT_EQ(m_profile.GetProfileInt("Options", "ExplainCalculation", -1), 1);
  EXPECT_EQ(m_profile.GetProfileInt("Options", "ExplainAllSteps", -1), 1);

  // The next run explains both pages at once, at the level kept; "D&raw" explains the
  // calculation it makes.
  auto dialog = Open();
  Type(*dialog, "x^2");
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
  EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack),
            ExplanationOf("x^2", ExplanationLevel::kAll));
  EXPECT_EQ(PageText(*dialog, kIdCalculationStack),
            CalculationExplanationOf("x^2", ExplanationLevel::kAll));
  Type(*dialog, "2*pi");
  QTest::mouseClick(static_cast<QPushButton*>(dialog->GetDlgItem(kIdDraw)), Qt::LeftButton);
  EXPECT_EQ(PageText(*dialog, kIdCalculationStack),
            CalculationExplanationOf("2*pi", ExplanationLevel::kAll));
  Pages(*dialog).setCurrentIndex(kCalculationStackPage);
  WithPageMenu(*dialog, kIdCalculationStack, [](QMenu& menu) {
    EXPECT_TRUE(MenuItem(menu, "&All steps")->isChecked());
    EXPECT_FALSE(MenuItem(menu, "&Main steps")->isChecked());
  });
}

TEST_F(MainDialogTest, TypesetShowsResultsAndExplanationsAsMathematicsOverUnchangedPages) {
  constexpr int kStackPage = kIdDifferentiationStack - kIdDerivative;
  {
    auto dialog = Open();
    Type(*dialog, "ln(x)/x");
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
    const std::string derivative = PageText(*dialog, kIdDerivative);
    auto* results = dialog->findChild<TypesetView*>(QStringLiteral("derivativeTypeset"));
    auto* steps = dialog->findChild<TypesetView*>(QStringLiteral("differentiationStackTypeset"));
    ASSERT_NE(results, nullptr);
    ASSERT_NE(steps, nullptr);
    EXPECT_FALSE(results->isVisible());
    WithPageMenu(*dialog, kIdDerivative, [](QMenu& menu) {
      QAction* typeset = MenuItem(menu, "T&ypeset");
      ASSERT_NE(typeset, nullptr);
      EXPECT_TRUE(typeset->isCheckable());
      EXPECT_FALSE(typeset->isChecked());
      EXPECT_TRUE(typeset->isEnabled());
      typeset->trigger();
    });
    EXPECT_TRUE(results->isVisible());
    EXPECT_FALSE(results->Page().pieces.empty());
    EXPECT_EQ(PageText(*dialog, kIdDerivative), derivative);
    // The page's focus goes to what it shows; Ctrl+A there and the view's own menu, which is
    // the page's, copy the page's text.
    dialog->GetDlgItem(kIdDerivative)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), results);
    QTest::keyClick(results, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->clear();
    bool shown = false;
    QTimer::singleShot(0, dialog.get(), [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      shown = true;
      EXPECT_EQ(menu->actions().back()->text(), QStringLiteral("Copy as &LaTeX"));
      EXPECT_TRUE(MenuItem(*menu, "T&ypeset")->isChecked());
      // It shows the page and edits nothing: Copy, and no Cut, Paste, Delete or Undo.
      EXPECT_TRUE(menu->actions().front()->objectName() == "edit-copy");
      for (QAction* action : menu->actions()) {
        for (const char* edits : {"edit-cut", "edit-paste", "edit-delete", "edit-undo"}) {
          EXPECT_NE(action->objectName(), QString::fromLatin1(edits));
        }
      }
      for (QAction* action : menu->actions()) {
        if (action->text().startsWith(QStringLiteral("&Copy"))) {
          action->trigger();
        }
      }
      menu->close();
    });
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, results->viewport()->mapToGlobal(at));
    QApplication::sendEvent(results->viewport(), &event);
    EXPECT_TRUE(shown);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), derivative);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));

    // The listing stays as it is; its explanation is typeset.
    Pages(*dialog).setCurrentIndex(kStackPage);
    EXPECT_FALSE(steps->isVisible());
    WithPageMenu(*dialog, kIdDifferentiationStack,
                 [](QMenu& menu) { EXPECT_FALSE(MenuItem(menu, "T&ypeset")->isEnabled()); });
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(steps->isVisible());
    EXPECT_EQ(PageText(*dialog, kIdDifferentiationStack), ExplanationOf("ln(x)/x"));
    // The calculation's explanation likewise.
    auto* calculationSteps =
        dialog->findChild<TypesetView*>(QStringLiteral("calculationStackTypeset"));
    ASSERT_NE(calculationSteps, nullptr);
    Pages(*dialog).setCurrentIndex(kIdCalculationStack - kIdDerivative);
    EXPECT_FALSE(calculationSteps->isVisible());
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(calculationSteps->isVisible());
    EXPECT_FALSE(calculationSteps->Page().pieces.empty());
    QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_E, Qt::AltModifier);
    EXPECT_FALSE(calculationSteps->isVisible());
    Pages(*dialog).setCurrentIndex(kStackPage);
    dialog->close();
  }
  EXPECT_EQ(m_profile.GetProfileInt("Options", "Typeset", -1), 1);

  // Remembered; turned off, the pages show their plain texts again.
  auto dialog = Open();
  auto* results = dialog->findChild<TypesetView*>(QStringLiteral("derivativeTypeset"));
  Pages(*dialog).setCurrentIndex(0);
  Type(*dialog, "x^2");
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(results->isVisible());
  WithPageMenu(*dialog, kIdDerivative, [](QMenu& menu) { MenuItem(menu, "T&ypeset")->trigger(); });
  EXPECT_FALSE(results->isVisible());
  EXPECT_TRUE(dialog->GetDlgItem(kIdDerivative)->isVisible());
  dialog->close();
  EXPECT_EQ(m_profile.GetProfileInt("Options", "Typeset", -1), 0);
}

}  // namespace
}  // namespace dervala

namespace dervala {
namespace {

// Puts the focus on `field` and sends Alt and each letter to the widget that then has the
// focus, as a keyboard does (an editable combo box keeps it itself, not its line edit), and
// checks after each that the field's text did not gain the letter; `skip` holds the
// mnemonics that change what the field shows (a page, the explanation) or end a dialog.
void ExpectNoLetterTyped(QWidget& field, const std::function<QString()>& text,
                         const std::string& skip = "") {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    if (skip.find(letter) != std::string::npos || !field.isVisible()) {
      continue;
    }
    SCOPED_TRACE(std::string("Alt+") + letter);
    if (QApplication::activeWindow() != field.window()) {
      field.window()->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(field.window()));
    }
    field.setFocus();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    const QString before = text();
    QTest::keyClick(focus, static_cast<Qt::Key>(Qt::Key_A + (letter - 'a')), Qt::AltModifier);
    EXPECT_EQ(text().count(QLatin1Char(letter)), before.count(QLatin1Char(letter)))
        << text().toStdString();
  }
}

TEST_F(MainDialogTest, EscapeWhileDraggingInThePlotCancelsTheDragNotTheWindow) {
  auto dialog = Open();
  Type(*dialog, "x^2");
  QTest::mouseClick(static_cast<QPushButton*>(dialog->GetDlgItem(kIdDraw)), Qt::LeftButton);
  CCurve& curve = Curve(*dialog);
  // Lets the plot take its place on the newly shown page before the mouse is used on it.
  QApplication::processEvents();
  const double minX = curve.MinX();
  const double maxX = curve.MaxX();
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
    SCOPED_TRACE(button == Qt::LeftButton ? "left" : "middle");
    QTest::mousePress(&curve, button, {}, QPoint(50, 50));
    QTest::mouseMove(&curve, QPoint(150, 60));
    // Escape has to arrive at the plot itself, so the press must have given it the focus; without
    // that the rest of the pass would test something else.
    ASSERT_EQ(QApplication::focusWidget(), &curve);
    QTest::keyClick(&curve, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(curve.HasCapture());
    EXPECT_FALSE(curve.IsPanning());
    // The user's button is still down after Escape, so a move and a release follow. They must
    // neither take up the drag again nor finish it.
    QTest::mouseMove(&curve, QPoint(200, 60));
    QTest::mouseRelease(&curve, button, {}, QPoint(200, 60));
    // Compared exactly: a cancelled drag has to leave the very same numbers, not ones calculated
    // back to nearly the same place.
    EXPECT_EQ(curve.MinX(), minX);
    EXPECT_EQ(curve.MaxX(), maxX);
  }
  // Without a drag, Escape closes the window as it always has.
  QTest::keyClick(&curve, Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MainDialogTest, AltAndALetterNeverTypeIntoAText) {
  auto dialog = Open();
  Type(*dialog, "x^2");
  QTest::keyClick(Input(*dialog).lineEdit(), Qt::Key_Return);
  QLineEdit* input = Input(*dialog).lineEdit();
  for (int page = 0; page < kPageCount; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    Pages(*dialog).setCurrentIndex(page);
    // Alt+R ("D&raw") turns to the Draw page: the letters after it go to that page.
    ExpectNoLetterTyped(
        Input(*dialog), [&] { return input->text(); }, page == kDrawPage ? "" : "r");
    EXPECT_EQ(input->text(), QStringLiteral("x^2"));
    if (page != kDrawPage) {
      auto* edit = static_cast<QPlainTextEdit*>(dialog->GetDlgItem(kIdDerivative + page));
      edit->moveCursor(QTextCursor::End);
      ExpectNoLetterTyped(
          *edit, [&] { return edit->toPlainText(); }, "re");
    }
  }

  // The options dialog's fields, and the file name of "Save image ...".
  CCurve& curve = Curve(*dialog);
  Pages(*dialog).setCurrentIndex(kDrawPage);
  bool checked = false;
  QTimer::singleShot(0, dialog.get(), [&] {
    auto* options = qobject_cast<COptionsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(options, nullptr);
    for (QLineEdit* field : {options->MinXEdit(), options->MaxXEdit(), options->MaxYEdit()}) {
      ExpectNoLetterTyped(*field, [field] { return field->text(); });
    }
    checked = true;
    options->reject();
  });
  curve.OnCommand(kOptionsCommand);
  EXPECT_TRUE(checked);
  checked = false;
  QTimer::singleShot(0, dialog.get(), [&] {
    auto* save = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(save, nullptr);
    auto* name = save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // Alt+S is "&Save".
    ExpectNoLetterTyped(
        *name, [name] { return name->text(); }, "s");
    checked = true;
    save->reject();
  });
  curve.OnCommand(kSaveImageCommand);
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace dervala
