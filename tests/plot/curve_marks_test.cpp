// What "Mark points" draws beyond roots and extrema: poles as dashed asymptotes, jumps with
// a dot at the side that holds the value and a ring at the other, holes as rings; labels
// that give way to the grid's labels and to each other; and a click that shows a mark's
// coordinates.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>
#include <numbers>

#include "analysis/analysis.h"
#include "curve.h"
#include "language/language.h"
#include "plot_overlays.h"
#include "plot_test_support.h"

namespace dervala {
namespace {

constexpr const char* kSection = "Options\\Curve";
const QSize kSize(400, 300);
constexpr double kPi = std::numbers::pi;

bool Dark(const QImage& image, QPoint at) { return qGray(image.pixel(at)) < 110; }
bool White(const QImage& image, QPoint at) { return qGray(image.pixel(at)) > 245; }

class MarkedWindow : public ::testing::Test {
 protected:
  void Show(const std::string& function, double minX, double maxX, bool modern = true) {
    m_profile.WriteProfileInt(kSection, "ModernDrawing", modern ? 1 : 0);
    m_profile.WriteProfileInt(kSection, "MarkPoints", 1);
    m_curve = ShowCurveOn(m_profile, kSize, minX, maxX);
    ASSERT_NE(m_curve, nullptr);
    m_curve->AddExpression(function);
    QApplication::processEvents();
  }

  PlotFrame Frame() const { return m_curve->View().Frame(kSize); }
  // The pixel centre of (x, y).
  QPoint PixelOf(double x, double y) const {
    return QPoint(static_cast<int>(std::floor(Frame().Column(x))),
                  static_cast<int>(std::floor(Frame().Row(y))));
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    for (const PlacedLabel& label : m_curve->MarkLabels()) {
      labels.push_back(label.text);
    }
    return labels;
  }

  MemoryProfile m_profile;
  std::unique_ptr<CCurve> m_curve;
};

// Dashed: in the pole's column, dark and light stretches take turns from top to bottom.
TEST_F(MarkedWindow, EachPoleIsADashedAsymptoteNamedInItsLabel) {
  const struct {
    const char* function;
    double minX;
    double maxX;
    std::vector<double> poles;
  } cases[] = {
      {"1/(x-1)", -3, 3, {1}},
      {"tan(x)", -2, 2, {-kPi / 2, kPi / 2}},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.function);
    Show(example.function, example.minX, example.maxX);
    const QImage& image = m_curve->ClientImage();
    for (const double pole : example.poles) {
      SCOPED_TRACE(pole);
      const int column = PixelOf(pole, 0).x();
      int turns = 0;
      int dark = 0;
      bool wasDark = false;
      for (int row = 0; row < kSize.height(); ++row) {
        const bool isDark = qGray(image.pixel(column, row)) < 200;
        dark += isDark ? 1 : 0;
        turns += isDark != wasDark ? 1 : 0;
        wasDark = isDark;
      }
      EXPECT_GT(turns, 40);
      EXPECT_GT(dark, kSize.height() / 4);
      EXPECT_LT(dark, kSize.height() * 3 / 4);
    }
    const std::vector<std::string> labels = Labels();
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "pole"),
              static_cast<std::ptrdiff_t>(example.poles.size()));
  }
  // The specified drawing marks a pole as it marks a root, on the x axis.
  Show("1/x", -3, 3, false);
  EXPECT_EQ(Labels(), std::vector<std::string>{"pole"});
  EXPECT_TRUE(Dark(m_curve->ClientImage(), QPoint(200, 150) + QPoint(2, 2)));
}

// sign(x) has the value 1 at 0 (sign(0) = 1 in this language): a dot at 1, a ring at -1;
// abs(x)/x has none there: a ring on either side.
TEST_F(MarkedWindow, AJumpHasADotWhereTheValueIsAndARingWhereItIsNot) {
  const struct {
    const char* function;
    bool dotAbove;
  } cases[] = {{"sign(x)", true}, {"abs(x)/x", false}};
  for (const auto& example : cases) {
    SCOPED_TRACE(example.function);
    Show(example.function, -2, 2);
    const QImage& image = m_curve->ClientImage();
    const QPoint above = PixelOf(0, 1);
    const QPoint below = PixelOf(0, -1);
    EXPECT_EQ(Dark(image, above), example.dotAbove);
    EXPECT_EQ(White(image, above), !example.dotAbove);
    EXPECT_TRUE(White(image, below));
    // The ring's line around the white centre.
    EXPECT_TRUE(Dark(image, below + QPoint(-3, 0)) || Dark(image, below + QPoint(3, 0)));
    EXPECT_EQ(Labels(), std::vector<std::string>{"jump"});
  }
}

