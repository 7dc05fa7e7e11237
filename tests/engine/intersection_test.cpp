// Where two curves meet, checked against what is known of each pair and against the
// independent finder of tests/support, run on the difference written as one text.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "evaluate/evaluate.h"
#include "language/language.h"
#include "point_finder.h"

namespace dervala {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kColumns = 1920;

struct Expected {
  IntersectionKind kind;
  double x;
  double endX = 0;  // a coincidence's end
};

struct PairCase {
  const char* f;
  const char* g;
  double from;
  double to;
  std::vector<Expected> points;
};

FunctionAnalyser Analyser(const char* text, const Parameters* parameters = nullptr) {
  AnalysedTexts texts;
  EXPECT_EQ(FormAnalysedTexts(text, texts, parameters), 0) << text;
  return FunctionAnalyser(texts, parameters);
}

std::string Listed(const Intersections& found) {
  std::string lines;
  for (const Intersection& point : found.points) {
    lines += IntersectionLine(point) + "\n";
  }
  return lines;
}

std::vector<PairCase> Pairs() {
  const double c = kPi / 4;
  return {
      {"2*x+1", "4-x", -10, 10, {{IntersectionKind::kCrossing, 1}}},
      {"x^2", "x+2", -5, 5, {{IntersectionKind::kCrossing, -1}, {IntersectionKind::kCrossing, 2}}},
      {"sin(x)",
       "cos(x)",
       -7,
       7,
       {{IntersectionKind::kCrossing, c - 2 * kPi},
        {IntersectionKind::kCrossing, c - kPi},
        {IntersectionKind::kCrossing, c},
        {IntersectionKind::kCrossing, c + kPi}}},
      // Tangency: x^2 - (2x - 1) = (x - 1)^2 touches 0 at 1.
      {"x^2", "2*x-1", -3, 3, {{IntersectionKind::kTouch, 1}}},
      {"-(x^2)", "1-2*x", -3, 3, {{IntersectionKind::kTouch, 1}}},
      // The pole at 0 changes the sign of the difference without a meeting.
      {"1/x", "x", -3, 3, {{IntersectionKind::kCrossing, -1}, {IntersectionKind::kCrossing, 1}}},
      {"tan(x)",
       "0",
       -4,
       4,
       {{IntersectionKind::kCrossing, -kPi},
        {IntersectionKind::kCrossing, 0},
        {IntersectionKind::kCrossing, kPi}}},
      {"1/(x-1)", "-1/(x-1)", -3, 3, {}},
      // Nor does a jump.
      {"sign(x)",
       "x",
       -2,
       2,
       {{IntersectionKind::kCrossing, -1}, {IntersectionKind::kCrossing, 1}}},
      {"sign(x)", "0", -1, 1, {}},
      // No intersection.
      {"x^2+1", "-(x^2)", -5, 5, {}},
      {"e^x", "x", -5, 5, {}},
      // Curves that cannot be told apart, and a pair of them apart from a hole.
      {"x", "x", -1, 1, {{IntersectionKind::kCoincidence, -1, 1}}},
      {"sin(x)^2+cos(x)^2", "1", -1, 2, {{IntersectionKind::kCoincidence, -1, 2}}},
      {"(x^2-1)/(x-1)",
       "x+1",
       -3,
       3,
       {{IntersectionKind::kCoincidence, -3, 1 - 6.0 / kColumns},
        {IntersectionKind::kCoincidence, 1 + 6.0 / kColumns, 3}}},
  };
}

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

TEST(Intersections, AreWhereTheCurvesMeet) {
  for (const PairCase& pair : Pairs()) {
    SCOPED_TRACE(std::string(pair.f) + " and " + pair.g);
    const FunctionAnalyser f = Analyser(pair.f);
    const FunctionAnalyser g = Analyser(pair.g);
    const Intersections found = IntersectionFinder(f, g).Find(pair.from, pair.to, kColumns);
    EXPECT_TRUE(found.complete);
    ASSERT_EQ(found.points.size(), pair.points.size()) << Listed(found);
    for (std::size_t k = 0; k < pair.points.size(); ++k) {
      const Intersection& point = found.points[k];
      const Expected& expected = pair.points[k];
      EXPECT_EQ(point.kind, expected.kind) << Listed(found);
      EXPECT_TRUE(Near(point.x, expected.x)) << point.x << " for " << expected.x;
      if (point.kind == IntersectionKind::kCoincidence) {
        EXPECT_TRUE(Near(point.endX, expected.endX)) << point.endX << " for " << expected.endX;
        continue;
      }
      // y is f there, and g agrees within rounding.
      double fy = 0;
      double gy = 0;
      ASSERT_EQ(f.Evaluator(0)->EvaluateAt(point.x, fy), 0);
      ASSERT_EQ(g.Evaluator(0)->EvaluateAt(point.x, gy), 0);
      EXPECT_EQ(point.y, fy);
      EXPECT_NEAR(fy, gy, 1e-12 * std::max(1.0, std::fabs(fy)));
    }
  }
}

// The roots of the difference as the independent finder sees them, on the text "(f)-(g)"
// and its own derivatives: each is listed, with a touch where it touches 0, and each
// listed crossing or touch is one of them.
TEST(Intersections, AgreeWithAnIndependentFinder) {
  std::size_t checked = 0;
  for (const PairCase& pair : Pairs()) {
    SCOPED_TRACE(std::string(pair.f) + " and " + pair.g);
    const Intersections found =
        IntersectionFinder(Analyser(pair.f), Analyser(pair.g)).Find(pair.from, pair.to, kColumns);
    const bool coincide = std::any_of(
        found.points.begin(), found.points.end(),
        [](const Intersection& point) { return point.kind == IntersectionKind::kCoincidence; });
    if (coincide) {
      continue;  // where the difference is rounding noise, the finder's roots are noise too
    }
    const double width = (pair.to - pair.from) / kColumns;
    // Sampled off the simple numbers, where its bisection would meet a zero at a sample.
    std::optional<std::vector<point_finder::Found>> roots = point_finder::FindMeetings(
        pair.f, pair.g, pair.from - 0.01234, pair.to + 0.04321, 4 * kColumns, width);
    ASSERT_TRUE(roots);
    std::erase_if(*roots, [&](const point_finder::Found& root) {
      return root.x < pair.from || root.x > pair.to;
    });
    checked += roots->size();
    for (const point_finder::Found& root : *roots) {
      const double tolerance = std::max(1e-9 * std::max(1.0, std::fabs(root.x)), root.spread);
      const bool listed =
          std::any_of(found.points.begin(), found.points.end(), [&](const Intersection& point) {
            return std::fabs(point.x - root.x) <= tolerance &&
                   (point.kind == IntersectionKind::kTouch) == root.touch;
          });
      EXPECT_TRUE(listed) << (root.touch ? "touch" : "crossing") << " at " << root.x
                          << " is missing from\n"
                          << Listed(found);
    }
    for (const Intersection& point : found.points) {
      const bool confirmed =
          std::any_of(roots->begin(), roots->end(), [&](const point_finder::Found& root) {
            return std::fabs(point.x - root.x) <=
                   std::max(1e-9 * std::max(1.0, std::fabs(root.x)), root.spread);
          });
      EXPECT_TRUE(confirmed) << IntersectionLine(point) << " is no root of the difference";
    }
  }
  EXPECT_EQ(checked, 16u);  // every expected crossing and touch above
}

TEST(Intersections, TakeTheParametersValues) {
  Parameters parameters;
  ASSERT_EQ(parameters.Declare("a", 2), 0);
  ASSERT_EQ(parameters.Declare("b", 8), 0);
  const Intersections found =
      IntersectionFinder(Analyser("a*x^2", &parameters), Analyser("b", &parameters))
          .Find(-5, 5, kColumns);
  ASSERT_EQ(found.points.size(), 2u) << Listed(found);
  EXPECT_EQ(IntersectionLine(found.points[0]), "intersection x = -2, y = 8");
  EXPECT_EQ(IntersectionLine(found.points[1]), "intersection x = 2, y = 8");
}

// The difference's evaluator runs each program as it is: its values are the two values
// subtracted, bit for bit, point by point and swept, and it fails where either fails.
TEST(Intersections, TheDifferenceIsTheTwoValuesSubtracted) {
  // Parts worked out twice are kept in slots of each program (sin(x) in sin(x)/sin(x)^2).
  const char* const texts[] = {"x",
                               "-x",
                               "2",
                               "sin(x)/x",
                               "sqrt(x)",
                               "x^2+2*x",
                               "x^2+2x",
                               "ln(x-1)",
                               "X",
                               "y+x",
                               "sin(x)*x^(sin(x)-1)",
                               "cos(x)+cos(x)^2"};
  const std::vector<double> xs = {-2.5, -1e-20, 0.0, 0.75, 3.0, 1e20};
  for (const char* minuend : texts) {
    for (const char* subtrahend : texts) {
      SCOPED_TRACE(std::string(minuend) + " - " + subtrahend);
      const PointEvaluator f(minuend, 32);
      const PointEvaluator g(subtrahend, 32);
      const PointEvaluator h = PointEvaluator::Difference(f, g);
      std::vector<double> swept(xs.size());
      std::vector<int> codes(xs.size());
      h.EvaluateSweep(xs, swept, codes);
      for (std::size_t k = 0; k < xs.size(); ++k) {
        const double x = xs[k];
        double fv = 0;
        double gv = 0;
        double hv = 0;
        const int fc = f.EvaluateAt(x, fv);
        const int gc = g.EvaluateAt(x, gv);
        const int hc = h.EvaluateAt(x, hv);
        if (fc < 0 || gc < 0) {
          EXPECT_EQ(hc, fc < 0 ? fc : gc) << "at " << x;
          EXPECT_EQ(codes[k], hc) << "at " << x;
          continue;
        }
        ASSERT_EQ(hc, 0) << "at " << x;
        ASSERT_EQ(codes[k], 0) << "at " << x;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(hv), std::bit_cast<std::uint64_t>(fv - gv))
            << "at " << x;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(swept[k]), std::bit_cast<std::uint64_t>(hv))
            << "at " << x;
      }
    }
  }
}

}  // namespace
}  // namespace dervala
