// What the plot's questions cost in the window, at 1920 x 1080 for each default input with
// its derivative, linked into plot_bench beside the repaints they are compared with:
// - RepaintAfterZoom/Plain/N against RepaintAfterZoom/Marked/N: a repaint after the range
//   changed, without and with "Mark points", whose analysis of the new range's 1920
//   columns and whose marks are the difference; /ModernMarked/N the same in the modern
//   drawing, with its asymptotes, rings and labels on their halo;
// - TraceReadoutRepaint/Plain/N against ReadoutRepaint/Specified/N: a mouse move with
//   "Trace" on against the specified readout's; /Marked/N with "Mark points" on too, where
//   the trace looks for a mark near the cursor.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <array>
#include <string>

#include "curve.h"
#include "device_context.h"
#include "differentiate/differentiate.h"
#include "plot_inputs.h"
#include "profile.h"

namespace {

using namespace dervala;

using namespace dervala::plot_bench;

void ShowInput(CCurve& curve, int input) {
  const std::string text = kInputs[static_cast<std::size_t>(input)];
  curve.AddExpression(text);
  curve.AddExpression(DerivativeOf(text));
}

// The range moves between two, as a zoom or a move does; y stays.
void RepaintAfterZoom(benchmark::State& state, bool marked, bool modern) {
  MemoryProfile profile;
  CCurve curve(profile);
  curve.SetModernDrawing(modern);
  curve.SetMarkPoints(marked);
  ShowInput(curve, static_cast<int>(state.range(0)));
  state.SetLabel(kInputs[static_cast<std::size_t>(state.range(0))]);
  QImage image(kSize, QImage::Format_RGB32);
  {
    DeviceContext dc(image);
    curve.Render(dc, kSize);
  }
  const double maxY = curve.MaxY();
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double shift = (step++ % 2) * 0.5;
    curve.SetRange(-20 + shift, 20 + shift, maxY);
    state.ResumeTiming();
    DeviceContext dc(image);
    curve.Render(dc, kSize);
  }
}
BENCHMARK_CAPTURE(RepaintAfterZoom, Plain, false, false)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RepaintAfterZoom, Marked, true, false)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RepaintAfterZoom, ModernMarked, true, true)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond);

void TraceReadoutRepaint(benchmark::State& state, bool marked) {
  MemoryProfile profile;
  CCurve curve(profile);
  curve.resize(kSize);
  curve.SetTrace(true);
  curve.SetMarkPoints(marked);
  ShowInput(curve, static_cast<int>(state.range(0)));
  state.SetLabel(kInputs[static_cast<std::size_t>(state.range(0))]);
  // As ReadoutRepaint moves.
  MoveAcross(curve, state);
}
BENCHMARK_CAPTURE(TraceReadoutRepaint, Plain, false)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TraceReadoutRepaint, Marked, true)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
