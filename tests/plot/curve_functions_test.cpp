// Several functions in one plot window: added beside the first, shown, hidden and removed
// from the list beside the plot, traced, marked and given tangents each, and kept in the
// profile for the next window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>

#include "curve.h"
#include "function_panel.h"
#include "plot_functions.h"
#include "plot_geometry.h"
#include "plot_settings.h"
#include "plot_test_support.h"

namespace dervala {
namespace {

constexpr const char* kFunctions = "Options\\Functions";
const QSize kSize(400, 300);
const QColor kSecondSlot = FunctionColor(1, CurveOrder::kFunction);

int PixelsOf(const QImage& image, const QColor& color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      count += image.pixelColor(x, y) == color ? 1 : 0;
    }
  }
  return count;
}

class CurveFunctions : public ::testing::Test {
 protected:
  void Show(const std::string& first, double minX = -20, double maxX = 20) {
    m_curve = ShowCurveOn(m_profile, kSize, minX, maxX);
    ASSERT_NE(m_curve, nullptr);
    m_curve->ClearExpressions();
    m_curve->AddExpression(first);
    QApplication::processEvents();
    m_panel = std::make_unique<CFunctionPanel>(*m_curve);
  }

  // Clicks the panel's control of that name, as a user would.
  void Click(const QString& name) {
    auto* button = m_panel->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
    QApplication::processEvents();
  }

  // The row of `value` in the specified drawing at the window's height.
  int RowOf(double value) const { return *RowOfValue(value, m_curve->MaxY(), kSize.height()); }

  MemoryProfile m_profile;
  std::unique_ptr<CCurve> m_curve;
  std::unique_ptr<CFunctionPanel> m_panel;
};

TEST_F(CurveFunctions, AddHideAndRemoveAFunctionFromTheListBesideThePlot) {
  Show("sin(x)");
  const QImage single = m_curve->ClientImage().copy();
  EXPECT_FALSE(m_panel->HasContent());

  ASSERT_TRUE(m_curve->AddFunction("x/4"));
  EXPECT_TRUE(m_panel->HasContent());
  EXPECT_EQ(m_curve->View().FunctionCount(), 2u);
  const int line = PixelsOf(m_curve->ClientImage(), kSecondSlot);
  EXPECT_GT(line, 300);  // across the width, and its line in the caption
  EXPECT_GT(PixelsOf(m_curve->ClientImage(), kGreen), 300);

  Click("shown1");
  EXPECT_FALSE(m_curve->View().Choices(1).shown);
  EXPECT_EQ(PixelsOf(m_curve->ClientImage(), kSecondSlot), 0);
  Click("shown1");
  EXPECT_EQ(PixelsOf(m_curve->ClientImage(), kSecondSlot), line);

  // g′ = 1/4, dashed in g's colour: more of it, in runs with gaps between.
  Click("first1");
  EXPECT_TRUE(m_curve->View().Choices(1).first);
  EXPECT_EQ(m_curve->View().CurveName(2), "g\u2032(x)");
  const QImage dashed = m_curve->ClientImage().copy();
  const int row = RowOf(0.25);
  int inked = 0;
  for (int x = 0; x < kSize.width(); ++x) {
    inked += dashed.pixelColor(x, row) == kSecondSlot ? 1 : 0;
  }
  EXPECT_GT(inked, kSize.width() / 2);
  EXPECT_LT(inked, kSize.width() * 3 / 4);

  // Hiding f leaves g; removing g brings back the single plot, pixel for pixel.
  Click("shown0");
  EXPECT_EQ(PixelsOf(m_curve->ClientImage(), kGreen), 0);
  Click("shown0");
  Click("remove1");
  EXPECT_EQ(m_curve->View().FunctionCount(), 1u);
  EXPECT_FALSE(m_panel->HasContent());
  EXPECT_EQ(m_curve->ClientImage(), single);
}

TEST_F(CurveFunctions, RemovingTheFirstMakesTheNextOneFirstInItsOwnColour) {
  Show("sin(x)");
  m_curve->AddFunction("x^2/100");
  m_curve->AddFunction("cos(x)");
  Click("remove0");
  ASSERT_EQ(m_curve->View().FunctionCount(), 2u);
  EXPECT_EQ(m_curve->Expressions(), std::vector<std::string>{"x^2/100"});
  EXPECT_EQ(m_curve->View().CurveName(0), "f(x)");
  EXPECT_EQ(m_curve->View().ColorOfCurve(0), kSecondSlot);
  // A function added now takes the free slot: the single plot's green.
  m_curve->AddFunction("x/10");
  EXPECT_EQ(m_curve->View().ColorOfCurve(2), kGreen);
}

