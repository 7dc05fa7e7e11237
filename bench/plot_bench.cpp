// Repaints of the plot window at 1920 x 1080: a full repaint (range fitting, grid and
// curves) for each default input with its derivative, a readout repaint on a mouse move,
// each in the specified drawing and in the modern one (compare the pairs of one run:
// FullRepaint/Modern/N against FullRepaint/Specified/N), and the evaluation of one paint's
// points through the text and through the prepared expression.
//
// Beside them the yardstick of the specified repaint: the same picture drawn with QPainter
// alone, as a program of its own would draw it (FullRepaint/Specified/N against
// PlainDrawing/Drawn/N and PlainDrawing/Swept/N), and the shown window's full repaint
// against a window that draws that picture onto itself (WindowRepaint/N against
// PlainWindowRepaint/Drawn/N). Run with --benchmark_enable_random_interleaving=true and
// repetitions, so that the pairs share the machine's state.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QWidget>
#include <QWindow>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "column_ink.h"
#include "curve.h"
#include "curve_sampling.h"
#include "device_context.h"
#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"
#include "language/language.h"
#include "plot_geometry.h"
#include "plot_inputs.h"
#include "plot_parameters.h"
#include "plot_view.h"
#include "profile.h"

namespace {

using namespace dervala;

using namespace dervala::plot_bench;

void FullRepaint(benchmark::State& state, bool modern) {
  const std::string input = kInputs[static_cast<std::size_t>(state.range(0))];
  const std::string derivative = DerivativeOf(input);
  state.SetLabel(input + " and " + derivative);
  MemoryProfile profile;
  CCurve curve(profile);
  curve.SetModernDrawing(modern);
  QImage image(kSize, QImage::Format_RGB32);
  for (auto _ : state) {
    state.PauseTiming();
    curve.ClearExpressions();  // the range is fitted again, as after "Differentiate"
    curve.AddExpression(input);
    curve.AddExpression(derivative);
    state.ResumeTiming();
    DeviceContext dc(image);
    curve.Render(dc, kSize);
  }
}
BENCHMARK_CAPTURE(FullRepaint, Specified, false)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullRepaint, Modern, true)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A slider's move: the five default inputs at once, each times a parameter and with its
// derivative, the parameter set to its next value, then the whole client area drawn in
// the range as it was (SliderRedraw/Specified and SliderRedraw/Modern against
// FullRepaint/Specified/0, a single input's repaint, in the same run). The modern drawing
// is inked whole, as a picture is; the window inks a slider's frame for at most 10 ms and
// the rest between events.
void SliderRedraw(benchmark::State& state, bool modern) {
  MemoryProfile profile;
  CCurve curve(profile);
  curve.SetModernDrawing(modern);
  const PlotParameter a{.name = "a", .value = 1, .minimum = 0.5, .maximum = 2, .step = 0.001};
  curve.SetParameters({a});
  for (std::size_t k = 0; k < kInputs.size(); ++k) {
    curve.AddFunction("a*(" + std::string(kInputs[k]) + ")");
    curve.SetFunctionChoices(k, FunctionChoices{true, true, false});
  }
  state.SetLabel("a*(f) and its derivative, for each default input f");
  QImage image(kSize, QImage::Format_RGB32);
  {
    DeviceContext dc(image);
    curve.Render(dc, kSize);  // the fit, once
  }
  int position = 0;
  bool down = false;
  for (auto _ : state) {
    position = NextPlayStep(a, position, down);
    curve.SetParameterValue(0, ValueAtStep(a, position));
    DeviceContext dc(image);
    curve.Render(dc, kSize);
  }
}
BENCHMARK_CAPTURE(SliderRedraw, Specified, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SliderRedraw, Modern, true)->Unit(benchmark::kMillisecond);