// A hole (sin(x)/x at 0) by hand: a ring on the curve, white inside; a square in the
// specified drawing.
TEST(MarkDrawing, AHoleIsARingOnTheCurve) {
  const PlotFrame frame{-2, 2, -2, 2, 100, 100};
  MarkedPoint hole;
  hole.kind = PointKind::kHole;
  hole.x = 0;
  hole.value = 1;
  const std::vector<MarkGroup> groups = GroupMarks({hole}, frame);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].label, "hole");
  EXPECT_EQ(groups[0].at, (PixelPoint{50, 25}));
  for (const bool smooth : {true, false}) {
    SCOPED_TRACE(smooth);
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      DeviceContext dc(image);
      dc.FillRect(QRect(0, 24, 100, 3), kGreen);  // the curve through it
      DrawMarks(dc, frame, groups, image.rect(), smooth);
    }
    EXPECT_EQ(White(image, QPoint(50, 25)), smooth);
    EXPECT_TRUE(Dark(image, QPoint(47, 25)) || Dark(image, QPoint(46, 25)));
    EXPECT_EQ(image.pixelColor(30, 25), kGreen);
  }
  EXPECT_EQ(MarkCoordinates(groups[0]), "hole x = 0, f \u2192 1");
}

// In both drawings no mark label covers a grid label, the legend or another label.
TEST_F(MarkedWindow, LabelsGiveWayToTheGridsLabelsAndToEachOther) {
  for (const bool modern : {true, false}) {
    SCOPED_TRACE(modern);
    Show("x^3-3*x", -3, 3, modern);
    QImage image(kSize, QImage::Format_RGB32);
    DeviceContext dc(image);
    const CPlotView::Painted painted =
        m_curve->View().Render(dc, kSize, QRect(QPoint(0, 0), kSize), m_curve->ParentFont());
    ASSERT_EQ(painted.markLabels.size(), 5u);
    EXPECT_FALSE(painted.gridLabels.empty());
    for (std::size_t k = 0; k < painted.markLabels.size(); ++k) {
      const QRect& label = painted.markLabels[k].rect;
      SCOPED_TRACE(painted.markLabels[k].text);
      EXPECT_FALSE(label.intersects(painted.legend));
      for (const QRect& grid : painted.gridLabels) {
        EXPECT_FALSE(label.intersects(grid));
      }
      for (std::size_t other = k + 1; other < painted.markLabels.size(); ++other) {
        EXPECT_FALSE(label.intersects(painted.markLabels[other].rect));
      }
    }
  }
}

TEST_F(MarkedWindow, AClickOnAMarkShowsItsCoordinates) {
  Show("x^3-3*x", -3, 3);
  const QPoint maximum = PixelOf(-1, 2);
  QTest::mouseClick(m_curve.get(), Qt::LeftButton, {}, maximum + QPoint(2, -3));
  EXPECT_EQ(m_curve->ShownReadout(), "maximum x = -1, f(x) = 2");
  EXPECT_EQ(m_curve->MinX(), -3);  // a click is no zoom
  // Away from every mark a click shows nothing new.
  QTest::mouseMove(m_curve.get(), QPoint(300, 40));
  QTest::mouseClick(m_curve.get(), Qt::LeftButton, {}, QPoint(300, 40));
  EXPECT_EQ(m_curve->ShownReadout(), m_curve->ReadoutText(QPoint(300, 40)));
  // A pole's asymptote answers anywhere along it.
  Show("1/x", -3, 3);
  QTest::mouseClick(m_curve.get(), Qt::LeftButton, {}, PixelOf(0, 0) + QPoint(2, -100));
  EXPECT_EQ(m_curve->ShownReadout(), "pole x = 0");
}

}  // namespace
}  // namespace dervala