TEST_F(CurveFunctions, TheTraceNamesTheFunctionNearestTheCursor) {
  Show("10+x*0");
  m_curve->AddFunction("x*0-10");
  m_curve->SetFunctionChoices(1, FunctionChoices{true, true, false});
  m_curve->SetTrace(true);
  QTest::mouseMove(m_curve.get(), QPoint(200, RowOf(10) - 3));
  EXPECT_EQ(m_curve->ShownReadout(), "x = 0, f(x) = 10");
  QTest::mouseMove(m_curve.get(), QPoint(200, RowOf(-10) + 3));
  EXPECT_EQ(m_curve->ShownReadout(), "x = 0, g(x) = -10, g\u2032(x) = 0");
  EXPECT_TRUE(m_curve->TraceMarkerShown());
  EXPECT_EQ(m_curve->TraceMarkerAt(), QPoint(200, RowOf(-10)));
  // Hidden, g is passed by.
  m_curve->SetFunctionChoices(1, FunctionChoices{false, true, false});
  QTest::mouseMove(m_curve.get(), QPoint(200, RowOf(-10) + 2));
  EXPECT_EQ(m_curve->ShownReadout(), "x = 0, f(x) = 10");
}

TEST_F(CurveFunctions, MarksAndTangentsGoToEveryShownFunction) {
  Show("x^2-1", -3, 3);
  m_curve->AddFunction("x^2-4");
  m_curve->SetMarkPoints(true);
  QApplication::processEvents();
  std::vector<std::string> labels;
  for (const MarkGroup& group : m_curve->View().MarkGroups(kSize)) {
    labels.push_back(group.label);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"root of f", "minimum of f", "root of f", "root of g",
                                              "minimum of g", "root of g"}));
  // Ctrl+click beside g, at x = 1.5: the tangent to g, named so.
  const int column = *ColumnOfX(1.5, -3, 3, kSize.width());
  QTest::mouseClick(m_curve.get(), Qt::LeftButton, Qt::ControlModifier,
                    QPoint(column, RowOf(1.5 * 1.5 - 4) + 2));
  ASSERT_EQ(m_curve->View().Tangents().size(), 1u);
  EXPECT_DOUBLE_EQ(m_curve->View().Tangents()[0].slope, 2 * m_curve->View().XAt(column, 400));
  EXPECT_EQ(m_curve->View().OverlayCaptions().back().text.rfind("tangent to g at x = ", 0), 0u);
  // Removing g takes its tangent and its marks with it.
  m_curve->RemoveFunction(1);
  EXPECT_TRUE(m_curve->View().Tangents().empty());
  EXPECT_EQ(m_curve->View().MarkGroups(kSize).size(), 3u);
  EXPECT_EQ(m_curve->View().MarkGroups(kSize).front().label, "root");
}

// The modern fit holds every function, and clips only a derivative that would flatten them.
TEST_F(CurveFunctions, TheModernFitHoldsEveryShownFunction) {
  Show("sin(x)");
  m_curve->SetModernDrawing(true);
  m_curve->AddFunction("100+sin(x)");
  QApplication::processEvents();
  EXPECT_LT(m_curve->View().MinY(), -1);
  EXPECT_GT(m_curve->View().MaxY(), 101);
  EXPECT_TRUE(m_curve->View().ClippedCurves(kSize).empty());
  m_curve->SetFunctionChoices(1, FunctionChoices{true, false, false});
  m_curve->SetFunctionChoices(0, FunctionChoices{false, false, false});
  EXPECT_GT(m_curve->View().MinY(), 98);
}

