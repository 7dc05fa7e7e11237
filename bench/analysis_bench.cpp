// The analysis of a range that "Mark points" runs: the roots, extrema, inflection points,
// poles and jumps of each default input over the plot's stored range at 1920 columns.
// Linked into plot_bench, so that its full repaints are measured in the same run: the
// figure that matters is the ratio of MarkPoints to FullRepaint on the same input.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "analysis/analysis.h"
#include "plot_inputs.h"

namespace {

using namespace dervala;

using namespace dervala::plot_bench;
constexpr int kColumns = 1920;

AnalysedTexts TextsOf(const std::string& input) {
  AnalysedTexts texts;
  FormAnalysedTexts(input, texts);
  return texts;
}

// A range analysed again with the evaluators prepared: what a zoom or a move costs.
void MarkPoints(benchmark::State& state) {
  const std::string input = kInputs[static_cast<std::size_t>(state.range(0))];
  const FunctionAnalyser analyser(TextsOf(input));
  std::size_t points = 0;
  for (auto _ : state) {
    const Analysis analysis = analyser.Analyse(-20, 20, kColumns);
    points = analysis.points.size();
    benchmark::DoNotOptimize(points);
  }
  state.SetLabel(input);
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(MarkPoints)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The first marking of a new expression: f′, f″ and f‴ formed, the evaluators prepared.
void MarkPointsOfNewExpression(benchmark::State& state) {
  const std::string input = kInputs[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) {
    const Analysis analysis = Analyse(TextsOf(input), -20, 20, kColumns);
    benchmark::DoNotOptimize(analysis.points.size());
  }
  state.SetLabel(input);
}
BENCHMARK(MarkPointsOfNewExpression)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
