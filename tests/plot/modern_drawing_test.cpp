// The parts of the modern drawing on their own: round ticks and their labels, the fit of y
// to the bulk of the values, and curves that break at poles and jumps and leave no column
// out where they pass.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "break_cases.h"
#include "bulk_fit.h"
#include "curve_sampling.h"
#include "device_context.h"
#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"
#include "modern_drawing.h"
#include "plot_geometry.h"
#include "plot_test_support.h"
#include "plot_view.h"
#include "ticks.h"

namespace dervala {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(Ticks, StepsAreOneTwoOrFiveTimesAPowerOfTenAboutATenthApart) {
  const struct {
    double span;
    double step;
    int decimals;
  } cases[] = {
      {40, 5, 0},        {10, 1, 0},    {1, 0.1, 1},     {0.0015, 0.0002, 4}, {1e-6, 1e-7, 7},
      {2.5e-6, 2e-7, 7}, {1e9, 1e8, 0}, {7.3e9, 1e9, 0}, {-40, 5, 0},         {32767 * 2, 5000, 0},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.span);
    const double step = RoundStep(example.span, 10);
    EXPECT_DOUBLE_EQ(step, example.step);
    EXPECT_EQ(StepDecimals(step), example.decimals);
  }
  EXPECT_EQ(RoundStep(0, 10), 0);
  EXPECT_EQ(RoundStep(std::nan(""), 10), 0);
  EXPECT_DOUBLE_EQ(CoarserRoundStep(1), 2);
  EXPECT_DOUBLE_EQ(CoarserRoundStep(2), 10);  // 5 is no multiple of 2
  EXPECT_DOUBLE_EQ(CoarserRoundStep(5e-3), 1e-2);
}

TEST(Ticks, ValuesAreWholeMultiplesAndLabelsHaveNoNegativeZero) {
  EXPECT_EQ(TickValues(-20, 20, 5), (std::vector<double>{-20, -15, -10, -5, 0, 5, 10, 15, 20}));
  EXPECT_EQ(TickValues(3, -3, 2), (std::vector<double>{2, 0, -2}));  // in the order given
  EXPECT_TRUE(TickValues(0, 1e9, 1e-3).empty());                     // too many
  // A multiple of 0.1 from the index, not from adding steps: 0.3 stays 0.30000000000000004,
  // which its label rounds.
  const std::vector<double> tenths = TickValues(-0.25, 0.35, 0.1);
  ASSERT_EQ(tenths.size(), 6u);
  EXPECT_EQ(tenths[2], 0.0);
  EXPECT_FALSE(std::signbit(tenths[2]));
  EXPECT_EQ(TickLabel(tenths[5], 1), "0.3");
  EXPECT_EQ(TickLabel(-1e-9, 2), "0.00");
  EXPECT_EQ(TickLabel(-0.0, 0), "0");
  EXPECT_EQ(TickLabel(-0.25, 1), "-0.2");  // rounded as printf rounds, to even
  EXPECT_EQ(TickLabel(1000000.5, 1), "1000000.5");
}

// Labels stay short where a point alone would need many digits: huge and tiny values get a
// power of ten, with the digits the step needs.
TEST(Ticks, HugeAndTinyLabelsGetAPowerOfTen) {
  const struct {
    double from;
    double to;
    const char* first;
    const char* last;
  } cases[] = {
      {-20, 20, "-20", "20"},
      {10, 10 + 1e-6, "10.0000000", "10.0000010"},
      {-5e8, 5e8, "-500000000", "500000000"},
      {2e9, 3e9, "2.0e9", "3.0e9"},
      {-1e28, 8e28, "-1e28", "8e28"},
      {1e-13, 6e-13, "1.0e-13", "6.0e-13"},
      {-1e-5, 1e-5, "-1.0e-5", "1.0e-5"},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.first);
    const double step = RoundStep(example.to - example.from, 10);
    const std::vector<double> values = TickValues(example.from, example.to, step);
    ASSERT_FALSE(values.empty());
    const TickFormat format = TickFormatOf(example.from, example.to, step);
    EXPECT_EQ(TickLabel(values.front(), format), example.first);
    EXPECT_EQ(TickLabel(values.back(), format), example.last);
    for (const double value : values) {
      EXPECT_LE(TickLabel(value, format).size(), 11u) << value;
    }
  }
  // One notation per axis, each label in its own power of ten, and 0 plain in either.
  const TickFormat huge = TickFormatOf(0, 1e26, 1e25);
  EXPECT_EQ(TickLabel(5e25, huge), "5e25");
  EXPECT_EQ(TickLabel(1.5e26, TickFormatOf(0, 2e26, 5e25)), "1.5e26");
  EXPECT_EQ(TickLabel(0, huge), "0");
  EXPECT_EQ(TickLabel(0, TickFormatOf(-1, 1, 0.5)), "0");
  EXPECT_EQ(TickLabel(0.5, TickFormatOf(-1, 1, 0.5)), "0.5");
  // The readout keeps the decimals of a position, also at 0.
  EXPECT_EQ(ReadoutLabel(0, FinerTickFormat(TickFormatOf(-1, 1, 0.5))), "0.00");
  EXPECT_EQ(ReadoutLabel(9.96e25, FinerTickFormat(huge)), "1.00e26");
}

