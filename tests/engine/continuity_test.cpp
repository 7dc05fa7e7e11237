#include "analysis/analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace dervala {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A function with its exact derivative; NaN or an infinity means no value there.
struct Function {
  const char* name;
  double (*value)(double);
  double (*slope)(double);
};

PointFunction Points(const Function& function) {
  return [function](double x) {
    CurvePoint point{x, function.value(x), function.slope(x), false};
    point.valid = std::isfinite(point.value);
    return point;
  };
}

const Function kTan{"tan(x)", [](double x) { return std::tan(x); },
                    [](double x) { return 1 / (std::cos(x) * std::cos(x)); }};
const Function kReciprocal{"1/x", [](double x) { return 1 / x; },
                           [](double x) { return -1 / (x * x); }};
const Function kSquarePole{"1/(x-1)^2", [](double x) { return 1 / ((x - 1) * (x - 1)); },
                           [](double x) { return -2 / ((x - 1) * (x - 1) * (x - 1)); }};
const Function kLogAbs{"ln(abs(x))", [](double x) { return std::log(std::fabs(x)); },
                       [](double x) { return 1 / x; }};
const Function kOneSided{"exp(1/x)", [](double x) { return std::exp(1 / x); },
                         [](double x) { return -std::exp(1 / x) / (x * x); }};
const Function kSign{"sign(x)", [](double x) { return x > 0   ? 1.0
                                                      : x < 0 ? -1.0
                                                              : 0.0; },
                     [](double) { return 0.0; }};
const Function kRemainder{"x%1", [](double x) { return x - std::floor(x); },
                          [](double) { return 1.0; }};
const Function kShiftedSign{"x+sign(x)", [](double x) { return x + (x > 0 ? 1.0 : -1.0); },
                            [](double) { return 1.0; }};
const Function kCubeRoot{"cbrt(x)", [](double x) { return std::cbrt(x); },
                         [](double x) { return 1 / (3 * std::cbrt(x) * std::cbrt(x)); }};
const Function kSteepStep{
    "tanh(1000*x)", [](double x) { return std::tanh(1000 * x); },
    [](double x) { return 1000 / (std::cosh(1000 * x) * std::cosh(1000 * x)); }};
const Function kSinc{"sin(x)/x", [](double x) { return std::sin(x) / x; },
                     [](double x) { return (x * std::cos(x) - std::sin(x)) / (x * x); }};
const Function kSquare{"x^2", [](double x) { return x * x; }, [](double x) { return 2 * x; }};
const Function kHyperbolicRoot{"sqrt(x^2-1)", [](double x) { return std::sqrt(x * x - 1); },
                               [](double x) { return x / std::sqrt(x * x - 1); }};
// 1/x for x > 0, of x rounded to 32 decimals: every x within 5e-33 of 0 reads as 0.
const Function kSteppedReciprocal{"1/x for x > 0, x to 32 decimals",
                                  [](double x) {
                                    const double read = std::round(x * 1e32) / 1e32;
                                    return read > 0 ? 1 / read : kNaN;
                                  },
                                  [](double x) { return -1 / (x * x); }};
const Function kNoSlope{"sign(x), slope unknown", kSign.value, [](double) { return kNaN; }};
const Function kCubeRootNoSlope{"cbrt(x), slope unknown", kCubeRoot.value,
                                [](double) { return kNaN; }};

TEST(Continuity, TellsPolesJumpsGapsAndSteepContinuousStretchesApart) {
  const struct {
    const Function& function;
    double left;
    double right;
    StepKind kind;
  } cases[] = {
      {kTan, 1.56, 1.58, StepKind::kPole},
      {kTan, -20.0 + 7 * 40.0 / 1920, -20.0 + 8 * 40.0 / 1920, StepKind::kContinuous},
      {kReciprocal, -0.02, 0.02, StepKind::kPole},  // the middle has no value
      {kReciprocal, -0.01, 0.03, StepKind::kPole},
      {kSquarePole, 0.99, 1.02, StepKind::kPole},  // no sign change, slopes of both signs
      {kLogAbs, -0.013, 0.021, StepKind::kPole},   // grows only as slowly as a logarithm
      {kOneSided, -0.01, 0.03, StepKind::kGap},    // toward 0 from one side only
      {kSign, -0.01, 0.03, StepKind::kJump},
      {kRemainder, 0.99, 1.01, StepKind::kJump},
      {kShiftedSign, -0.01, 0.03, StepKind::kJump},  // slopes agree with the step's sign
      {kNoSlope, -0.01, 0.03, StepKind::kJump},
      {kCubeRoot, -0.01, 0.03, StepKind::kContinuous},  // steep, slope infinite at 0
      {kCubeRootNoSlope, -0.01, 0.03, StepKind::kContinuous},
      {kSteepStep, -0.01, 0.03, StepKind::kContinuous},
      {kSinc, -0.01, 0.03, StepKind::kContinuous},
      {kSinc, 0.03, -0.01, StepKind::kContinuous},  // either order
      {kSquare, 3, 3.02, StepKind::kContinuous},
      {kHyperbolicRoot, -1.5, 1.5, StepKind::kGap},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(std::string(example.function.name) + " from " + std::to_string(example.left) +
                 " to " + std::to_string(example.right));
    const PointFunction points = Points(example.function);
    const CurvePoint a = points(example.left);
    const CurvePoint b = points(example.right);
    ASSERT_TRUE(a.valid && b.valid);
    const Step step = ClassifyStep(a, b, 1e-3, points);
    EXPECT_EQ(step.kind, example.kind);
    if (step.kind == StepKind::kPole || step.kind == StepKind::kJump) {
      // The break lies between the two points found, which are next to each other.
      EXPECT_LT(std::fabs(step.right.x - step.left.x), 1e-12);
      EXPECT_TRUE(step.left.valid && step.right.valid);
    }
  }
}

