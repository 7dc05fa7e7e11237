// Where shown functions meet, with "Mark points" on in the modern drawing: a diamond at each
// root of f - g of every pair (as dervala intersect finds them), named after both functions,
// gone with a hidden function, moved by a parameter, and found by a stepwise paint only as
// its time allows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "curve.h"
#include "plot_overlays.h"
#include "plot_parameters.h"
#include "plot_test_support.h"

namespace dervala {
namespace {

constexpr const char* kSection = "Options\\Curve";
const QSize kSize(400, 300);

std::vector<MarkGroup> Meetings(const CPlotView& view) {
  std::vector<MarkGroup> meetings;
  for (const MarkGroup& group : view.MarkGroups(kSize)) {
    if (!group.meeting.empty()) {
      meetings.push_back(group);
    }
  }
  return meetings;
}

// The crossings and touches of f and g as the command line's finder gives them.
std::vector<double> FinderXs(const std::string& f, const std::string& g, double from, double to) {
  AnalysedTexts first;
  AnalysedTexts second;
  EXPECT_EQ(FormAnalysedTexts(f, first), 0);
  EXPECT_EQ(FormAnalysedTexts(g, second), 0);
  const IntersectionFinder finder{FunctionAnalyser(first), FunctionAnalyser(second)};
  std::vector<double> xs;
  for (const Intersection& point : finder.Find(from, to, kSize.width()).points) {
    if (point.kind != IntersectionKind::kCoincidence) {
      xs.push_back(point.x);
    }
  }
  return xs;
}

class Meeting : public ::testing::Test {
 protected:
  void Show(const std::vector<std::string>& functions, double minX, double maxX,
            bool modern = true) {
    m_profile.WriteProfileInt(kSection, "ModernDrawing", modern ? 1 : 0);
    m_profile.WriteProfileInt(kSection, "MarkPoints", 1);
    m_curve = ShowCurveOn(m_profile, kSize, minX, maxX);
    ASSERT_NE(m_curve, nullptr);
    m_curve->ClearExpressions();
    m_curve->AddExpression(functions.front());
    for (std::size_t k = 1; k < functions.size(); ++k) {
      ASSERT_TRUE(m_curve->AddFunction(functions[k]));
    }
    QApplication::processEvents();
  }

  QPoint PixelOf(double x, double y) const {
    const PlotFrame frame = m_curve->View().Frame(kSize);
    return QPoint(static_cast<int>(std::floor(frame.Column(x))),
                  static_cast<int>(std::floor(frame.Row(y))));
  }

