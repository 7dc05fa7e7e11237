#include "typeset_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace dervala {
namespace {

// A page edit with its typeset view shown over it, as the window has them.
class Typeset {
 public:
  explicit Typeset(const std::string& text, bool explanation = false, QSize size = {600, 300}) {
    m_edit.resize(size);
    m_view = new TypesetView(m_edit, explanation);
    m_edit.setPlainText(QString::fromStdString(text));
    m_edit.show();
    m_view->SetShown(true);
  }

  TypesetView& View() { return *m_view; }
  QPlainTextEdit& Edit() { return m_edit; }
  const TypesetPage& Page() const { return m_view->Page(); }

  // The texts drawn, in the order laid out; `occurrence` counts from 0.
  const DrawnPiece& Text(const std::string& text, int occurrence = 0) const {
    for (const PagePiece& piece : Page().pieces) {
      if (piece.drawn.kind == DrawnPiece::Kind::kText && piece.drawn.text == text &&
          occurrence-- == 0) {
        return piece.drawn;
      }
    }
    ADD_FAILURE() << "no text " << text;
    static const DrawnPiece kNone;
    return kNone;
  }

  std::vector<DrawnPiece> Pieces(DrawnPiece::Kind kind) const {
    std::vector<DrawnPiece> found;
    for (const PagePiece& piece : Page().pieces) {
      if (piece.drawn.kind == kind) {
        found.push_back(piece.drawn);
      }
    }
    return found;
  }

  // The segment that shows `text`, or -1.
  int SegmentOf(const std::string& text) const {
    const std::string page = m_edit.toPlainText().toStdString();
    for (std::size_t index = 0; index < Page().segments.size(); ++index) {
      const PageSegment& segment = Page().segments[index];
      if (page.substr(segment.begin, segment.end - segment.begin) == text) {
        return static_cast<int>(index);
      }
    }
    ADD_FAILURE() << "no segment " << text;
    return -1;
  }

  // The pieces of one segment: a run of words, an expression, or the " = " between.
  std::vector<DrawnPiece> PiecesOf(int segment) const {
    std::vector<DrawnPiece> found;
    for (const PagePiece& piece : Page().pieces) {
      if (piece.segment == segment) {
        found.push_back(piece.drawn);
      }
    }
    return found;
  }

  // Where a piece's middle stands in the viewport.
  QPoint PointOf(const DrawnPiece& piece) const {
    return (m_view->Origin() + QPointF(piece.x + piece.width / 2, piece.y + piece.height / 2))
        .toPoint();
  }

