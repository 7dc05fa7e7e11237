// One point of the plot's loop against muparser, on the same formulas: the engine's
// EvaluateAtX, the prepared PointEvaluator, and muparser's Eval with x bound to a
// variable. Each iteration walks 1,000 points across -20..20, as a plot's columns do.
//
//   muparser_comparison FORMULAS [benchmark options]
// FORMULAS has one formula a line, "ours<TAB>muparser", written by bench/peers/run_peers.py,
// which translates each formula to muparser's syntax. Before timing, the program checks
// at every point that the three agree wherever ours has a value and muparser a finite
// one, and stops when they do not: the figures are then of the same formulas.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "calculate.h"
#include "point_evaluator.h"

namespace {

constexpr int kPoints = 1000;
constexpr double kFrom = -20;
constexpr double kTo = 20;
constexpr int kDecimals = 32;

// By an integer index, as the plot steps over its columns.
double PointX(int k) { return kFrom + (kTo - kFrom) * k / (kPoints - 1); }

struct Formula {
  std::string ours;
  std::string muparser;
};

std::vector<Formula> ReadFormulas(const char* path) {
  std::vector<Formula> formulas;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) {
      formulas.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
  }
  return formulas;
}

bool Close(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// The number of points where the three disagree; prints the first few of them.
int CountDisagreements(const Formula& formula, int& compared) {
  const dervala::PointEvaluator evaluator(formula.ours, kDecimals);
  mu::Parser parser;
  double x = 0;
  parser.DefineVar("x", &x);
  parser.SetExpr(formula.muparser);
  int disagreements = 0;
  compared = 0;
  for (int k = 0; k < kPoints; ++k) {
    x = PointX(k);
    double ours = 0;
    double prepared = 0;
    const int code = dervala::EvaluateAtX(formula.ours, x, kDecimals, ours);
    const int preparedCode = evaluator.EvaluateAt(x, prepared);
    const double theirs = parser.Eval();
    bool agree = preparedCode == code && (code < 0 || prepared == ours);
    if (agree && code == 0 && std::isfinite(ours) && std::isfinite(theirs)) {
      ++compared;
      agree = Close(ours, theirs);
    }
    if (!agree && ++disagreements <= 3) {
      std::fprintf(stderr,
                   "at x=%.17g: %s gives %.17g (code %d, prepared %.17g code %d), "
                   "muparser's %s gives %.17g\n",
                   x, formula.ours.c_str(), ours, code, prepared, preparedCode,
                   formula.muparser.c_str(), theirs);
    }
  }
  return disagreements;
}

void OursEvaluateAtX(benchmark::State& state, const Formula& formula) {
  for (auto _ : state) {
    for (int k = 0; k < kPoints; ++k) {
      double value = 0;
      benchmark::DoNotOptimize(dervala::EvaluateAtX(formula.ours, PointX(k), kDecimals, value));
      benchmark::DoNotOptimize(value);
    }
  }
}

// Prepared once, as the plot prepares a curve before its columns.
void OursPointEvaluator(benchmark::State& state, const Formula& formula) {
  const dervala::PointEvaluator evaluator(formula.ours, kDecimals);
  for (auto _ : state) {
    for (int k = 0; k < kPoints; ++k) {
      double value = 0;
      benchmark::DoNotOptimize(evaluator.EvaluateAt(PointX(k), value));
      benchmark::DoNotOptimize(value);
    }
  }
}

void Muparser(benchmark::State& state, const Formula& formula) {
  mu::Parser parser;
  double x = 0;
  parser.DefineVar("x", &x);
  parser.SetExpr(formula.muparser);
  for (auto _ : state) {
    for (int k = 0; k < kPoints; ++k) {
      x = PointX(k);
      benchmark::DoNotOptimize(parser.Eval());
    }
  }
}

// One formula's three benchmarks run one after the other, so that each ratio is of
// neighbouring measurements on the shared machine.
struct Variant {
  std::string name;
  void (*run)(benchmark::State&, const Formula&);
};
const Variant kVariants[] = {{"EvaluateAtX", OursEvaluateAtX},
                             {"PointEvaluator", OursPointEvaluator},
                             {"muparser", Muparser}};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: %s FORMULAS [benchmark options]\n"
                 "FORMULAS: one \"ours<TAB>muparser\" a line (make bench-peers writes it)\n",
                 argv[0]);
    return 2;
  }
  const std::vector<Formula> formulas = ReadFormulas(argv[1]);
  if (formulas.empty()) {
    std::fprintf(stderr, "no formula in %s\n", argv[1]);
    return 2;
  }
  int failed = 0;
  for (const Formula& formula : formulas) {
    int compared = 0;
    try {
      if (CountDisagreements(formula, compared) > 0 || compared == 0) {
        std::fprintf(stderr, "%s and muparser's %s disagree (%d points compared)\n",
                     formula.ours.c_str(), formula.muparser.c_str(), compared);
        ++failed;
      }
    } catch (const mu::Parser::exception_type& error) {
      std::fprintf(stderr, "muparser rejects %s: %s\n", formula.muparser.c_str(),
                   error.GetMsg().c_str());
      ++failed;
    }
  }
  if (failed > 0) {
    std::fprintf(stderr, "%d of %zu formulas do not mean the same in muparser: not timed\n", failed,
                 formulas.size());
    return 1;
  }
  for (std::size_t k = 0; k < formulas.size(); ++k) {
    for (const Variant& variant : kVariants) {
      const std::string name = variant.name + '/' + std::to_string(k);
      benchmark::RegisterBenchmark(name.c_str(), variant.run, formulas[k])
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