// Labels of ranges from a millionth to a billion wide, centred and far off centre, in a
// small window and a large one: none overlaps another or crosses the window's edge, and
// each names a round multiple of its step.
TEST(ModernLabels, NeverOverlapOrCrossTheEdgeAtAnyWidth) {
  const struct {
    double minX;
    double maxX;
    double bottom;
    double top;
  } frames[] = {
      {-20, 20, -3, 3},
      {10, 10 + 1e-6, 1e-7, 3e-7},
      {-5e-7, 5e-7, -1, 1},
      {1e6, 1e6 + 1e-3, 1e12, 1e12 + 1},
      {-1e9 / 2, 1e9 / 2, -1e9, 1e9},
      {2e9, 3e9, 5, 6},
      {-7.3, 1.9e3, -0.004, 0.011},
  };
  QImage image(320, 200, QImage::Format_RGB32);
  for (const QSize size : {QSize(320, 200), QSize(1000, 650)}) {
    for (const auto& example : frames) {
      SCOPED_TRACE(std::to_string(example.minX) + " to " + std::to_string(example.maxX) + " at " +
                   std::to_string(size.width()));
      image = QImage(size, QImage::Format_RGB32);
      DeviceContext dc(image);
      const PlotFrame frame{example.minX, example.maxX, example.bottom,
                            example.top,  size.width(), size.height()};
      const ModernGrid grid = DrawModernGrid(dc, frame);
      const std::vector<PlacedLabel> labels = DrawModernLabels(dc, frame, grid, {});
      EXPECT_GE(labels.size(), 4u);
      const QRect window(QPoint(0, 0), size);
      for (std::size_t k = 0; k < labels.size(); ++k) {
        SCOPED_TRACE(labels[k].text);
        EXPECT_TRUE(window.contains(labels[k].rect));
        // No "-0" and no "-0.00": a sign only before a number that is not zero.
        EXPECT_FALSE(labels[k].text.front() == '-' &&
                     labels[k].text.find_first_of("123456789") == std::string::npos);
        for (std::size_t other = 0; other < k; ++other) {
          EXPECT_FALSE(labels[k].rect.intersects(labels[other].rect)) << labels[other].text;
        }
      }
    }
  }
}

// The layout of the labels and marks works on PixelRect where the window's painting has
// QRect: over every pair of small rectangles that hold a pixel, the two agree. (An empty
// one meets nothing, where QRect lets one of no width and some height meet others.)
TEST(ModernLayout, PixelRectsMeetAndHoldAsQRectsDo) {
  std::vector<PixelRect> rects;
  for (int left = -2; left <= 2; ++left) {
    for (int size = 1; size <= 3; ++size) {
      rects.push_back(PixelRect{left, left % 2, size, 2});
      rects.push_back(PixelRect{left, 1, 2, size});
    }
  }
  for (const PixelRect& a : rects) {
    EXPECT_FALSE(a.Intersects(PixelRect{a.left, a.top, 0, a.height}));
    for (const PixelRect& b : rects) {
      const QRect qa = QRectOf(a);
      const QRect qb = QRectOf(b);
      SCOPED_TRACE(std::to_string(a.left) + "," + std::to_string(a.top) + " " +
                   std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
                   std::to_string(b.left) + "," + std::to_string(b.top) + " " +
                   std::to_string(b.width) + "x" + std::to_string(b.height));
      EXPECT_EQ(a.Intersects(b), qa.intersects(qb));
      EXPECT_EQ(a.Contains(b), qa.contains(qb));
      EXPECT_EQ(QRectOf(a.Grown(1, -1, 2, 0)), qa.adjusted(-1, 1, 2, 0));
    }
  }
}

