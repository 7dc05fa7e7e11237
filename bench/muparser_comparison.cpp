// The plot's columns against muparser, on the same formulas: the prepared PointEvaluator
// one point at a time and as a sweep over all of them, muparser's Eval with x bound to a
// variable, and the formula compiled as C++ ("native", the limit of any interpreter).
// Each iteration walks 1,920 columns across -20..20, as a full-width plot does.
//
//   muparser_comparison FORMULAS [benchmark options]
// FORMULAS has one formula a line, "ours<TAB>muparser", written by bench/peers/run_peers.py,
// which translates each formula to muparser's syntax. Before timing, the program checks
// at every point that the sweep gives the point's bits and code, and that muparser and the
// native formula agree with ours wherever ours has a value and theirs is finite; it stops
// when they do not: the figures are then of the same formulas.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "evaluate/evaluate.h"

namespace {

constexpr int kPoints = 1920;
constexpr double kFrom = -20;
constexpr double kTo = 20;
constexpr int kDecimals = 32;

// By an integer index, as the plot steps over its columns.
double PointX(int k) { return kFrom + (kTo - kFrom) * k / (kPoints - 1); }

const std::vector<double>& Columns() {
  static const std::vector<double> columns = [] {
    std::vector<double> xs;
    for (int k = 0; k < kPoints; ++k) {
      xs.push_back(PointX(k));
    }
    return xs;
  }();
  return columns;
}

using Native = double (*)(double);

// The formulas of run_peers.py as C++, with the engine's meaning: "^" is left-associative
// and a leading sign binds tighter than it; the reciprocal functions are written out.
const std::map<std::string, Native>& NativeFormulas() {
  constexpr double kE = 2.718281828459045;
  static const std::map<std::string, Native> natives = {
      {"sin(10*x)", [](double x) { return std::sin(10 * x); }},
      {"sign(cos(x))", [](double x) { return std::cos(x) < 0 ? -1.0 : 1.0; }},
      {"log(x)", [](double x) { return std::log(x); }},
      {"x^sin(x)", [](double x) { return std::pow(x, std::sin(x)); }},
      {"sin(x)/x", [](double x) { return std::sin(x) / x; }},
      {"x^2-3*x+1", [](double x) { return std::pow(x, 2) - 3 * x + 1; }},
      {"-x^2+2^x/1000", [](double x) { return std::pow(-x, 2) + std::pow(2, x) / 1000; }},
      {"sqrt(abs(x))*cos(x)", [](double x) { return std::sqrt(std::fabs(x)) * std::cos(x); }},
      {"e^(-x^2/10)", [](double x) { return std::pow(kE, std::pow(-x, 2) / 10); }},
      {"tan(x)", [](double x) { return std::tan(x); }},
      {"sec(x)+cosec(x)", [](double x) { return 1 / std::cos(x) + 1 / std::sin(x); }},
      {"cot(x/3)", [](double x) { return 1 / std::tan(x / 3); }},
      {"sinh(x/5)-cosh(x/5)", [](double x) { return std::sinh(x / 5) - std::cosh(x / 5); }},
      {"tanh(x)*sech(x)*coth(x)",
       [](double x) { return std::tanh(x) * (1 / std::cosh(x)) * (1 / std::tanh(x)); }},
      {"atan(x)+asin(x/21)+acos(x/21)",
       [](double x) { return std::atan(x) + std::asin(x / 21) + std::acos(x / 21); }},
      {"acot(x)*asec(x)", [](double x) { return std::atan(1 / x) * std::acos(1 / x); }},
      {"asinh(x)-acosh(abs(x)+1)",
       [](double x) { return std::asinh(x) - std::acosh(std::fabs(x) + 1); }},
      {"atanh(x/21)+acoth(x)", [](double x) { return std::atanh(x / 21) + std::atanh(1 / x); }},
      {"log10(x^2+1)+ln(abs(x)+2)",
       [](double x) { return std::log10(std::pow(x, 2) + 1) + std::log(std::fabs(x) + 2); }},
      {"x^3/(x^2+1)-2^-x^2",
       [](double x) {
         return std::pow(x, 3) / (std::pow(x, 2) + 1) - std::pow(std::pow(2, -x), 2);
       }},
  };
  return natives;
}

struct Formula {
  std::string ours;
  std::string muparser;
  Native native = nullptr;  // none for a formula the table does not have
};

std::vector<Formula> ReadFormulas(const char* path) {
  std::vector<Formula> formulas;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) {
      Formula formula{line.substr(0, tab), line.substr(tab + 1)};
      const auto native = NativeFormulas().find(formula.ours);
      formula.native = native != NativeFormulas().end() ? native->second : nullptr;
      formulas.push_back(formula);
    }
  }
  return formulas;
}

