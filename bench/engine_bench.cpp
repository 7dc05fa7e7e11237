// The engine's entry points on the window's five default inputs, as the "Differentiate"
// button and the plot use them, and a batch of generated expressions through the
// command line. Every benchmark also counts the heap allocations of one iteration, so
// that an allocation-heavy path shows at once.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "differentiate/differentiate.h"

namespace {

std::atomic<long long> g_allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using dervala::Calculate;
using dervala::Differentiate;
using dervala::EvaluateAtX;

constexpr std::array<std::string_view, 5> kDefaultInputs = {"sin(10*x)", "sign(cos(x))", "log(x)",
                                                            "x^sin(x)", "sin(x)/x"};
// A point where every default input and its derivative is defined.
constexpr double kPoint = 0.7;

// Counts the allocations of the timed loop and reports them per iteration.
class AllocationCounter {
 public:
  explicit AllocationCounter(benchmark::State& state)
      : m_state(state), m_nStart(g_allocations.load(std::memory_order_relaxed)) {}
  ~AllocationCounter() {
    const long long count = g_allocations.load(std::memory_order_relaxed) - m_nStart;
    m_state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
  }
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

 private:
  benchmark::State& m_state;
  long long m_nStart;
};

std::string CalculatedAndDifferentiated(std::string_view input) {
  return Differentiate(Calculate(input).text).text;
}

// What one press of "Differentiate" asks of the engine.
void CalculateAndDifferentiate(benchmark::State& state, std::string_view input) {
  AllocationCounter counter(state);
  for (auto _ : state) {
    dervala::CalculatedDerivative formed =
        dervala::CalculateAndDifferentiate(input, {.listings = true});
    benchmark::DoNotOptimize(formed);
  }
}

void CalculateOnly(benchmark::State& state, std::string_view input) {
  AllocationCounter counter(state);
  for (auto _ : state) {
    dervala::FormedText calculated = Calculate(input, {.listings = true});
    benchmark::DoNotOptimize(calculated);
  }
}

void DifferentiateOnly(benchmark::State& state, std::string_view input) {
  const std::string calculated = Calculate(input).text;
  AllocationCounter counter(state);
  for (auto _ : state) {
    dervala::FormedText derivative = Differentiate(calculated, {.listings = true});
    benchmark::DoNotOptimize(derivative);
  }
}

// One sampled point of the plot: x substituted with 32 decimals, then evaluated.
void EvaluateAtPoint(benchmark::State& state, std::string text) {
  state.SetLabel(text);
  AllocationCounter counter(state);
  for (auto _ : state) {
    double value = 0;
    benchmark::DoNotOptimize(EvaluateAtX(text, kPoint, 32, value));
    benchmark::DoNotOptimize(value);
  }
}

// Random expressions over the thirty functions, the six operators, x and constants;
// the same seed gives the same batch on every run.
class ExpressionGenerator {
 public:
  explicit ExpressionGenerator(unsigned seed) : m_random(seed) {}

  std::string Next(int depth) {
    const int choice = Pick(depth <= 0 ? 3 : 10);
    if (choice < 3) {
      return Leaf();
    }
    if (choice < 6) {
      const auto& entry =
          dervala::kFunctionTable[static_cast<std::size_t>(Pick(dervala::kFunctionCount))];
      return std::string(entry.prefix) + Next(depth - 1) + ")";
    }
    static constexpr std::string_view kOperators = "+-*/^%";
    const char op = kOperators[static_cast<std::size_t>(Pick(static_cast<int>(kOperators.size())))];
    return Next(depth - 1) + op + Next(depth - 1);
  }

 private:
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

  std::string Leaf() {
    static constexpr std::array<std::string_view, 8> kLeaves = {"x",   "x",  "x",  "2",
                                                                "0.5", "-3", "pi", "e"};
    return std::string(kLeaves[static_cast<std::size_t>(Pick(static_cast<int>(kLeaves.size())))]);
  }