// Rounding noise is no jump: (x-1)^2 written out steps between 0 and 2.2e-16 near 1, less
// than its error, and 1-cos(x) is 0 over a stretch around 0, which is no step at all,
// whether its error is known or not.
TEST(Continuity, AStepThatRoundingExplainsIsNoJump) {
  const auto noisy = [](double (*value)(double), double error) {
    return PointFunction([value, error](double x) {
      CurvePoint point{x, value(x), kNaN, true};
      point.error = error;
      return point;
    });
  };
  const auto square = [](double x) { return x * x - 2 * x + 1; };
  const auto cosine = [](double x) { return 1 - std::cos(x); };
  for (const auto& [function, left, right] :
       {std::tuple{noisy(square, 4.4e-16), 1 - 1e-8, 1 + 3e-8},
        std::tuple{noisy(cosine, 2.2e-16), -3e-9, 5e-9},
        std::tuple{noisy(cosine, kNaN), -3e-9, 5e-9}}) {
    const Step step = ClassifyStep(function(left), function(right), 1e-20, function);
    EXPECT_EQ(step.kind, StepKind::kContinuous) << step.left.x << " " << step.right.x;
  }
  // A step larger than the errors is one, however small.
  const PointFunction tiny = noisy([](double x) { return x < 0 ? 0.0 : 1e-12; }, 1e-16);
  EXPECT_EQ(ClassifyStep(tiny(-1e-3), tiny(1e-3), 1e-20, tiny).kind, StepKind::kJump);
}

TEST(Continuity, AChordFitsBySlopesWhereTheyAreKnownAndByValuesElse) {
  const PointFunction square = Points(kSquare);
  // Between 3 and 3.02 the parabola strays 1e-4 from its chord; the bound says 1e-4.
  EXPECT_NEAR(ChordDeviation(square(3), square(3.02)), 0.02 / 4 * 0.02, 1e-15);
  EXPECT_TRUE(ChordFits(square(3), square(3.02), 1.01e-4));
  EXPECT_FALSE(ChordFits(square(3), square(3.02), 0.99e-4));
  // Equal values across a pole are no fit, since the slopes say otherwise.
  const PointFunction pole = Points(kSquarePole);
  EXPECT_FALSE(ChordFits(pole(0.9), pole(1.1), 1));
  const PointFunction unknown = Points(kNoSlope);
  EXPECT_TRUE(std::isinf(ChordDeviation(unknown(1), unknown(2))));
  EXPECT_TRUE(ChordFits(unknown(1), unknown(2), 0));
  EXPECT_FALSE(ChordFits(unknown(-1), unknown(2), 1.9));
}

TEST(Continuity, TheEndOfADomainIsFoundAndAPoleThereTold) {
  const struct {
    const Function& function;
    double valid;
    double invalid;
    StepKind kind;
    double end;
  } cases[] = {
      {{"ln(x)", [](double x) { return std::log(x); }, [](double x) { return 1 / x; }},
       0.02,
       -0.01,
       StepKind::kPole,
       0},
      {{"sqrt(x)", [](double x) { return std::sqrt(x); },
        [](double x) { return 0.5 / std::sqrt(x); }},
       0.02,
       -0.01,
       StepKind::kGap,
       0},
      {{"sqrt(1-x)", [](double x) { return std::sqrt(1 - x); },
        [](double x) { return -0.5 / std::sqrt(1 - x); }},
       0.99,
       1.02,
       StepKind::kGap,
       1},
      {kHyperbolicRoot, -1.5, 0, StepKind::kGap, -1},
      // x read as the plot's texts read it, to 32 decimals: near 0 the look back toward the
      // valid side must go past the x that read as the same number.
      {kSteppedReciprocal, 1e-31, -1e-31, StepKind::kPole, 0},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.function.name);
    const PointFunction points = Points(example.function);
    std::vector<double> visited;
    const Step end = ClassifyEnd(points(example.valid), example.invalid, points,
                                 [&](const CurvePoint& point) { visited.push_back(point.x); });
    EXPECT_EQ(end.kind, example.kind);
    EXPECT_NEAR(end.left.x, example.end, 1e-12);
    EXPECT_FALSE(points(end.gapX).valid);
    // Every point handed on has a value, each nearer the end than the one before.
    ASSERT_FALSE(visited.empty());
    for (std::size_t k = 1; k < visited.size(); ++k) {
      EXPECT_LT(std::fabs(visited[k] - example.end), std::fabs(visited[k - 1] - example.end));
    }
  }
}

}  // namespace
}  // namespace dervala
