/*
 * Checks that a drawn curve inks the rows its function really covers in each pixel column, no
 * fewer and, where it is unbroken, hardly more. InkedCurve evaluates an expression, works out the
 * ink column by column with interval bounds, and paints it alone on a white image. The test then
 * samples the same expression 10000 times per column and compares the sampled rows with the pixels
 * that are not white. The inputs are ones where plain point sampling tends to miss something: fast
 * oscillation, poles, jumps and gaps in the domain.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "column_ink.h"
#include "dense_column_range.h"
#include "device_context.h"
#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"
#include "modern_drawing.h"

namespace dervala {
namespace {

struct HardInput {
  const char* function;
  double minX;
  double maxX;
  double bottom;
  double top;
};

// The curve alone, inked as the modern drawing inks it, on white.
QImage InkedCurve(const HardInput& input, int width, int height) {
  const PointEvaluator values(input.function, 32);
  std::unique_ptr<PointEvaluator> slope;
  const CalculatedDerivative formed = CalculateAndDifferentiate(input.function);
  // Without a derivative, slope and slopeBounds both stay null, and the curve is inked from its
  // values alone.
  if (formed.failure == 0) {
    slope = std::make_unique<PointEvaluator>(formed.derivative, 32);
  }
  const IntervalEvaluator valueBounds(values);
  std::unique_ptr<IntervalEvaluator> slopeBounds;
  if (slope) {
    slopeBounds = std::make_unique<IntervalEvaluator>(*slope);
  }
  const InkFunction function{CurveFunction{&values, slope.get()}, &valueBounds, slopeBounds.get()};
  const std::vector<CurvePoint> points =
      SampleColumns(function.points, input.minX, input.maxX, width);
  // The last member is the height of one pixel row in units of y: for -1.5 to 1.5 over 200 rows, 3
  // / 200 = 0.015.
  const InkScale scale{input.bottom, input.top, (input.top - input.bottom) / height};
  ColumnSpans ink;
  InkColumns(function, points, scale, ink);
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  DeviceContext dc(image);
  const PlotFrame frame{input.minX, input.maxX, input.bottom, input.top, width, height};
  const std::vector<ColumnSpans> parts{ink};
  // Holds pointers to the locals parts and ink, so both must live until the drawing is done.
  const InkedColumns inked{&parts, ink.Columns(), &ink};
  ModernCurve curve{{}, QColor(0, 192, 0), true, inked};
  DrawModernCurves(dc, frame, {curve});
  return image;
}

// In every column the inked rows reach every row the curve passes, and where the curve
// runs on without a break, no more than one row beyond them.
TEST(NoFalsePixel, EachColumnInksTheRangeOfTheFunctionOverItWithinOnePixel) {
  const HardInput inputs[] = {
      {"sin(x)", -1e9, 1e9, -1.5, 1.5},   {"sin(x)", -4.6e8, 4.6e8, -1.2, 1.2},
      {"sin(1/x)", -0.1, 0.1, -1.5, 1.5}, {"x*sin(1/x)", -0.1, 0.1, -0.12, 0.12},
      {"tan(x)", -1e4, 1e4, -5, 5},       {"e^(1/x)", -2, 2, -1, 8},
      {"x^sin(x)", 0.01, 20, -1, 21},     {"sin(x^2)", 0, 100, -1.5, 1.5},
      {"sin(10*x)", -20, 20, -1.2, 1.2},  {"sign(cos(x))", -20, 20, -1.5, 1.5},
      {"sin(x)/x", -20, 20, -0.5, 1.2},   {"log(x)", -2, 10, -4, 3},
  };
  constexpr int kWidth = 48;
  constexpr int kHeight = 200;
  constexpr int kPerColumn = 10000;
  for (const HardInput& input : inputs) {
    SCOPED_TRACE(std::string(input.function) + " over [" + std::to_string(input.minX) + ", " +
                 std::to_string(input.maxX) + "]");
    const QImage image = InkedCurve(input, kWidth, kHeight);
    const std::vector<DenseColumn> truth =
        SampleColumnsDensely(input.function, input.minX, input.maxX, kWidth, kPerColumn);
    // Rows count downwards from the top: with a window of -1.5 to 1.5, the value 1 gives 0.5 / 3 *
    // 200 = 33.3, so row 33. The clamp comes before the cast because values near a pole, as in
    // e^(1/x), can exceed what an int holds.
    const auto rowOf = [&](double value) {
      const double row = (input.top - value) / (input.top - input.bottom) * kHeight;
      return static_cast<int>(std::floor(std::clamp(row, -1.0, kHeight + 0.0)));
    };
    int failures = 0;
    for (int c = 0; c < kWidth && failures < 3; ++c) {
      // A column without ink keeps first = 200 and last = -1, which fails the cover check as soon
      // as any row should show.
      int first = kHeight;
      int last = -1;
      for (int row = 0; row < kHeight; ++row) {
        if (image.pixelColor(c, row) != QColor(Qt::white)) {
          first = std::min(first, row);
          last = std::max(last, row);
        }
      }
      const DenseColumn& column = truth[static_cast<std::size_t>(c)];
      if (!column.Any()) {
        continue;
      }
      // The rows the samples reach, within the window (a row above or below it stands for
      // all that lies beyond).
      const int high = rowOf(column.high);
      const int low = rowOf(column.low);
      const int shownFirst = std::max(high, 0);
      const int shownLast = std::min(low, kHeight - 1);
      // A curve wholly above the window has high = low = -1, giving 0 > -1; one wholly below has
      // 200 for both, giving 200 > 199.
      if (shownFirst > shownLast) {
        continue;  // out of sight
      }
      const bool covers = first <= shownFirst && last >= shownLast;
      // Across a break the samples do not tell which rows between the pieces may be inked, so only
      // cover is required there.
      const bool within = !column.continuous || (first >= high - 1 && last <= low + 1);
      if (!covers || !within) {
        ++failures;
        ADD_FAILURE() << "column " << c << ": inked rows " << first << " to " << last
                      << ", the curve's " << high << " to " << low
                      << (column.continuous ? "" : " (with a break)");
      }
    }
  }
}

}  // namespace
}  // namespace dervala