  MemoryProfile m_profile;
  std::unique_ptr<CCurve> m_curve;
};

TEST_F(Meeting, EachPairIsMarkedWhereTheFinderFindsItsRoots) {
  const struct {
    const char* f;
    const char* g;
    std::vector<double> near;  // where they meet, roughly
    const char* label;
    const char* note;  // the start of the marks' note
  } kCases[] = {
      {"x", "2-x", {1}, "f and g meet", ""},
      {"x^2", "x+2", {-1, 2}, "f and g meet", ""},
      {"x^2", "2*x-1", {1}, "f and g touch", ""},
      // 1/(x-1) - 1/(x+1) changes sign at the poles alone.
      {"1/(x-1)", "1/(x+1)", {}, "", ""},
      {"sin(x)^2+cos(x)^2", "1", {}, "", "f and g coincide from x = -4 to x = 4"},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(std::string(test.f) + " and " + test.g);
    Show({test.f, test.g}, -4, 4);
    const std::vector<MarkGroup> meetings = Meetings(m_curve->View());
    const std::vector<double> expected = FinderXs(test.f, test.g, -4, 4);
    ASSERT_EQ(expected.size(), test.near.size());
    ASSERT_EQ(meetings.size(), expected.size());
    for (std::size_t k = 0; k < meetings.size(); ++k) {
      EXPECT_NEAR(expected[k], test.near[k], 1e-9);
      ASSERT_EQ(meetings[k].points.size(), 1u);
      EXPECT_EQ(meetings[k].points[0].x, expected[k]);
      EXPECT_EQ(meetings[k].label, test.label);
      EXPECT_EQ(meetings[k].function, 0u);
      EXPECT_EQ(meetings[k].at, (PixelPoint{PixelOf(expected[k], 0).x(),
                                            PixelOf(expected[k], expected[k] * expected[k]).y()}))
          << "on f";
    }
    EXPECT_EQ(m_curve->View().MarksNote().rfind(test.note, 0), 0u) << m_curve->View().MarksNote();
  }
}

TEST_F(Meeting, ADiamondThatAClickNamesWithBothFunctions) {
  Show({"x^2", "2*x-1"}, -4, 4);
  const QPoint at = PixelOf(1, 1);
  const QImage image = RenderCurve(*m_curve, kSize);
  for (const QPoint& inside : {at, at + QPoint(0, 2), at + QPoint(0, -2), at + QPoint(2, 0)}) {
    EXPECT_EQ(image.pixelColor(inside), kMeetingColor);
  }
  QTest::mouseClick(m_curve.get(), Qt::LeftButton, {}, at + QPoint(2, -2));
  EXPECT_EQ(m_curve->ShownReadout(), "f and g touch at x = 1, y = 1");
  Show({"x", "2-x"}, -4, 4);
  QTest::mouseClick(m_curve.get(), Qt::LeftButton, {}, PixelOf(1, 1));
  EXPECT_EQ(m_curve->ShownReadout(), "f and g meet at x = 1, y = 1");
}

// Only the shown functions meet, only in the modern drawing, and one alone meets nothing.
TEST_F(Meeting, HiddenFunctionsAndTheSpecifiedDrawingHaveNone) {
  Show({"x", "-x", "x-2"}, -4, 4);
  std::vector<std::string> labels;
  for (const MarkGroup& group : Meetings(m_curve->View())) {
    labels.push_back(group.label);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"f and g meet", "g and h meet"}));
  m_curve->SetFunctionChoices(1, FunctionChoices{false, false, false});
  ASSERT_EQ(Meetings(m_curve->View()).size(), 0u);  // f and h are parallel
  m_curve->SetFunctionChoices(2, FunctionChoices{false, false, false});
  m_curve->SetFunctionChoices(1, FunctionChoices{true, false, false});
  ASSERT_EQ(Meetings(m_curve->View()).size(), 1u);
  EXPECT_EQ(Meetings(m_curve->View())[0].label, "f and g meet");
  m_curve->SetFunctionChoices(1, FunctionChoices{false, false, false});
  EXPECT_TRUE(Meetings(m_curve->View()).empty());
  Show({"x", "-x"}, -4, 4, false);
  EXPECT_TRUE(Meetings(m_curve->View()).empty());
}

TEST_F(Meeting, AParameterMovesTheMarks) {
  Show({"1"}, -4, 4);
  m_curve->SetParameters(
      {PlotParameter{.name = "a", .value = 1, .minimum = 0.5, .maximum = 4, .step = 0.5}});
  ASSERT_TRUE(m_curve->AddFunction("a*x"));
  ASSERT_EQ(Meetings(m_curve->View()).size(), 1u);
  EXPECT_NEAR(Meetings(m_curve->View())[0].points[0].x, 1, 1e-12);
  m_curve->SetParameterValue(0, 4);
  ASSERT_EQ(Meetings(m_curve->View()).size(), 1u);
  EXPECT_EQ(Meetings(m_curve->View())[0].points[0].x, FinderXs("1", "4*x", -4, 4).at(0));
  EXPECT_NEAR(Meetings(m_curve->View())[0].points[0].x, 0.25, 1e-12);
}

// A stepwise paint with no time left draws the curves without the meetings, and says that
// it is not done; the next frame with time finds them.
TEST(MeetingView, AStepwisePaintLeavesThePairsForLaterFrames) {
  CPlotView view;
  view.SetModern(true);
  view.LoadRange(-4, 4, 10);
  view.SetMarkPoints(true);
  view.AddExpression("x");
  view.AddFunction("2-x");
  QImage image(kSize, QImage::Format_RGB32);
  const QFont font;
  view.SetStepwise(true);
  view.InkFor(std::chrono::nanoseconds(0));
  {
    DeviceContext dc(image);
    view.FitIfNeeded(kSize);
    view.Render(dc, kSize, QRect(QPoint(0, 0), kSize), font);
  }
  EXPECT_FALSE(view.Inked(kSize));
  view.InkFor(std::chrono::seconds(10));
  {
    DeviceContext dc(image);
    const CPlotView::Painted painted = view.Render(dc, kSize, QRect(QPoint(0, 0), kSize), font);
    EXPECT_EQ(painted.markLabels.back().text, "f and g meet");
  }
  EXPECT_TRUE(view.Inked(kSize));
}

}  // namespace
}  // namespace dervala