// The modern slider's move with "Mark points" on: each function's points and, for the ten
// pairs of the five functions, where they meet. A picture finds every pair in its one frame
// (SliderMarked/Whole); the window's frame (SliderMarked/Stepwise) inks and finds pairs for
// 10 ms at most and leaves the rest to the frames between events, which are not counted
// here. Compare both with SliderRedraw/Modern of the same run.
void SliderMarked(benchmark::State& state, bool stepwise) {
  CPlotView view;
  view.SetModern(true);
  view.SetMarkPoints(true);
  view.LoadRange(-10, 10, 10);
  const PlotParameter a{.name = "a", .value = 1, .minimum = 0.5, .maximum = 2, .step = 0.001};
  view.SetParameters({a});
  for (const char* input : kInputs) {
    view.AddFunction("a*(" + std::string(input) + ")", FunctionChoices{true, true, false});
  }
  state.SetLabel("a*(f) and its derivative, for each default input f, marked");
  QImage image(kSize, QImage::Format_RGB32);
  const QFont font;
  const QRect all(QPoint(0, 0), kSize);
  {
    DeviceContext dc(image);
    view.FitIfNeeded(kSize);
    view.Render(dc, kSize, all, font);
  }
  int position = 0;
  bool down = false;
  for (auto _ : state) {
    position = NextPlayStep(a, position, down);
    view.SetParameterValue(0, ValueAtStep(a, position));
    view.SetStepwise(stepwise);
    view.InkFor(std::chrono::milliseconds(10));
    DeviceContext dc(image);
    view.Render(dc, kSize, all, font);
  }
}
BENCHMARK_CAPTURE(SliderMarked, Whole, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SliderMarked, Stepwise, true)->Unit(benchmark::kMillisecond);

// The inputs whose columns hold many turns, poles or steep rises, each on its range, in the
// modern drawing with their derivatives: compare with FullRepaint/Specified/N of the same
// run (and the 16 ms of a frame).
struct HardInput {
  const char* function;
  const char* minX;
  const char* maxX;
};
constexpr std::array<HardInput, 8> kHardInputs = {{
    {"sin(x)", "-1e9", "1e9"},
    {"sin(x)", "-4.6e8", "4.6e8"},
    {"sin(1/x)", "-0.1", "0.1"},
    {"x*sin(1/x)", "-0.1", "0.1"},
    {"tan(x)", "-1e4", "1e4"},
    {"e^(1/x)", "-20", "20"},
    {"x^sin(x)", "-20", "20"},
    {"sin(x^2)", "0", "100"},
}};