  std::mt19937 m_random;
};

// 10,000 generated expressions through `dervala diff -` (the Release program as a
// subprocess, reading a generated file): start-up, reading, the engine and writing.
void CommandLineBatch(benchmark::State& state) {
  constexpr int kCount = 10'000;
  const std::string inputPath = (std::filesystem::temp_directory_path() /
                                 ("dervala_engine_bench_" + std::to_string(getpid()) + ".txt"))
                                    .string();
  {
    std::ofstream file(inputPath, std::ios::binary);
    ExpressionGenerator generator(20240601u);
    for (int k = 0; k < kCount; ++k) {
      file << generator.Next(3) << '\n';
    }
  }
  const std::string command =
      std::string("'") + DERVALA_PROGRAM + "' diff - < " + inputPath + " > /dev/null";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    // 0 or 1 (some generated input fails, such as a division by zero) are both normal.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
      state.SkipWithError("the program failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["expressions/s"] = benchmark::Counter(
      static_cast<double>(kCount), benchmark::Counter::kIsIterationInvariantRate);
  std::remove(inputPath.c_str());
}

// The batch the command-line benchmark writes, in memory.
std::vector<std::string> GeneratedInputs() {
  ExpressionGenerator generator(20240601u);
  std::vector<std::string> inputs;
  for (int k = 0; k < 1000; ++k) {
    inputs.push_back(generator.Next(3));
  }
  return inputs;
}

void CountPerExpression(benchmark::State& state, std::size_t expressions) {
  state.counters["per expression"] = benchmark::Counter(
      static_cast<double>(expressions),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The generated batch in process: what the engine alone costs per expression.
void GeneratedExpressions(benchmark::State& state) {
  const std::vector<std::string> inputs = GeneratedInputs();
  AllocationCounter counter(state);
  for (auto _ : state) {
    for (const std::string& input : inputs) {
      std::string derivative = CalculatedAndDifferentiated(input);
      benchmark::DoNotOptimize(derivative);
    }
  }
  CountPerExpression(state, inputs.size());
}

// The same batch as `dervala diff -` forms it: no listing is asked for.
void GeneratedExpressionsWithoutListings(benchmark::State& state) {
  const std::vector<std::string> inputs = GeneratedInputs();
  AllocationCounter counter(state);
  for (auto _ : state) {
    for (const std::string& input : inputs) {
      dervala::CalculatedDerivative formed = dervala::CalculateAndDifferentiate(input);
      benchmark::DoNotOptimize(formed);
    }
  }
  CountPerExpression(state, inputs.size());
}

// The same with one workspace for the whole batch, as `dervala diff -` hands it in.
void GeneratedExpressionsInOneWorkspace(benchmark::State& state) {
  const std::vector<std::string> inputs = GeneratedInputs();
  dervala::Workspace workspace;
  AllocationCounter counter(state);
  for (auto _ : state) {
    for (const std::string& input : inputs) {
      dervala::CalculatedDerivative formed =
          dervala::CalculateAndDifferentiate(input, {.workspace = &workspace});
      benchmark::DoNotOptimize(formed);
    }
  }
  CountPerExpression(state, inputs.size());
}

// Texts whose size is their difficulty, as `dervala diff` forms them: a sum of N terms
// (whose calculated form nests N deep), a product of N factors, and N nested groups.
std::string LongText(int kind, int count) {
  std::string text = "x";
  for (int k = 1; k < count; ++k) {
    text += kind == 0 ? "+x" : "*x";
  }
  return kind == 2 ? std::string(static_cast<std::size_t>(count), '(') + "x" +
                         std::string(static_cast<std::size_t>(count), ')')
                   : text;
}

void LongInput(benchmark::State& state) {
  const std::string text =
      LongText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    dervala::CalculatedDerivative formed = dervala::CalculateAndDifferentiate(text);
    if (formed.failure != 0) {
      state.SkipWithError(formed.derivative.c_str());
      break;
    }
    benchmark::DoNotOptimize(formed);
  }
}

void RegisterAll() {
  for (const std::string_view input : kDefaultInputs) {
    const std::string name(input);
    benchmark::RegisterBenchmark(("CalculateAndDifferentiate/" + name).c_str(),
                                 CalculateAndDifferentiate, input)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Calculate/" + name).c_str(), CalculateOnly, input)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Differentiate/" + name).c_str(), DifferentiateOnly, input)
        ->Unit(benchmark::kMicrosecond);
  }
  for (const std::string_view input : kDefaultInputs) {
    benchmark::RegisterBenchmark(("EvaluateAtX/" + std::string(input)).c_str(), EvaluateAtPoint,
                                 std::string(input))
        ->Unit(benchmark::kMicrosecond);
  }
  for (const std::string_view input : kDefaultInputs) {
    benchmark::RegisterBenchmark(("EvaluateAtX/derivative of " + std::string(input)).c_str(),
                                 EvaluateAtPoint, CalculatedAndDifferentiated(input))
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("GeneratedExpressions/1000 in process", GeneratedExpressions)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("GeneratedExpressions/1000 without listings",
                               GeneratedExpressionsWithoutListings)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("GeneratedExpressions/1000 without listings, one workspace",
                               GeneratedExpressionsInOneWorkspace)
      ->Unit(benchmark::kMillisecond);
  // Kind 0: sum, 1: product, 2: nested groups; then the count.
  benchmark::RegisterBenchmark("LongInput/kind/count", LongInput)
      ->Args({0, 1000})
      ->Args({0, 10000})
      ->Args({1, 100})
      ->Args({2, 1000})
      ->Args({2, 10000})
      ->Args({2, 49999})
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("CommandLineBatch/10000 through dervala diff -", CommandLineBatch)
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