TEST(ModernLabels, StayAtTheNearestEdgeWhenTheirAxisIsOutOfSight) {
  const QSize size(400, 300);
  QImage image(size, QImage::Format_RGB32);
  DeviceContext dc(image);
  // x from 5 to 15: the y axis lies left of the window; y from 10 to 20: the x axis below.
  const PlotFrame frame{5, 15, 10, 20, size.width(), size.height()};
  const std::vector<PlacedLabel> labels =
      DrawModernLabels(dc, frame, DrawModernGrid(dc, frame), {});
  int xLabels = 0;
  int yLabels = 0;
  for (const PlacedLabel& label : labels) {
    SCOPED_TRACE(label.text);
    if (label.rect.bottom() > size.height() - 20) {
      ++xLabels;  // along the bottom edge
    } else {
      ++yLabels;
      EXPECT_LT(label.rect.left(), 8);  // along the left edge
    }
  }
  EXPECT_GE(xLabels, 4);
  EXPECT_GE(yLabels, 4);
}

SampledCurve Sampled(double (*f)(double), double minX, double maxX, std::vector<double> poles) {
  SampledCurve curve;
  for (int column = 0; column <= 400; ++column) {
    curve.xs.push_back(XOfColumn(minX, maxX, column, 400));
    curve.values.push_back(f(curve.xs.back()));
  }
  curve.poles = std::move(poles);
  return curve;
}

TEST(BulkFit, LeavesOutTheValuesBesideAPoleAndKeepsEveryOther) {
  std::vector<double> tanPoles;
  for (int k = -7; k <= 6; ++k) {
    tanPoles.push_back(kPi / 2 + k * kPi);
  }
  const struct {
    const char* name;
    SampledCurve curve;
    double low;
    double high;
  } cases[] = {
      // Beside a pole only a hundredth of the width is left out: tan reaches cot(0.4).
      {"tan(x)", Sampled([](double x) { return std::tan(x); }, -20, 20, tanPoles),
       -1 / std::tan(0.4), 1 / std::tan(0.4)},
      // A peak is no pole: sin(x)/x keeps its 1.
      {"sin(x)/x",
       Sampled([](double x) { return x == 0 ? std::nan("") : std::sin(x) / x; }, -20, 20, {}),
       std::sin(4.4934) / 4.4934, 1},
      {"x^2+100", Sampled([](double x) { return x * x + 100; }, -20, 20, {}), 100, 500},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.name);
    const std::optional<ValueRange> range = FitToBulk(std::span(&example.curve, 1), 40);
    ASSERT_TRUE(range);
    const double spread = example.high - example.low;
    EXPECT_NEAR(range->low, example.low - spread * kHeadroom, spread * 0.02);
    EXPECT_NEAR(range->high, example.high + spread * kHeadroom, spread * 0.02);
  }
  // A pole the search missed sets no scale either: e^(1/x) right of 0, whose other side
  // goes to 0. Its values are left out from the pole until they are within three
  // interquartile ranges of the rest.
  // With a sample at 0 and without one.
  for (const double maxX : {20.0, 20.1}) {
    SCOPED_TRACE(maxX);
    const SampledCurve missed =
        Sampled([](double x) { return x == 0 ? std::nan("") : std::exp(1 / x); }, -20, maxX, {});
    const std::optional<ValueRange> bulk = BulkOf(missed, maxX + 20);
    ASSERT_TRUE(bulk);
    EXPECT_LT(bulk->high, 2);
    EXPECT_GT(bulk->high, 1.5);  // e^(1/x) is 1.6 at x = 2
    EXPECT_GE(bulk->low, 0);
  }
  // A constant gets a tenth of itself around it, 0 gets 1; no value, no range.
  const SampledCurve constant = Sampled([](double) { return 5.0; }, -1, 1, {});
  EXPECT_DOUBLE_EQ(FitToBulk(std::span(&constant, 1), 2)->high, 5.5);
  const SampledCurve zero = Sampled([](double) { return 0.0; }, -1, 1, {});
  EXPECT_DOUBLE_EQ(FitToBulk(std::span(&zero, 1), 2)->low, -1);
  const SampledCurve none = Sampled([](double) { return std::nan(""); }, -1, 1, {});
  EXPECT_FALSE(FitToBulk(std::span(&none, 1), 2));
  // The specified peak rule: 4/3 of the value that last raised it, outliers left out.
  const std::vector<double> values = {1, 3, 2, 3.5, 100, std::nan("")};
  EXPECT_DOUBLE_EQ(PeakOfValues(values, 10), 3 * 4.0 / 3);
}