void HardRepaint(benchmark::State& state) {
  const HardInput& hard = kHardInputs[static_cast<std::size_t>(state.range(0))];
  const std::string input = hard.function;
  const std::string derivative = DerivativeOf(input);
  state.SetLabel(input + " on [" + hard.minX + ", " + hard.maxX + "] and " + derivative);
  MemoryProfile profile;
  // The section of the plot's settings, as plot_settings.cpp names it.
  constexpr std::string_view kCurveSection = "Options\\Curve";
  profile.WriteProfileString(kCurveSection, "MinX", hard.minX);
  profile.WriteProfileString(kCurveSection, "MaxX", hard.maxX);
  CCurve curve(profile);
  curve.SetModernDrawing(true);
  QImage image(kSize, QImage::Format_RGB32);
  for (auto _ : state) {
    state.PauseTiming();
    curve.ClearExpressions();
    curve.AddExpression(input);
    curve.AddExpression(derivative);
    state.ResumeTiming();
    DeviceContext dc(image);
    curve.Render(dc, kSize);
  }
}
BENCHMARK(HardRepaint)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// The modern drawing's ink alone, for each default input and its derivative as the window
// draws them (each with its own derivative's bounds), over the range and frame that the
// repaint fits: the share of FullRepaint/Modern/N that proving the columns takes.
void InkAlone(benchmark::State& state) {
  const std::string input = kInputs[static_cast<std::size_t>(state.range(0))];
  const std::array<std::string, 2> texts = {input, DerivativeOf(input)};
  state.SetLabel(texts[0] + " and " + texts[1]);
  MemoryProfile profile;
  CCurve curve(profile);
  curve.SetModernDrawing(true);
  curve.AddExpression(texts[0]);
  curve.AddExpression(texts[1]);
  QImage fitted(kSize, QImage::Format_RGB32);
  {
    DeviceContext dc(fitted);
    curve.Render(dc, kSize);
  }
  struct Inked {
    PointEvaluator values;
    std::unique_ptr<PointEvaluator> slope;
    std::unique_ptr<IntervalEvaluator> valueBounds;
    std::unique_ptr<IntervalEvaluator> slopeBounds;
    std::vector<CurvePoint> points;
  };
  std::vector<std::unique_ptr<Inked>> curves;
  for (const std::string& text : texts) {
    auto inked =
        std::make_unique<Inked>(Inked{PointEvaluator(text, 32), nullptr, nullptr, nullptr, {}});
    inked->slope = std::make_unique<PointEvaluator>(DerivativeOf(text), 32);
    inked->valueBounds = std::make_unique<IntervalEvaluator>(inked->values);
    inked->slopeBounds = std::make_unique<IntervalEvaluator>(*inked->slope);
    inked->points = SampleColumns(CurveFunction{&inked->values, inked->slope.get()}, curve.MinX(),
                                  curve.MaxX(), kSize.width());
    curves.push_back(std::move(inked));
  }
  const double bottom = curve.View().MinY();
  const double top = curve.MaxY();
  const InkScale scale{bottom, top, (top - bottom) / kSize.height()};
  for (auto _ : state) {
    for (const std::unique_ptr<Inked>& inked : curves) {
      const InkFunction function{CurveFunction{&inked->values, inked->slope.get()},
                                 inked->valueBounds.get(), inked->slopeBounds.get()};
      ColumnSpans ink;
      InkColumns(function, inked->points, scale, ink);
      benchmark::DoNotOptimize(ink.Columns());
    }
  }
}
BENCHMARK(InkAlone)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The specified picture drawn with QPainter alone: the same grid lines, labels, axes,
// caption and polylines from the same values, in the window's font. The range is the one
// the repaint fits, taken from it before timing. With `swept`, each timed drawing first
// runs the very sweeps the repaint runs (the fit's at six decimals and the curves' at 32,
// for both texts), so that the ratio to FullRepaint/Specified is what the repaint costs
// beside evaluation; without, the values are computed once before timing, and the figure
// is the drawing alone.
struct PlainPicture {
  std::array<std::string, 2> texts;
  double minX = 0;
  double maxX = 0;
  double maxY = 0;
  std::vector<double> xs;
  std::array<std::vector<double>, 2> values;
  std::array<std::vector<int>, 2> codes;
};

void DrawPlainPicture(QPainter& painter, const PlainPicture& picture) {
  const int width = kSize.width();
  const int height = kSize.height();
  painter.fillRect(QRect(QPoint(0, 0), kSize), Qt::white);
  const QFontMetrics metrics = painter.fontMetrics();
  const auto columnOf = [&](double x) {
    return static_cast<int>(std::trunc((x - picture.minX) * width / (picture.maxX - picture.minX)));
  };
  const double step = (picture.maxX - picture.minX) / 10;
  const QByteArray formatX = QByteArray::fromStdString(LabelFormat(step));
  const QByteArray formatY = QByteArray::fromStdString(LabelFormat(picture.maxY * 2 / 10));
  const int axis = columnOf(0);

  // The grid in grey, the axes in black, then the labels in black beside them.
  painter.setPen(QColor(224, 224, 224));
  for (int k = 0; k < 10; ++k) {
    const int column = columnOf(k * step + picture.minX);
    painter.drawLine(column, 0, column, height - 1);
  }
  for (int k = -4; k <= 4; ++k) {
    const int row = height * k / 10 + height / 2;
    if (k != 0) {
      painter.drawLine(0, row, width - 1, row);
    }
  }
  painter.setPen(Qt::black);
  painter.drawLine(axis, 0, axis, height - 1);
  painter.drawLine(0, height / 2, width - 1, height / 2);
  for (int k = 0; k < 10; ++k) {
    const double x = k * step + picture.minX;
    const QString label = QString::asprintf(formatX.constData(), x);
    painter.drawText(columnOf(x) - metrics.horizontalAdvance(label) / 2,
                     height / 2 + metrics.ascent(), label);
  }
  for (int k = -4; k <= 4; ++k) {
    const int row = height * k / 10 + height / 2;
    if (k != 0) {
      const double y = static_cast<double>(height - 2 * row) * picture.maxY / height;
      painter.drawText(axis + 2, row, QString::asprintf(formatY.constData(), y));
    }
  }

  const QString statement = "d(" + QString::fromStdString(picture.texts[0]) + ")/dx = ";
  const int baseline = height - 1 - metrics.descent();
  painter.setPen(QColor(0, 192, 0));
  painter.drawText(2, baseline, statement);
  painter.setPen(QColor(255, 0, 0));
  painter.drawText(2 + metrics.horizontalAdvance(statement), baseline,
                   QString::fromStdString(picture.texts[1]));

  QPolygon run;
  for (std::size_t i = 0; i < 2; ++i) {
    painter.setPen(i == 0 ? QColor(0, 192, 0) : QColor(255, 0, 0));
    run.clear();
    for (std::size_t k = 0; k <= picture.xs.size(); ++k) {
      bool drawn = false;
      if (k < picture.xs.size() && picture.codes[i][k] >= 0) {
        const double row = std::trunc((1 - picture.values[i][k] / picture.maxY) * height * 0.5);
        if (row >= 0 && row <= height) {
          run << QPoint(static_cast<int>(k), static_cast<int>(row));
          drawn = true;
        }
      }
      if (!drawn) {
        if (run.size() > 1) {
          painter.drawPolyline(run);
        }
        run.clear();
      }
    }
  }
}