  void Drag(const DrawnPiece& from, const DrawnPiece& to) {
    QWidget* viewport = m_view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, PointOf(from));
    QMouseEvent move(QEvent::MouseMove, PointOf(to), viewport->mapToGlobal(PointOf(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, PointOf(to));
  }

  std::string Copied() {
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(m_view, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text().toStdString();
  }

 private:
  QPlainTextEdit m_edit;
  TypesetView* m_view;
};

double Top(const DrawnPiece& piece) { return piece.y; }
double Bottom(const DrawnPiece& piece) { return piece.y + piece.height; }
double Left(const DrawnPiece& piece) { return piece.x; }
double Right(const DrawnPiece& piece) { return piece.x + piece.width; }
double Middle(const DrawnPiece& piece) { return piece.x + piece.width / 2; }

// The smallest rectangle around the texts drawn, as top, bottom, left, right.
struct Extent {
  double top = std::numeric_limits<double>::infinity();
  double bottom = -std::numeric_limits<double>::infinity();
  double left = std::numeric_limits<double>::infinity();
  double right = -std::numeric_limits<double>::infinity();
};
Extent TextExtentOf(const std::vector<DrawnPiece>& texts) {
  Extent extent;
  for (const DrawnPiece& piece : texts) {
    extent.top = std::min(extent.top, Top(piece));
    extent.bottom = std::max(extent.bottom, Bottom(piece));
    extent.left = std::min(extent.left, Left(piece));
    extent.right = std::max(extent.right, Right(piece));
  }
  return extent;
}

TEST(TypesetView, StacksAFractionsNumeratorOverItsDenominator) {
  for (const bool explanation : {false, true}) {
    SCOPED_TRACE(explanation ? "in an explanation" : "a result");
    Typeset typeset("1/x", explanation);
    ASSERT_TRUE(typeset.View().isVisible());
    const DrawnPiece& top = typeset.Text("1");
    const DrawnPiece& bottom = typeset.Text("x");
    const std::vector<DrawnPiece> rules = typeset.Pieces(DrawnPiece::Kind::kRule);
    ASSERT_EQ(rules.size(), 1u);
    const DrawnPiece& bar = rules.front();
    EXPECT_LT(Bottom(top), Top(bar));
    EXPECT_LT(Bottom(bar), Top(bottom));
    EXPECT_LT(top.baseline, bar.y);
    EXPECT_GT(bottom.baseline, bar.y);
    EXPECT_GT(bar.width, std::max(top.width, bottom.width));
    EXPECT_NEAR(Middle(top), Middle(bar), 1.0);
    EXPECT_NEAR(Middle(bottom), Middle(bar), 1.0);
    // Displayed, a fraction keeps its numerator at the text's size.
    EXPECT_EQ(top.level, 0);
  }
}

TEST(TypesetView, RaisesAnExponentAboveItsBaseAndSetsItSmaller) {
  Typeset typeset("x^2+2+e^x^2");
  const DrawnPiece& base = typeset.Text("x");
  const DrawnPiece& exponent = typeset.Text("2");
  const DrawnPiece& number = typeset.Text("2", 1);
  EXPECT_EQ(base.level, 0);
  EXPECT_EQ(exponent.level, 1);
  EXPECT_LT(exponent.baseline, base.baseline - base.height / 4);
  EXPECT_LT(exponent.height, number.height);
  EXPECT_LT(exponent.width, number.width);
  EXPECT_EQ(number.baseline, base.baseline);
  EXPECT_GT(Left(exponent), Right(base) - 0.5);
  // «e^x^2» is (e^x)^2: the base is bracketed, and its exponent is raised above it.
  const DrawnPiece& e = typeset.Text("e");
  const DrawnPiece& inner = typeset.Text("x", 1);
  const DrawnPiece& outer = typeset.Text("2", 2);
  EXPECT_EQ(inner.level, 1);
  EXPECT_LT(inner.baseline, e.baseline);
  EXPECT_EQ(outer.level, 1);
  EXPECT_GT(Left(outer), Right(inner));
  EXPECT_LT(outer.baseline, e.baseline);
  // An exponent's exponent is smaller again: «e^(x^2)».
  Typeset nested("e^(x^2)*x^2");
  const DrawnPiece& second = nested.Text("2");
  const DrawnPiece& first = nested.Text("2", 1);
  EXPECT_EQ(second.level, 2);
  EXPECT_EQ(first.level, 1);
  EXPECT_LT(second.baseline, nested.Text("x").baseline);
  EXPECT_LT(second.width, first.width);
}

TEST(TypesetView, DrawsARootSignOverTheWholeRadicand) {
  Typeset typeset("sqrt(1+x^2)");
  const std::vector<DrawnPiece> signs = typeset.Pieces(DrawnPiece::Kind::kRadical);
  const std::vector<DrawnPiece> rules = typeset.Pieces(DrawnPiece::Kind::kRule);
  ASSERT_EQ(signs.size(), 1u);
  ASSERT_EQ(rules.size(), 1u);
  const Extent radicand = TextExtentOf(typeset.Pieces(DrawnPiece::Kind::kText));
  const DrawnPiece& sign = signs.front();
  const DrawnPiece& line = rules.front();
  EXPECT_LE(Top(sign), radicand.top);
  EXPECT_GE(Bottom(sign), radicand.bottom);
  EXPECT_LE(Right(sign), radicand.left);
  EXPECT_LT(Bottom(line), radicand.top);
  EXPECT_LE(Left(line), Right(sign));
  EXPECT_GE(Right(line), radicand.right);
}

// Bars and brackets reach over what they hold, however tall; a short content keeps the
// font's own brackets.
TEST(TypesetView, BarsAndBracketsAreAsTallAsTheirContents) {
  Typeset bars("abs(1/x)");
  std::vector<DrawnPiece> upright;
  for (const DrawnPiece& rule : bars.Pieces(DrawnPiece::Kind::kRule)) {
    if (rule.height > rule.width) {
      upright.push_back(rule);
    }
  }
  ASSERT_EQ(upright.size(), 2u);
  const Extent inside = TextExtentOf(bars.Pieces(DrawnPiece::Kind::kText));
  for (const DrawnPiece& bar : upright) {
    EXPECT_LE(Top(bar), inside.top);
    EXPECT_GE(Bottom(bar), inside.bottom);
  }
  EXPECT_LE(Right(upright[0]), inside.left);
  EXPECT_GE(Left(upright[1]), inside.right);

  Typeset brackets("sin(1/x)");
  const std::vector<DrawnPiece> tall = brackets.Pieces(DrawnPiece::Kind::kBracket);
  ASSERT_EQ(tall.size(), 2u);
  const DrawnPiece& one = brackets.Text("1");
  const DrawnPiece& x = brackets.Text("x");
  for (const DrawnPiece& bracket : tall) {
    EXPECT_LE(Top(bracket), Top(one));
    EXPECT_GE(Bottom(bracket), Bottom(x));
  }
  EXPECT_EQ(tall[0].shape, '(');
  EXPECT_EQ(tall[1].shape, ')');

  Typeset plain("sin(x)");
  EXPECT_TRUE(plain.Pieces(DrawnPiece::Kind::kBracket).empty());
  EXPECT_EQ(plain.Text("(").baseline, plain.Text("x").baseline);
}

TEST(TypesetView, SetsNamesUprightAndVariablesSlanted) {
  Typeset typeset("sin(x)*log10(x)*cosec(x)+pi*y*dy");
  EXPECT_EQ(typeset.Text("sin").style, TextStyle::kUpright);
  EXPECT_EQ(typeset.Text("x").style, TextStyle::kItalic);
  EXPECT_EQ(typeset.Text("y").style, TextStyle::kItalic);
  EXPECT_EQ(typeset.Text("dy").style, TextStyle::kUpright);
  // As the LaTeX writes them: cosec is csc, log10 is log with the subscript 10.
  EXPECT_EQ(typeset.Text("csc").style, TextStyle::kUpright);
  EXPECT_EQ(typeset.Text("\u03c0").style, TextStyle::kItalic);
  const DrawnPiece& log = typeset.Text("log");
  const DrawnPiece& ten = typeset.Text("10");
  EXPECT_EQ(ten.level, 1);
  EXPECT_GT(ten.baseline, log.baseline);
  EXPECT_GT(Left(ten), Right(log) - 0.5);
}

TEST(TypesetView, BreaksALongResultBeforeItsOperatorsAndScrollsWhatCannotBreak) {
  std::string sum = "x";
  for (int power = 2; power <= 40; ++power) {
    sum += "+x^" + std::to_string(power);
  }
  Typeset typeset(sum, false, {300, 300});
  const TypesetPage& page = typeset.Page();
  int rows = 0;
  for (const PagePiece& piece : page.pieces) {
    rows = std::max(rows, piece.drawn.row + 1);
  }
  EXPECT_GT(rows, 3);
  EXPECT_LE(page.width, typeset.View().viewport()->width());
  // Each row after the first starts with the operator it was broken before.
  for (int row = 1; row < rows; ++row) {
    const PagePiece* first = nullptr;
    for (const PagePiece& piece : page.pieces) {
      if (piece.drawn.row == row && (first == nullptr || piece.drawn.x < first->drawn.x)) {
        first = &piece;
      }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->drawn.text, "+");
  }
  EXPECT_EQ(typeset.View().horizontalScrollBar()->maximum(), 0);
  // Wider, the same result needs fewer rows.
  typeset.Edit().resize(900, 300);
  int wideRows = 0;
  for (const PagePiece& piece : typeset.Page().pieces) {
    wideRows = std::max(wideRows, piece.drawn.row + 1);
  }
  EXPECT_LT(wideRows, rows);

  // An explanation keeps a step to its line, and a fraction does not break: both scroll.
  Typeset explanation("product rule: " + sum, true, {300, 300});
  for (const PagePiece& piece : explanation.Page().pieces) {
    EXPECT_EQ(piece.drawn.row, 0);
  }
  EXPECT_GT(explanation.View().horizontalScrollBar()->maximum(), 0);
  Typeset fraction("(" + sum + ")/x", false, {300, 300});
  EXPECT_GT(fraction.View().horizontalScrollBar()->maximum(), 0);
}

// A selection on the typeset page is one in the text: copying gives the text as it stands.
TEST(TypesetView, SelectingAndCopyingGivesTheText) {
  Typeset typeset("1/x+2*sin(x)\nDivide by zero");
  typeset.View().setFocus();
  // From the numerator to the denominator: the fraction, the smallest part that holds both.
  typeset.Drag(typeset.Text("1"), typeset.Text("x"));
  EXPECT_EQ(typeset.Edit().textCursor().selectedText().toStdString(), "1/x");
  EXPECT_EQ(typeset.Copied(), "1/x");
  typeset.Drag(typeset.Text("sin"), typeset.Text("x", 1));
  EXPECT_EQ(typeset.Copied(), "sin(x)");
  typeset.Drag(typeset.Text("2"), typeset.Text("1"));
  EXPECT_EQ(typeset.Copied(), "1/x+2*sin(x)");
  // Across lines, the whole lines; a click alone selects nothing.
  typeset.Drag(typeset.Text("x"), typeset.Text("Divide by zero"));
  EXPECT_EQ(typeset.Copied(), "1/x+2*sin(x)\nDivide by zero");
  QTest::mouseClick(typeset.View().viewport(), Qt::LeftButton, Qt::NoModifier,
                    typeset.PointOf(typeset.Text("2")));
  EXPECT_FALSE(typeset.Edit().textCursor().hasSelection());
  QTest::mouseDClick(typeset.View().viewport(), Qt::LeftButton, Qt::NoModifier,
                     typeset.PointOf(typeset.Text("2")));
  EXPECT_EQ(typeset.Copied(), "1/x+2*sin(x)");
  QTest::keyClick(&typeset.View(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(typeset.Copied(), "1/x+2*sin(x)\nDivide by zero");
  // The view changes no text: keys it has no use for do not reach the edit behind it.
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
  QTest::keyClicks(&typeset.View(), QStringLiteral("zz"));
  QTest::keyClick(&typeset.View(), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(&typeset.View(), Qt::Key_Return);
  EXPECT_EQ(typeset.Edit().toPlainText(), QStringLiteral("1/x+2*sin(x)\nDivide by zero"));

  // An explanation's forms keep their blanks, and its words are copied as they stand.
  Typeset explanation(
      "product rule: d(x*sin(x)) = x*d(sin(x)) + d(x)*sin(x)\n"
      "  chain rule (sin: cos(U)\u00b7U\u2032): d(sin(x)) = d(x)*cos(x)",
      true);
  explanation.View().setFocus();
  const std::vector<DrawnPiece> form =
      explanation.PiecesOf(explanation.SegmentOf("x*d(sin(x)) + d(x)*sin(x)"));
  explanation.Drag(form.front(), form.back());
  EXPECT_EQ(explanation.Copied(), "x*d(sin(x)) + d(x)*sin(x)");
  explanation.Drag(explanation.Text("product rule"), explanation.Text("product rule"));
  EXPECT_EQ(explanation.Copied(), "product rule");
  QTest::keyClick(&explanation.View(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(QString::fromStdString(explanation.Copied()), explanation.Edit().toPlainText());
}

// The explanations' own marks are set too: what a name stands for, u′ and ·.
TEST(TypesetView, SetsAnExplanationsRulesAsMathematics) {
  const std::string line =
      "chain rule with u = 1+x^2, u\u2032 = 2*x: d(sqrt(u)) = u\u2032/(2\u00b7sqrt(u))";
  Typeset typeset(line, true);
  std::vector<std::string> words;
  int primes = 0;
  for (const PagePiece& piece : typeset.Page().pieces) {
    if (piece.drawn.style == TextStyle::kWords) {
      words.push_back(piece.drawn.text);
    }
    primes += piece.drawn.text == "\u2032" ? 1 : 0;
  }
  EXPECT_EQ(words, (std::vector<std::string>{"chain rule with ", ", ", ": "}));
  EXPECT_EQ(primes, 2);
  EXPECT_EQ(typeset.Pieces(DrawnPiece::Kind::kRadical).size(), 2u);
  EXPECT_EQ(typeset.Text("\u00b7").style, TextStyle::kUpright);
  // Copied as it stands, its marks and all.
  typeset.View().setFocus();
  const std::vector<DrawnPiece> last =
      typeset.PiecesOf(static_cast<int>(typeset.Page().segments.size()) - 1);
  typeset.Drag(last.front(), last.back());
  EXPECT_EQ(typeset.Copied(), "u\u2032/(2\u00b7sqrt(u))");
}

// Thousands of levels help no reader: the page shows its plain text until its text can be
// typeset again.
TEST(TypesetView, ShowsTheTextAsItIsWhereItIsTooDeepOrTooLong) {
  std::string deep = "x";
  for (int level = 0; level < 100; ++level) {
    deep += "^x";
  }
  std::string longSum = "x";
  while (longSum.size() < 12000) {
    longSum += "+x";
  }
  for (const std::string& text : {deep, longSum}) {
    Typeset typeset(text);
    EXPECT_FALSE(typeset.View().isVisible());
    EXPECT_TRUE(typeset.Edit().isVisible());
    typeset.Edit().setPlainText(QStringLiteral("x^2"));
    EXPECT_TRUE(typeset.View().isVisible());
  }
  Typeset typeset("x");
  typeset.View().SetShown(false);
  EXPECT_FALSE(typeset.View().isVisible());
}

}  // namespace
}  // namespace dervala
