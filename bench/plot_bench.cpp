// Repaints of the plot window at 1920 x 1080: a full repaint (range fitting, grid and
// curves) for each default input with its derivative, a readout repaint on a mouse move,
// each in the specified drawing and in the modern one (compare the pairs of one run:
// FullRepaint/Modern/N against FullRepaint/Specified/N), and the evaluation of one paint's
// points through the text and through the prepared expression.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <array>
#include <map>
#include <string>

#include "calculate.h"
#include "curve.h"
#include "device_context.h"
#include "differentiate.h"
#include "expression_text.h"
#include "plot_geometry.h"
#include "point_evaluator.h"
#include "profile.h"

namespace {

using namespace dervala;

constexpr std::array<const char*, 5> kInputs = {"sin(10*x)", "sign(cos(x))", "log(x)", "x^sin(x)",
                                                "sin(x)/x"};
const QSize kSize(1920, 1080);

std::string DerivativeOf(const std::string& input) {
  std::string listing;
  std::string listing2;
  return Differentiate(Calculate(input, listing, true), listing2, true);
}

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

void ReadoutRepaint(benchmark::State& state, bool modern) {
  const std::string input = kInputs[static_cast<std::size_t>(state.range(0))];
  MemoryProfile profile;
  CCurve curve(profile);
  curve.SetModernDrawing(modern);
  curve.resize(kSize);
  curve.AddExpression(input);
  curve.AddExpression(DerivativeOf(input));
  state.SetLabel(input);
  int step = 0;
  for (auto _ : state) {
    // A different position each time, so the readout text changes as it does in use.
    const QPointF position(100 + step % 1000, 100 + step % 700);
    ++step;
    QMouseEvent move(QEvent::MouseMove, position, position, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&curve, &move);
  }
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