TEST_F(CurveFunctions, TheListAndItsChoicesSurviveARestart) {
  Show("sin(x)");
  m_curve->SetDrawLines(true);
  // A single plot writes nothing of a list.
  EXPECT_FALSE(m_profile.Holds(kFunctions, "Count"));
  m_curve->AddFunction("cos(x)");
  m_curve->AddFunction("x^2");
  m_curve->SetFunctionChoices(1, FunctionChoices{false, true, true});
  m_curve->SetFunctionChoices(0, FunctionChoices{true, true, false});
  const std::vector<PlotParameter> parameters = {{.name = "k", .value = 0.25}};
  m_curve->SetParameters(parameters);
  m_curve.reset();

  CCurve restarted(m_profile);
  ASSERT_EQ(restarted.View().FunctionCount(), 3u);
  EXPECT_EQ(restarted.Expressions(), std::vector<std::string>{"sin(x)"});
  EXPECT_EQ(restarted.View().FunctionText(1), "cos(x)");
  EXPECT_EQ(restarted.View().FunctionText(2), "x^2");
  EXPECT_EQ(restarted.View().Choices(0), (FunctionChoices{true, true, false}));
  EXPECT_EQ(restarted.View().Choices(1), (FunctionChoices{false, true, true}));
  EXPECT_EQ(restarted.View().Choices(2), (FunctionChoices{true, false, false}));
  // f and f′ (formed as Differentiate forms it), then x^2: cos(x) is hidden.
  EXPECT_EQ(restarted.View().CurveCount(), 3u);
  EXPECT_EQ(restarted.View().CurveName(1), "f\u2032(x)");
  EXPECT_EQ(restarted.View().Parameters(), parameters);

  // A new plot is one function again, and so is the next window.
  restarted.ClearExpressions();
  EXPECT_EQ(m_profile.GetProfileInt(kFunctions, "Count", -1), 0);
  CCurve again(m_profile);
  EXPECT_EQ(again.View().FunctionCount(), 0u);
}

// A slider moves the functions that name its parameter, in the range as it was; Play
// sweeps it to the maximum and back.
TEST_F(CurveFunctions, ASliderRedrawsTheFunctionsThatUseItAndPlaySweepsIt) {
  const PlotParameter a{.name = "a", .value = 1, .minimum = -2, .maximum = 2, .step = 0.5};
  WriteStoredParameters(m_profile, {a});
  Show("a+x*0");
  m_curve->AddFunction("x*0-1");
  ASSERT_TRUE(m_panel->HasContent());
  const double maxY = m_curve->MaxY();
  const int other = RowOf(-1);
  const QImage before = m_curve->ClientImage().copy();
  EXPECT_EQ(PixelAt(before, 100, RowOf(1)), kGreen);

  m_panel->Slider(0)->setValue(StepOfValue(a, 0.5));
  EXPECT_EQ(m_curve->View().Parameters()[0].value, 0.5);
  EXPECT_EQ(m_panel->findChild<QLabel*>("value0")->text(), "a = 0.5");
  EXPECT_EQ(m_profile.GetProfileString("Options\\Parameters", "Value1"), "0.5");
  const QImage after = m_curve->ClientImage().copy();
  EXPECT_EQ(m_curve->MaxY(), maxY);
  EXPECT_EQ(PixelAt(after, 100, RowOf(0.5)), kGreen);
  EXPECT_NE(PixelAt(after, 100, RowOf(1)), kGreen);
  EXPECT_EQ(after.copy(0, other - 1, kSize.width(), 3),
            before.copy(0, other - 1, kSize.width(), 3));

  QToolButton* play = m_panel->PlayButton(0);
  play->click();
  EXPECT_EQ(play->text(), "Stop");
  std::vector<double> values;
  for (int frame = 0; frame < 6; ++frame) {
    m_panel->OnPlayFrame();
    values.push_back(m_curve->View().Parameters()[0].value);
  }
  EXPECT_EQ(values, (std::vector<double>{1, 1.5, 2, 1.5, 1, 0.5}));
  EXPECT_EQ(PixelAt(m_curve->ClientImage(), 100, RowOf(0.5)), kGreen);
  play->click();
  EXPECT_EQ(play->text(), "Play");
}

TEST_F(CurveFunctions, APlotHoldsSixteenFunctionsAndSaysSoAtTheSeventeenth) {
  Show("x");
  for (int k = 2; k <= 16; ++k) {
    EXPECT_TRUE(m_curve->AddFunction(std::to_string(k) + "*x"));
  }
  EXPECT_FALSE(m_curve->AddFunction("17*x"));
  EXPECT_EQ(m_curve->View().FunctionCount(), kMaxFunctions);
  EXPECT_EQ(m_curve->ShownReadout(),
            "The plot holds 16 functions at most: remove one to add another");
  EXPECT_EQ(m_panel->findChildren<QCheckBox*>().size(), 3 * 16);
}

}  // namespace
}  // namespace dervala