// The picture and the evaluators of its sweeps, for one input and its derivative.
class PlainPlot {
 public:
  explicit PlainPlot(const std::string& input) {
    m_picture.texts = {input, DerivativeOf(input)};
    MemoryProfile profile;
    CCurve curve(profile);
    curve.AddExpression(m_picture.texts[0]);
    curve.AddExpression(m_picture.texts[1]);
    QImage fitted(kSize, QImage::Format_RGB32);
    {
      DeviceContext dc(fitted);
      curve.Render(dc, kSize);
    }
    m_picture.minX = curve.MinX();
    m_picture.maxX = curve.MaxX();
    m_picture.maxY = curve.MaxY();
    for (int column = 0; column < kSize.width(); ++column) {
      m_picture.xs.push_back(XOfColumn(m_picture.minX, m_picture.maxX, column, kSize.width()));
    }
    for (std::size_t i = 0; i < 2; ++i) {
      m_vFitting.emplace_back(m_picture.texts[i], 6);
      m_vDrawing.emplace_back(m_picture.texts[i], 32);
      m_picture.values[i].resize(m_picture.xs.size());
      m_picture.codes[i].resize(m_picture.xs.size());
    }
    m_vFitValues.resize(m_picture.xs.size());
    m_vFitCodes.resize(m_picture.xs.size());
    Sweep();
  }

  const PlainPicture& Picture() const { return m_picture; }
  std::string Label() const { return m_picture.texts[0] + " and " + m_picture.texts[1]; }

  // The repaint's sweeps: the fit's and the curves'.
  void Sweep() {
    for (std::size_t i = 0; i < 2; ++i) {
      m_vFitting[i].EvaluateSweep(m_picture.xs, m_vFitValues, m_vFitCodes);
      benchmark::DoNotOptimize(m_vFitValues.data());
      m_vDrawing[i].EvaluateSweep(m_picture.xs, m_picture.values[i], m_picture.codes[i]);
    }
  }

 private:
  PlainPicture m_picture;
  std::vector<PointEvaluator> m_vFitting;
  std::vector<PointEvaluator> m_vDrawing;
  std::vector<double> m_vFitValues;
  std::vector<int> m_vFitCodes;
};

void PlainDrawing(benchmark::State& state, bool swept) {
  PlainPlot plot(kInputs[static_cast<std::size_t>(state.range(0))]);
  state.SetLabel(plot.Label());
  const QFont font = QApplication::font();
  QImage image(kSize, QImage::Format_RGB32);
  for (auto _ : state) {
    if (swept) {
      plot.Sweep();
    }
    QPainter painter(&image);
    painter.setFont(font);
    DrawPlainPicture(painter, plot.Picture());
  }
}
BENCHMARK_CAPTURE(PlainDrawing, Swept, true)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainDrawing, Drawn, false)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Shown and exposed, so that repaint() paints it at once; false when it does not paint.
bool ShowForPainting(QWidget& window) {
  window.resize(kSize);
  window.show();
  for (int k = 0; k < 10; ++k) {
    QApplication::processEvents();
  }
  return window.isVisible() && window.windowHandle() != nullptr &&
         window.windowHandle()->isExposed();
}

