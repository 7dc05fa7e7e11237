// The tidy form beside the work that forms the result it tidies, side by side in one run:
// the textbook derivatives, one at a time, and a batch of generated expressions. The ratio
// of TidyResult to CalculateAndDifferentiate is the figure; absolute times vary with the
// machine.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "differentiate/differentiate.h"
#include "expression_generators.h"
#include "tidy/tidy.h"

namespace {

constexpr std::string_view kTextbook[] = {
    "sqrt(1+x^2)", "ln(x)/x",   "x^2*sin(1/x)",      "x^x",         "e^(x^2)",
    "x*e^(-x)",    "1/(1+x^2)", "sin(x)^2+cos(x)^2", "(x+1)/(x-1)",
};

std::vector<std::string> GeneratedInputs() {
  std::mt19937 random(20240605);
  std::vector<std::string> inputs;
  while (inputs.size() < 500) {
    std::string input = dervala::RandomExpression(random, 3);
    if (dervala::CalculateAndDifferentiate(input).failure == 0) {
      inputs.push_back(std::move(input));
    }
  }
  return inputs;
}

void Differentiate(benchmark::State& state, std::vector<std::string> inputs) {
  for (auto _ : state) {
    for (const std::string& input : inputs) {
      benchmark::DoNotOptimize(dervala::CalculateAndDifferentiate(input));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(inputs.size()));
}

void Tidy(benchmark::State& state, std::vector<std::string> inputs) {
  std::vector<std::string> derivatives;
  for (const std::string& input : inputs) {
    derivatives.push_back(dervala::CalculateAndDifferentiate(input).derivative);
  }
  for (auto _ : state) {
    for (const std::string& derivative : derivatives) {
      benchmark::DoNotOptimize(dervala::TidyResult(derivative));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(inputs.size()));
}

const bool kRegistered = [] {
  const std::vector<std::string> textbook(std::begin(kTextbook), std::end(kTextbook));
  const std::vector<std::string> generated = GeneratedInputs();
  benchmark::RegisterBenchmark("Differentiate/textbook", Differentiate, textbook);
  benchmark::RegisterBenchmark("TidyResult/textbook", Tidy, textbook);
  benchmark::RegisterBenchmark("Differentiate/generated", Differentiate, generated);
  benchmark::RegisterBenchmark("TidyResult/generated", Tidy, generated);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