// A modern view of one text over a range, fitted.
struct ModernPlot {
  explicit ModernPlot(const std::string& text, double minX = -20, double maxX = 20) {
    view.LoadRange(minX, maxX, 32767);
    view.SetModern(true);
    view.AddExpression(text);
    view.FitIfNeeded(kSize);
  }
  static constexpr QSize kSize{800, 500};
  CPlotView view;
};

TEST(ModernFit, KeepsXAndFitsYToTheBulkOfEachPlot) {
  const struct {
    const char* text;
    double atMost;  // |y| at the edges at most
    double lowAbove;
  } cases[] = {
      {"tan(x)", 10, -10},     {"1/x", 10, -10},
      {"1/(x-1)^2", 20, -2},   {"x^2+100", 600, 50},  // not half empty
      {"sin(x)/x", 1.2, -0.4},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.text);
    ModernPlot plot(example.text);
    EXPECT_EQ(plot.view.MinX(), -20);
    EXPECT_EQ(plot.view.MaxX(), 20);
    EXPECT_TRUE(plot.view.RangeFitted());
    EXPECT_LT(plot.view.MaxY(), example.atMost);
    EXPECT_GT(plot.view.MinY(), example.lowAbove);
  }
  ModernPlot sinc("sin(x)/x");
  EXPECT_GT(sinc.view.MaxY(), 1);
}

TEST(ModernFit, RenderChangesNothingOfTheView) {
  ModernPlot plot("tan(x)");
  const CPlotView::Range before = plot.view.CurrentRange();
  const auto generation = plot.view.Generation();
  QImage image(ModernPlot::kSize, QImage::Format_RGB32);
  DeviceContext dc(image);
  plot.view.Render(dc, ModernPlot::kSize, QRect(QPoint(0, 0), ModernPlot::kSize), QFont());
  EXPECT_EQ(plot.view.CurrentRange(), before);
  EXPECT_EQ(plot.view.Generation(), generation);
}

// The shared table of breaks, and sin(1/x), which turns infinitely often toward 0: no line
// of the drawing crosses 0 there either, though the analysis calls it no pole and no jump.
std::vector<BreakCase> DrawingBreaks() {
  std::vector<BreakCase> cases = BreakCases();
  cases.push_back({"sin(1/x)", -2, 2, {{PointKind::kJump, 0}}});
  return cases;
}

// The tracer's pieces, for the view's frame: no line in sight crosses a break. A line
// whose ends both lie beyond one edge of the window (the two sides of 1/abs(x-1) above
// its top) stays out of sight, as the curve between them does.
TEST(ModernCurves, NoLineCrossesAPoleOrAJump) {
  for (const BreakCase& example : DrawingBreaks()) {
    SCOPED_TRACE(std::string(example.text) + " from " + std::to_string(example.minX));
    ModernPlot plot(example.text, example.minX, example.maxX);
    const PointEvaluator value(example.text, 32);
    const CalculatedDerivative formed = CalculateAndDifferentiate(example.text);
    ASSERT_EQ(formed.failure, 0);
    const PointEvaluator slope(formed.derivative, 32);
    const CurveFunction function{&value, &slope};
    const double tolerance = (plot.view.MaxY() - plot.view.MinY()) / ModernPlot::kSize.height() / 2;
    const std::vector<CurvePiece> pieces =
        TraceCurve(SampleColumns(function, example.minX, example.maxX, ModernPlot::kSize.width()),
                   function, tolerance, plot.view.MinY(), plot.view.MaxY());
    ASSERT_FALSE(pieces.empty());
    for (const KnownBreak& known : example.breaks) {
      const double at = known.x;
      const double margin = 1e-9 * std::max(1.0, std::fabs(at));
      for (const CurvePiece& piece : pieces) {
        for (std::size_t k = 1; k < piece.size(); ++k) {
          const double low = std::min(piece[k - 1].x, piece[k].x);
          const double high = std::max(piece[k - 1].x, piece[k].x);
          const double bottom = std::min(piece[k - 1].y, piece[k].y);
          const double top = std::max(piece[k - 1].y, piece[k].y);
          const bool inSight = top >= plot.view.MinY() && bottom <= plot.view.MaxY();
          EXPECT_FALSE(inSight && low < at - margin && high > at + margin)
              << "a line across " << at << " from " << piece[k - 1].x << " to " << piece[k].x;
        }
      }
    }
  }
}