// The window's full repaint: the paint into its image, then the paint event's copy of that
// image onto the window (WindowRepaint/N), against a window whose paint event draws the
// plain picture onto itself (PlainWindow/Swept/N, PlainWindow/Drawn/N).
void WindowRepaint(benchmark::State& state) {
  const std::string input = kInputs[static_cast<std::size_t>(state.range(0))];
  const std::string derivative = DerivativeOf(input);
  state.SetLabel(input + " and " + derivative);
  MemoryProfile profile;
  CCurve curve(profile);
  if (!ShowForPainting(curve)) {
    state.SkipWithError("the window is not shown");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    curve.ClearExpressions();
    curve.AddExpression(input);
    curve.AddExpression(derivative);
    state.ResumeTiming();
    curve.repaint();
  }
}
BENCHMARK(WindowRepaint)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

class PlainWindow : public QWidget {
 public:
  PlainWindow(PlainPlot& plot, bool swept) : m_plot(plot), m_bSwept(swept) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (m_bSwept) {
      m_plot.Sweep();
    }
    QPainter painter(this);
    DrawPlainPicture(painter, m_plot.Picture());
  }

 private:
  PlainPlot& m_plot;
  bool m_bSwept;
};

void PlainWindowRepaint(benchmark::State& state, bool swept) {
  PlainPlot plot(kInputs[static_cast<std::size_t>(state.range(0))]);
  state.SetLabel(plot.Label());
  PlainWindow window(plot, swept);
  if (!ShowForPainting(window)) {
    state.SkipWithError("the window is not shown");
    return;
  }
  for (auto _ : state) {
    window.repaint();
  }
}
BENCHMARK_CAPTURE(PlainWindowRepaint, Swept, true)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainWindowRepaint, Drawn, false)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond);

void ReadoutRepaint(benchmark::State& state, bool modern) {
  const std::string input = kInputs[static_cast<std::size_t>(state.range(0))];
  MemoryProfile profile;
  CCurve curve(profile);
  curve.SetModernDrawing(modern);
  curve.resize(kSize);
  curve.AddExpression(input);
  curve.AddExpression(DerivativeOf(input));
  state.SetLabel(input);
  MoveAcross(curve, state);
}
BENCHMARK_CAPTURE(ReadoutRepaint, Specified, false)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadoutRepaint, Modern, true)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The points of one full repaint: both texts at every column, "%f" for the fit and
// "%.32f" for the curves.
template <typename Evaluate>
void EvaluatePaintPoints(benchmark::State& state, Evaluate evaluate) {
  const std::string input = kInputs[static_cast<std::size_t>(state.range(0))];
  const std::array<std::string, 2> texts = {input, DerivativeOf(input)};
  state.SetLabel(input);
  for (auto _ : state) {
    for (const std::string& text : texts) {
      for (const int decimals : {6, 32}) {
        for (int column = 0; column < kSize.width(); ++column) {
          double value = 0;
          benchmark::DoNotOptimize(
              evaluate(text, XOfColumn(-20, 20, column, kSize.width()), decimals, value));
        }
      }
    }
  }
}

void PointsThroughText(benchmark::State& state) {
  EvaluatePaintPoints(state, [](const std::string& text, double x, int decimals, double& value) {
    return EvaluateAt(SubstituteX(text, x, decimals), value);
  });
}
BENCHMARK(PointsThroughText)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void PointsPrepared(benchmark::State& state) {
  EvaluatePaintPoints(state, [](const std::string& text, double x, int decimals, double& value) {
    // Prepared once per text and substitution, as the window does.
    static std::map<std::pair<std::string, int>, PointEvaluator> prepared;
    auto found = prepared.find({text, decimals});
    if (found == prepared.end()) {
      found =
          prepared.emplace(std::make_pair(text, decimals), PointEvaluator(text, decimals)).first;
    }
    return found->second.EvaluateAt(x, value);
  });
}
BENCHMARK(PointsPrepared)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
