#pragma once

#include <numbers>
#include <vector>

#include "analysis/analysis.h"

// The breaks of functions over ranges, as the one continuity test tells them: the modern
// drawing draws no line across any of them, and the analysis of the range lists exactly
// these poles and jumps. One table for both, so that neither can tell them otherwise.
namespace dervala {

struct KnownBreak {
  PointKind kind;  // kPole or kJump
  double x;
};

struct BreakCase {
  const char* text;
  double minX;
  double maxX;
  std::vector<KnownBreak> breaks;  // in the order of x
};

// k * step + first for every k that lies strictly between minX and maxX.
inline std::vector<KnownBreak> EveryStep(PointKind kind, double first, double step, double minX,
                                         double maxX) {
  std::vector<KnownBreak> breaks;
  for (int k = -100; k <= 100; ++k) {
    const double x = first + k * step;
    if (x > minX && x < maxX) {
      breaks.push_back({kind, x});
    }
  }
  return breaks;
}

inline const std::vector<BreakCase>& BreakCases() {
  constexpr double kPi = std::numbers::pi;
  static const std::vector<BreakCase> cases = [] {
    std::vector<BreakCase> all = {
        {"tan(x)", -20, 20, EveryStep(PointKind::kPole, kPi / 2, kPi, -20, 20)},
        {"tan(x)", -2, 2.3, {{PointKind::kPole, -kPi / 2}, {PointKind::kPole, kPi / 2}}},
        {"1/x", -20, 20, {{PointKind::kPole, 0}}},
        {"1/x", -0.3, 1.1, {{PointKind::kPole, 0}}},
        // Even poles: f keeps its sign across them.
        {"1/(x-1)^2", -20, 20, {{PointKind::kPole, 1}}},
        {"1/(x-pi)^2", -1, 6, {{PointKind::kPole, kPi}}},
        {"1/abs(x-1)", -3.1, 3.77, {{PointKind::kPole, 1}}},
        // The end of the domain, approached as a pole.
        {"ln(x)", -20, 20, {{PointKind::kPole, 0}}},
        {"sign(x)", -20, 20, {{PointKind::kJump, 0}}},
        {"sign(x)", -1.3, 0.7, {{PointKind::kJump, 0}}},
        {"sign(cos(x))", -20, 20, EveryStep(PointKind::kJump, kPi / 2, kPi, -20, 20)},
        {"x^(1/3)", -2, 2, {}},
        {"sqrt(x)", -1, 3, {}},
        {"sin(x)/x", -20, 20, {}},
        {"x^2", -20, 20, {}},
    };
    // The remainder of whole numbers steps at every whole number but 0, where the whole
    // part of x is 0 on both sides.
    BreakCase remainder{"x%3", -20, 20, EveryStep(PointKind::kJump, 1, 1, -20, 20)};
    std::erase_if(remainder.breaks, [](const KnownBreak& known) { return known.x == 0; });
    all.push_back(remainder);
    return all;
  }();
  return cases;
}

}  // namespace dervala