bool Close(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// The number of points where the sweep, the point, muparser and the native formula
// disagree; prints the first few of them.
int CountDisagreements(const Formula& formula, int& compared) {
  const dervala::PointEvaluator evaluator(formula.ours, kDecimals);
  mu::Parser parser;
  double x = 0;
  parser.DefineVar("x", &x);
  parser.SetExpr(formula.muparser);
  const std::vector<double>& xs = Columns();
  std::vector<double> swept(xs.size());
  std::vector<int> sweptCodes(xs.size());
  evaluator.EvaluateSweep(xs, swept, sweptCodes);
  int disagreements = 0;
  compared = 0;
  for (int k = 0; k < kPoints; ++k) {
    x = xs[static_cast<std::size_t>(k)];
    double ours = 0;
    const int code = evaluator.EvaluateAt(x, ours);
    const double theirs = parser.Eval();
    const double native = formula.native != nullptr ? formula.native(x) : ours;
    const double sweep = swept[static_cast<std::size_t>(k)];
    const int sweepCode = sweptCodes[static_cast<std::size_t>(k)];
    bool agree = sweepCode == code && (code < 0 || std::bit_cast<std::uint64_t>(sweep) ==
                                                       std::bit_cast<std::uint64_t>(ours));
    if (agree && code == 0 && std::isfinite(ours) && std::isfinite(theirs)) {
      ++compared;
      agree = Close(ours, theirs);
    }
    if (agree && code == 0 && std::isfinite(ours) && std::isfinite(native)) {
      agree = Close(ours, native);
    }
    if (!agree && ++disagreements <= 3) {
      std::fprintf(stderr,
                   "at x=%.17g: %s gives %.17g (code %d, swept %.17g code %d), "
                   "muparser's %s gives %.17g, native %.17g\n",
                   x, formula.ours.c_str(), ours, code, sweep, sweepCode, formula.muparser.c_str(),
                   theirs, native);
    }
  }
  return disagreements;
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

// All the columns in one call, as the plot asks for them.
void OursSweep(benchmark::State& state, const Formula& formula) {
  const dervala::PointEvaluator evaluator(formula.ours, kDecimals);
  const std::vector<double>& xs = Columns();
  std::vector<double> values(xs.size());
  std::vector<int> codes(xs.size());
  for (auto _ : state) {
    evaluator.EvaluateSweep(xs, values, codes);
    benchmark::DoNotOptimize(values.data());
    benchmark::DoNotOptimize(codes.data());
    benchmark::ClobberMemory();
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

void NativeFormula(benchmark::State& state, const Formula& formula) {
  const std::vector<double>& xs = Columns();
  std::vector<double> values(xs.size());
  for (auto _ : state) {
    for (std::size_t k = 0; k < xs.size(); ++k) {
      values[k] = formula.native(xs[k]);
    }
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
}

// One formula's benchmarks run one after the other, so that each ratio is of
// neighbouring measurements on the shared machine.
struct Variant {
  std::string name;
  void (*run)(benchmark::State&, const Formula&);
};
const Variant kVariants[] = {{"PointEvaluator", OursPointEvaluator},
                             {"Sweep", OursSweep},
                             {"muparser", Muparser},
                             {"native", NativeFormula}};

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
      if (variant.run == NativeFormula && formulas[k].native == nullptr) {
        continue;
      }
      const std::string name = variant.name + '/' + std::to_string(k);
      benchmark::RegisterBenchmark(name.c_str(), variant.run, formulas[k])
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
