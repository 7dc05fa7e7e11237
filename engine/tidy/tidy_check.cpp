#include "tidy_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "differentiate/differentiate.h"

namespace dervala::tidy {

namespace {

// The relative step to a nearby point, for telling how sensitive a value is to x.
constexpr double kNearby = 1e-12;
// A form is checked only where the result has a value at this many sample points at least.
constexpr int kMinCommonPoints = 3;
// Two values agree within this part of the larger, and within this many roundings of the
// parts the result's evaluation added and subtracted.
constexpr double kTolerance = 1e-9;
constexpr double kRoundings = 1000;

// The same value as far as the two ways of working it out can tell.
bool Close(double a, double b, double magnitude) {
  const double scale = std::max({1.0, std::abs(a), std::abs(b)});
  return std::abs(a - b) <=
         kTolerance * scale + kRoundings * std::numeric_limits<double>::epsilon() * magnitude;
}

// The tidy form against the result at `points`: kShown when they agree wherever the
// result has a value and it has one at kMinCommonPoints of them.
TidyOutcome Compare(const PointEvaluator& result, const Magnitudes& magnitudes,
                    const PointEvaluator& tidy, std::span<const double> points) {
  int common = 0;
  for (const double x : points) {
    double a = 0;
    double b = 0;
    if (!ValueAt(result, x, a)) {
      continue;
    }
    const bool tidyDefined = ValueAt(tidy, x, b);
    if (tidyDefined && Close(a, b, 0)) {
      ++common;
      continue;
    }
    // A differing point counts only where the result does not move with x's last digits (sin of
    // a huge number), and beyond what rounding in the result's sums can do.
    const double magnitude = magnitudes.At(x);
    double nearby = 0;
    if (!ValueAt(result, x * (1 + kNearby), nearby) || !Close(a, nearby, magnitude)) {
      continue;
    }
    if (!tidyDefined || !Close(a, b, magnitude)) {
      return TidyOutcome::kCheckFailed;
    }
    ++common;
  }
  return common >= kMinCommonPoints ? TidyOutcome::kShown : TidyOutcome::kNotCheckable;
}

}  // namespace

bool ValueAt(const PointEvaluator& evaluator, double x, double& value) {
  return evaluator.EvaluateAt(x, value) == 0 && std::isfinite(value);
}

double Magnitudes::At(double x) const {
  // Each entry: the value, and the size of what went into it.
  std::vector<std::pair<double, double>> stack;
  for (const Step& step : m_vSteps) {
    switch (step.kind) {
      case Kind::kNumber:
        stack.emplace_back(step.value, std::abs(step.value));
        break;
      case Kind::kVariable:
        stack.emplace_back(x, std::abs(x));
        break;
      case Kind::kNegate:
        if (stack.empty()) {
          return 0;
        }
        stack.back().first = -stack.back().first;
        break;
      case Kind::kOperator: {
        if (stack.size() < 2) {
          return 0;
        }
        const auto [b, sizeB] = stack.back();
        stack.pop_back();
        const auto [a, sizeA] = stack.back();
        double value = 0;
        if (ApplyOperator(step.op, a, b, value) != 0) {
          return 0;
        }
        double size = std::abs(value);
        switch (step.op) {
          case Operator::kAdd:
          case Operator::kSubtract:
            size = sizeA + sizeB;
            break;
          case Operator::kMultiply:
            size = sizeA * sizeB;
            break;
          case Operator::kDivide:
            size = sizeA / std::abs(b);
            break;
          case Operator::kPower:
          case Operator::kRemainder:
          case Operator::kNone:
            break;
        }
        stack.back() = {value, std::max(size, std::abs(value))};
        break;
      }
      case Kind::kCall: {
        if (stack.empty()) {
          return 0;
        }
        const auto [u, sizeU] = stack.back();
        const NumericRule evaluate = kNumericRules[static_cast<std::size_t>(step.function)];
        double value = 0;
        if (evaluate(u, value) != 0) {
          return 0;
        }
        // What rounding of the inside does to the value: its slope times the inside's size.
        const double h = 1e-6 * std::max(1.0, std::abs(u));
        double above = value;
        double below = value;
        const double slope = evaluate(u + h, above) == 0 && evaluate(u - h, below) == 0
                                 ? std::abs(above - below) / (2 * h)
                                 : 0;
        stack.back() = {value, std::abs(value) + slope * sizeU};
        break;
      }
    }
  }
  return stack.size() == 1 && std::isfinite(stack.back().second) ? stack.back().second : 0;
}

TidyOutcome CheckTidyForm(std::string_view result, const Magnitudes& magnitudes,
                          std::string_view tidy) {
  return CheckTidyForm(PointEvaluator(result, 32), magnitudes, PointEvaluator(tidy, 32));
}

TidyOutcome CheckTidyForm(const PointEvaluator& resultValue, const Magnitudes& magnitudes,
                          const PointEvaluator& tidyValue) {
  const TidyOutcome outcome = Compare(resultValue, magnitudes, tidyValue, SamplePoints());
  if (outcome != TidyOutcome::kNotCheckable) {
    return outcome;
  }
  return Compare(resultValue, magnitudes, tidyValue, DenseSamplePoints());
}

std::span<const double> SamplePoints() {
  // Not far out: where x^x or e^x overflow, a result's own evaluation can give a finite
  // value that is not its value.
  static constexpr double kPoints[] = {-27.3, -13.9, -9.37, -4.21, -2.73, -1.61, -1.17, -0.93,
                                       -0.71, -0.47, -0.19, 0.13,  0.29,  0.51,  0.63,  0.77,
                                       0.89,  0.97,  1.07,  1.21,  1.33,  1.51,  1.87,  2.41,
                                       3.17,  4.63,  7.09,  11.3,  14.9,  19.3,  23.7,  29.1};
  return kPoints;
}

std::span<const double> DenseSamplePoints() {
  static const std::vector<double> points = [] {
    std::vector<double> grid;
    // Steps of a little under 0.03 from -30 to 30, off every simple number.
    for (int k = 0; k < 2017; ++k) {
      grid.push_back(-30.0 + 0.0297471 * k + 0.0123457);
    }
    return grid;
  }();
  return points;
}

}  // namespace dervala::tidy