// A pixel of the green curve, antialiased over white or a grid line, or seen through the
// light ground of a label: everything else the plot draws is grey.
bool CurvePixel(const QImage& image, int x, int y) {
  const QColor color = image.pixelColor(x, y);
  return color.green() - std::max(color.red(), color.blue()) >= 16;
}

// Every column through which the function passes within the window, as 64 points a column
// find, shows a pixel of it.
TEST(ModernCurves, EveryColumnTheCurvePassesThroughHasAPixelOfIt) {
  for (const BreakCase& example : DrawingBreaks()) {
    SCOPED_TRACE(std::string(example.text) + " from " + std::to_string(example.minX));
    ModernPlot plot(example.text, example.minX, example.maxX);
    const QSize size = ModernPlot::kSize;
    QImage image(size, QImage::Format_RGB32);
    CPlotView::Painted painted;
    {
      DeviceContext dc(image);
      painted = plot.view.Render(dc, size, QRect(QPoint(0, 0), size), QFont());
    }
    const PlotFrame frame{example.minX,     example.maxX, plot.view.MinY(),
                          plot.view.MaxY(), size.width(), size.height()};
    const PointEvaluator value(example.text, 32);
    int missing = 0;
    for (int column = 0; column < size.width(); ++column) {
      bool passes = false;
      for (int k = 0; k < 64 && !passes; ++k) {
        double y = 0;
        const double x =
            example.minX + (example.maxX - example.minX) * (column + k / 64.0) / size.width();
        if (value.EvaluateAt(x, y) < 0 || !std::isfinite(y)) {
          continue;
        }
        const double row = frame.Row(y);
        passes = row >= 1 && row < size.height() - 1 &&
                 !painted.legend.adjusted(-2, -2, 2, 2).contains(column, static_cast<int>(row));
      }
      if (!passes) {
        continue;
      }
      bool pixel = false;
      for (int y = 0; y < size.height() && !pixel; ++y) {
        pixel = CurvePixel(image, column, y);
      }
      missing += pixel ? 0 : 1;
      EXPECT_TRUE(pixel) << "column " << column;
      if (missing > 5) {
        return;
      }
    }
  }
}

// After a zoom the window inks for a share of each frame: a paint cut short shows every
// curve (its columns not yet inked as the line between their ends), and later paints ink
// on from where they stopped until the picture is the one a whole inking draws.
TEST(ModernCurves, InkedStepwiseEndsAsTheWholeInk) {
  const auto render = [](const CPlotView& view) {
    QImage image(ModernPlot::kSize, QImage::Format_RGB32);
    DeviceContext dc(image);
    view.Render(dc, ModernPlot::kSize, QRect(QPoint(0, 0), ModernPlot::kSize), QFont());
    return image;
  };
  for (const char* text : {"x^sin(x)", "sin(1/x)", "sin(x)/x"}) {
    SCOPED_TRACE(text);
    ModernPlot whole(text, -2, 3);
    whole.view.AddExpression(DerivativeOf(text).text);
    const QImage expected = render(whole.view);
    ModernPlot stepped(text, -2, 3);
    stepped.view.AddExpression(DerivativeOf(text).text);
    stepped.view.SetStepwise(true);
    int paints = 0;
    QImage image;
    do {
      stepped.view.InkFor(std::chrono::nanoseconds(0));
      image = render(stepped.view);
      ++paints;
      ASSERT_LT(paints, 1000);
    } while (!stepped.view.Inked(ModernPlot::kSize));
    EXPECT_GT(paints, 2);
    EXPECT_TRUE(image == expected);
  }
}

}  // namespace
}  // namespace dervala
