#include "analysis/analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "break_cases.h"
#include "differentiate/differentiate.h"
#include "point_finder.h"

namespace dervala {
namespace {

constexpr double kPi = std::numbers::pi;

struct Expected {
  PointKind kind;
  double x;
};

// Every k * step + offset within [from, to], as points of one kind.
void AddEvery(std::vector<Expected>& points, PointKind kind, double offset, double step,
              double from, double to) {
  for (int k = -100; k <= 100; ++k) {
    const double x = offset + k * step;
    if (x > from && x < to) {
      points.push_back({kind, x});
    }
  }
}

struct KnownCase {
  const char* function;
  double from;
  double to;
  std::vector<Expected> points;  // in the order of x, a root before an extremum at one x
};

std::vector<KnownCase> KnownCases() {
  std::vector<KnownCase> cases;
  {
    KnownCase sine{"sin(x)", -10, 10, {}};
    AddEvery(sine.points, PointKind::kRoot, 0, kPi, -10, 10);
    AddEvery(sine.points, PointKind::kInflection, 0, kPi, -10, 10);
    AddEvery(sine.points, PointKind::kMaximum, kPi / 2, 2 * kPi, -10, 10);
    AddEvery(sine.points, PointKind::kMinimum, -kPi / 2, 2 * kPi, -10, 10);
    cases.push_back(sine);
  }
  {
    // The poles are no roots, and the roots kπ are inflection points as well.
    KnownCase tangent{"tan(x)", -10, 10, {}};
    AddEvery(tangent.points, PointKind::kRoot, 0, kPi, -10, 10);
    AddEvery(tangent.points, PointKind::kInflection, 0, kPi, -10, 10);
    AddEvery(tangent.points, PointKind::kPole, kPi / 2, kPi, -10, 10);
    cases.push_back(tangent);
  }
  const double root3 = std::sqrt(3.0);
  const double root2 = std::sqrt(2.0);
  cases.push_back({"x^3-3*x",
                   -10,
                   10,
                   {{PointKind::kRoot, -root3},
                    {PointKind::kMaximum, -1},
                    {PointKind::kRoot, 0},
                    {PointKind::kInflection, 0},
                    {PointKind::kMinimum, 1},
                    {PointKind::kRoot, root3}}});
  cases.push_back(
      {"x^2-2",
       -10,
       10,
       {{PointKind::kRoot, -root2}, {PointKind::kMinimum, 0}, {PointKind::kRoot, root2}}});
  // The double root, where f does not change sign, is found through f′.
  cases.push_back({"(x-1)^2", -10, 10, {{PointKind::kRoot, 1}, {PointKind::kMinimum, 1}}});
  cases.push_back({"e^x", -10, 10, {}});
  cases.push_back({"x*e^(-x)",
                   -10,
                   10,
                   {{PointKind::kRoot, 0}, {PointKind::kMaximum, 1}, {PointKind::kInflection, 2}}});
  // sign(0) is 1 here: f never is 0, and the sign change at 0 is a jump.
  cases.push_back({"sign(x)", -10, 10, {{PointKind::kJump, 0}}});
  cases.push_back({"sign(x)+2", -10, 10, {{PointKind::kJump, 0}}});
  cases.push_back({"1/x", -10, 10, {{PointKind::kPole, 0}}});
  // An even pole: f keeps its sign, f′ changes it.
  cases.push_back({"1/x^2", -10, 10, {{PointKind::kPole, 0}}});
  // A slow pole, and the corner of abs, where f′ jumps rather than crosses zero.
  cases.push_back({"log(x^2)",
                   -10,
                   10,
                   {{PointKind::kRoot, -1}, {PointKind::kPole, 0}, {PointKind::kRoot, 1}}});
  cases.push_back({"abs(x-2)", -10, 10, {{PointKind::kRoot, 2}, {PointKind::kMinimum, 2}}});
  cases.push_back({"x*abs(x)", -10, 10, {{PointKind::kRoot, 0}, {PointKind::kInflection, 0}}});
  // A jump whose f″ changes sign at the jump itself.
  cases.push_back({"atan(1/x)", -10, 10, {{PointKind::kJump, 0}}});
  // Roots at the ends of the domain, found whether or not a sample falls on them.
  cases.push_back({"sqrt(x)", -10, 10, {{PointKind::kRoot, 0}}});
  cases.push_back({"x^(1/3)", -10, 10, {{PointKind::kRoot, 0}}});
  cases.push_back({"sqrt(1-x^2)",
                   -10,
                   10,
                   {{PointKind::kRoot, -1}, {PointKind::kMaximum, 0}, {PointKind::kRoot, 1}}});
  return cases;
}

// The same answers whether or not a sample falls on a point: the range as given, shifted
// and widened, and with other column counts.
struct Sampling {
  double widenLeft;
  double widenRight;
  int columns;
};
constexpr Sampling kSamplings[] = {{0, 0, 1920}, {0.0123, 0.0371, 1001}, {0, 0, 777}};

std::string Listed(const Analysis& analysis) {
  std::string text;
  for (const MarkedPoint& point : analysis.points) {
    text += PointLine(point) + "\n";
  }
  return text;
}

TEST(Analyse, FindsTheKnownPointsToFullPrecision) {
  for (const KnownCase& known : KnownCases()) {
    AnalysedTexts texts;
    ASSERT_EQ(FormAnalysedTexts(known.function, texts), 0) << known.function;
    for (const Sampling& sampling : kSamplings) {
      const double from = known.from - sampling.widenLeft;
      const double to = known.to + sampling.widenRight;
      SCOPED_TRACE(std::string(known.function) + " on [" + std::to_string(from) + ", " +
                   std::to_string(to) + "] in " + std::to_string(sampling.columns) + " columns");
      const Analysis analysis = Analyse(texts, from, to, sampling.columns);
      ASSERT_EQ(analysis.points.size(), known.points.size()) << Listed(analysis);
      EXPECT_TRUE(
          std::is_sorted(analysis.points.begin(), analysis.points.end(),
                         [](const MarkedPoint& a, const MarkedPoint& b) { return a.x < b.x; }));
      // Each expected point once, of its kind; a root and an inflection at one x may come
      // in either order.
      std::vector<bool> matched(analysis.points.size(), false);
      for (const Expected& expected : known.points) {
        const double tolerance = 1e-9 * std::max(1.0, std::fabs(expected.x));
        std::size_t k = 0;
        while (k < analysis.points.size() &&
               (matched[k] || analysis.points[k].kind != expected.kind ||
                !(std::fabs(analysis.points[k].x - expected.x) <= tolerance))) {
          ++k;
        }
        ASSERT_LT(k, analysis.points.size())
            << PointKindName(expected.kind) << " at " << expected.x << " is missing from\n"
            << Listed(analysis);
        matched[k] = true;
        const MarkedPoint& point = analysis.points[k];
        if (point.kind != PointKind::kPole && point.kind != PointKind::kJump) {
          double value = 0;
          ASSERT_EQ(EvaluateAtX(known.function, point.x, 32, value), 0);
          EXPECT_EQ(point.value, value);
        }
      }
    }
  }
}

// The poles and jumps of the table that the drawing's test reads too: all of them and no
// other, wherever the samples fall.
TEST(Analyse, ListsTheBreaksTheDrawingBreaksAt) {
  for (const BreakCase& known : BreakCases()) {
    AnalysedTexts texts;
    ASSERT_EQ(FormAnalysedTexts(known.text, texts), 0) << known.text;
    for (const Sampling& sampling : kSamplings) {
      SCOPED_TRACE(std::string(known.text) + " on [" + std::to_string(known.minX) + ", " +
                   std::to_string(known.maxX) + "] in " + std::to_string(sampling.columns) +
                   " columns");
      const Analysis analysis = Analyse(texts, known.minX - sampling.widenLeft,
                                        known.maxX + sampling.widenRight, sampling.columns);
      std::vector<MarkedPoint> breaks;
      for (const MarkedPoint& point : analysis.points) {
        if ((point.kind == PointKind::kPole || point.kind == PointKind::kJump) &&
            point.x > known.minX && point.x < known.maxX) {
          breaks.push_back(point);
        }
      }
      ASSERT_EQ(breaks.size(), known.breaks.size()) << Listed(analysis);
      for (std::size_t k = 0; k < breaks.size(); ++k) {
        EXPECT_EQ(breaks[k].kind, known.breaks[k].kind) << breaks[k].x;
        EXPECT_NEAR(breaks[k].x, known.breaks[k].x, 1e-9 * std::max(1.0, std::fabs(breaks[k].x)));
      }
    }
  }
}

// The functions the independent finder checks the analysis on, over each of three ranges:
// one that samples 0, one that does not, and a short one.
constexpr const char* kFinderFunctions[] = {
    // Polynomials, factored and written out, with double and triple roots.
    "x^2-2",
    "x^3-3*x",
    "(x-1)*(x+2)*(x-3)",
    "x^3-2*x^2-5*x+6",
    "(x-1)^2",
    "x^2-2*x+1",
    "(x-1)^3",
    "x^3-3*x^2+3*x-1",
    "(x+0.5)^2*(x-2)",
    "x^4-5*x^2+4",
    "x^5-x",
    "1-x^2+x^4/4",
    "x^2-0.6*x+0.09",
    // Cancellations.
    "1-cos(x)",
    "cosh(x)-1",
    "1-sin(x)",
    "cos(x)+1",
    "sin(x)+cos(2*x)",
    "x-sin(x)",
    "e^x-1-x",
    "(1-cos(x))/x^2",
    "sin(x)/x",
    "x/x",
    "(x^2-1)/(x-1)",
    "ln(1+x^2)",
    // Trigonometric and hyperbolic functions.
    "sin(x)",
    "cos(x)",
    "tan(x)",
    "sec(x)",
    "cot(x)",
    "sin(3*x)*cos(x)",
    "sin(x)^2",
    "cos(x)^3",
    "atan(x)",
    "asin(x)",
    "acos(x)",
    "sinh(x)",
    "cosh(x)",
    "tanh(x)",
    "sech(x)",
    "coth(x)",
    "asinh(x)",
    "acosh(x)",
    "atanh(x)",
    "atan(1/x)",
    // Rational functions.
    "1/x",
    "1/x^2",
    "1/(x^2-4)",
    "x/(x^2+1)",
    "(x^2+1)/(x-1)",
    "1/(x-pi)^2",
    "(x^3-1)/(x-1)",
    // abs, sign and the remainder.
    "abs(x)",
    "abs(x-2)",
    "abs(x^2-1)",
    "x*abs(x)",
    "sign(x)",
    "sign(x)+2",
    "x^2*sign(x)",
    "x*sign(x)",
    "x%2",
    "x%3",
    "(x^2-1)/abs(x-1)",
    // Logarithms, square roots and exponentials.
    "ln(x)",
    "log10(x)",
    "ln(x^2)",
    "x*ln(x)",
    "ln(abs(x))",
    "sqrt(x)*ln(x)",
    "sqrt(x)",
    "sqrt(1-x^2)",
    "sqrt(x^2-1)",
    "x*sqrt(x)",
    "1/sqrt(x)",
    "e^x",
    "e^(-x^2)",
    "x*e^(-x)",
    "e^(1/x)",
    "e^(-1/x)",
    "x*e^(1/x)",
    "e^(-1/x^2)",
    "x^x",
    "x^sin(x)",
    "x^(1/3)",
    // Without end near 0.
    "sin(1/x)",
    "x*sin(1/x)",
};
constexpr double kFinderRanges[][2] = {{-10, 10}, {-3.0123, 4.0371}, {-1, 1.5}};

// Every point listed is what it says, within 1e-9; every point the finder finds is listed,
// or the list says it is incomplete.
TEST(Analyse, AgreesWithAnIndependentFinder) {
  constexpr int kColumns = 1920;
  for (const char* text : kFinderFunctions) {
    AnalysedTexts texts;
    ASSERT_EQ(FormAnalysedTexts(text, texts), 0) << text;
    const std::optional<point_finder::Texts> finderTexts = point_finder::FormTexts(text);
    ASSERT_TRUE(finderTexts) << text;
    const point_finder::Function f(*finderTexts);
    const FunctionAnalyser analyser(texts);
    for (const auto& range : kFinderRanges) {
      const double from = range[0];
      const double to = range[1];
      SCOPED_TRACE(std::string(text) + " on [" + std::to_string(from) + ", " + std::to_string(to) +
                   "]");
      const Analysis analysis = analyser.Analyse(from, to, kColumns);
      const double width = (to - from) / kColumns;
      for (const MarkedPoint& point : analysis.points) {
        double spacing = width;
        for (const MarkedPoint& other : analysis.points) {
          if (other.x != point.x) {
            spacing = std::min(spacing, std::fabs(other.x - point.x));
          }
        }
        if (const std::optional<std::string> wrong =
                point_finder::Refute(f, point, width, spacing, analysis.complete)) {
          ADD_FAILURE() << PointLine(point) << ": " << *wrong << "\n" << Listed(analysis);
        }
      }
      if (!analysis.complete) {
        continue;
      }
      for (const point_finder::Found& found :
           point_finder::FindPoints(f, from, to, 4 * kColumns, width)) {
        const double tolerance = std::max(1e-9 * std::max(1.0, std::fabs(found.x)), found.spread);
        const bool listed =
            std::any_of(analysis.points.begin(), analysis.points.end(), [&](const MarkedPoint& p) {
              // Where f has no value, an extremum or a root is the hole there.
              return (p.kind == found.kind || p.kind == PointKind::kHole) &&
                     std::fabs(p.x - found.x) <= tolerance;
            });
        EXPECT_TRUE(listed) << PointKindName(found.kind) << " at " << found.x
                            << " is missing from\n"
                            << Listed(analysis);
      }
    }
  }
}

TEST(Analyse, TellsPolesAndJumpsBySideValues) {
  AnalysedTexts texts;
  ASSERT_EQ(FormAnalysedTexts("sign(x)", texts), 0);
  const Analysis jump = Analyse(texts, -1, 1, 1000);
  ASSERT_EQ(jump.points.size(), 1u);
  EXPECT_EQ(jump.points[0].left, -1);
  EXPECT_EQ(jump.points[0].right, 1);
  // A pole on one side only: sampled at 0, where it has no value, f is 0 just left and has
  // no value just right, but grows without bound further right.
  ASSERT_EQ(FormAnalysedTexts("e^(1/x)", texts), 0);
  const Analysis oneSided = Analyse(texts, -3, 3, 1920);
  ASSERT_EQ(oneSided.points.size(), 2u);
  EXPECT_EQ(oneSided.points[1].kind, PointKind::kPole);
  EXPECT_EQ(oneSided.points[1].x, 0);
  EXPECT_EQ(oneSided.points[1].left, 0);
  EXPECT_GT(oneSided.points[1].right, 1e200);
  // Values past the largest double are no pole where nothing lies beyond them.
  ASSERT_EQ(FormAnalysedTexts("e^x", texts), 0);
  EXPECT_TRUE(Analyse(texts, 700, 720, 1920).points.empty());
  ASSERT_EQ(FormAnalysedTexts("tan(x)", texts), 0);
  const Analysis pole = Analyse(texts, 1, 2, 1000);
  ASSERT_EQ(pole.points.size(), 1u);
  EXPECT_EQ(pole.points[0].kind, PointKind::kPole);
  EXPECT_GT(pole.points[0].left, 1e15);
  EXPECT_LT(pole.points[0].right, -1e15);
}

TEST(Analyse, FindsRootsAtTheEndsOfTheRangeAndOfTheDomain) {
  AnalysedTexts texts;
  ASSERT_EQ(FormAnalysedTexts("sin(x)", texts), 0);
  const Analysis ends = Analyse(texts, 0, kPi, 100);
  ASSERT_FALSE(ends.points.empty());
  EXPECT_EQ(ends.points.front().kind, PointKind::kRoot);
  EXPECT_EQ(ends.points.front().x, 0);
  // sqrt(x) sampled at 0 has no value left of it.
  ASSERT_EQ(FormAnalysedTexts("sqrt(x)", texts), 0);
  const Analysis domain = Analyse(texts, -1, 1, 100);
  ASSERT_EQ(domain.points.size(), 1u);
  EXPECT_EQ(domain.points[0].kind, PointKind::kRoot);
  EXPECT_EQ(domain.points[0].x, 0);
}

TEST(Analyse, RefinesInflectionsBySecantStepsWithoutTheThirdDerivative) {
  AnalysedTexts texts;
  ASSERT_EQ(FormAnalysedTexts("x*e^(-x)", texts), 0);
  texts.third.reset();
  const Analysis analysis = Analyse(texts, -1.1, 3.3, 300);
  ASSERT_EQ(analysis.points.size(), 3u);
  const MarkedPoint& inflection = analysis.points[2];
  EXPECT_EQ(inflection.kind, PointKind::kInflection);
  EXPECT_NEAR(inflection.x, 2, 2e-9);
  EXPECT_TRUE(inflection.search.secant);
  EXPECT_GT(inflection.search.newtonSteps, 0);
}

TEST(Analyse, GivesNothingForAnEmptyOrEndlessRange) {
  AnalysedTexts texts;
  ASSERT_EQ(FormAnalysedTexts("sin(x)", texts), 0);
  const FunctionAnalyser analyser(texts);
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(analyser.Analyse(1, 1, 100).points.empty());
  EXPECT_TRUE(analyser.Analyse(2, 1, 100).points.empty());
  EXPECT_TRUE(analyser.Analyse(-infinity, 1, 100).points.empty());
  EXPECT_TRUE(analyser.Analyse(std::nan(""), 1, 100).points.empty());
  EXPECT_TRUE(analyser.Analyse(-10, 10, 0).points.empty());
  // One column still narrows what its two samples show: a root and an inflection at 0,
  // a maximum at π/2.
  EXPECT_EQ(analyser.Analyse(-1, 2, 1).points.size(), 3u);
}

// The answers that rounding noise, cancellation, underflow and points without value once
// made wrong, given as successes: each with the whole list.
// The points as listed. With glibc the listing is the exact text; other C libraries round
// pow and the rest differently in the last place, so there the kinds must agree and each
// number within a few units in the last place (or 1e-14 near 0, where a root's value is noise).
void ExpectListed(const std::string& listed, const std::string& expected) {
#ifdef __GLIBC__
  EXPECT_EQ(listed, expected);
#else
  const auto words = [](const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) {
      parts.push_back(word);
    }
    return parts;
  };
  const std::vector<std::string> got = words(listed);
  const std::vector<std::string> want = words(expected);
  ASSERT_EQ(got.size(), want.size()) << listed;
  for (std::size_t k = 0; k < got.size(); ++k) {
    // A number is a whole word, but for the comma after it.
    const std::string number =
        want[k].ends_with(',') ? want[k].substr(0, want[k].size() - 1) : want[k];
    char* end = nullptr;
    const double wanted = std::strtod(number.c_str(), &end);
    if (number.empty() || end != number.c_str() + number.size()) {
      EXPECT_EQ(got[k], want[k]) << listed;
      continue;
    }
    const double value = std::strtod(got[k].c_str(), nullptr);
    const double ulp = std::abs(std::nextafter(wanted, 2 * wanted + 1) - wanted);
    EXPECT_NEAR(value, wanted, std::max(1e-14, 4 * ulp)) << listed;
  }
#endif
}

TEST(Analyse, JudgesSignsZerosAndJumpsAgainstRounding) {
  const struct {
    const char* function;
    double from;
    double to;
    const char* listed;
  } cases[] = {
      // f reaches 0 by cancellation: a touching root at the extremum, no jump "from 0 to 0".
      {"x^2-2*x+1", -3, 5, "root x = 1, f(x) = 0\nminimum x = 1, f(x) = 0\n"},
      {"cosh(x)-1", -3, 3, "root x = 0, f(x) = 0\nminimum x = 0, f(x) = 0\n"},
      {"cos(x)+1", -4, 0,
       "root x = -3.141592653589793, f(x) = 0\nminimum x = -3.141592653589793, f(x) = 0\n"
       "inflection x = -1.5707963267948966, f(x) = 1\n"},
      {"1-x^2+x^4/4", 0, 3,
       "inflection x = 0.816496580927726, f(x) = 0.4444444444444445\n"
       "root x = 1.414213562373095, f(x) = 1.1102230246251565e-16\n"
       "minimum x = 1.414213562373095, f(x) = 1.1102230246251565e-16\n"},
      // An underflowed value is no root; the pole is found from the side where f grows.
      {"e^(1/x)", -1, 1, "inflection x = -0.5, f(x) = 0.1353352832366127\npole x = 0\n"},
      {"x*e^(1/x)", -1, 1, "pole x = 0\n"},
      // Sign changes of rounding noise in f″ are none, and noise beside a hole no jump.
      {"(x^2-1)/abs(x-1)", 0, 2, "jump x = 1, f from -2 to 2\n"},
      {"(1-cos(x))/x^2", -1, 1, "hole x = 0, f → 0.5\n"},
      // Where f has no value: a hole, not an extremum at a tiny x; no root at the end of a
      // domain where f has no value; points at the x where they are, written shortest.
      {"sin(x)/x", -3, 3,
       "inflection x = -2.0815759778181007, f(x) = 0.41908805820161554\n"
       "hole x = 0, f → 1\n"
       "inflection x = 2.0815759778181007, f(x) = 0.41908805820161554\n"},
      {"x/x", -1, 1, "hole x = 0, f → 1\n"},
      {"sqrt(x)*ln(x)", 0, 1,
       "minimum x = 0.13533528323661265, f(x) = -0.7357588823428847\nroot x = 1, f(x) = 0\n"},
      {"1/(x^2-4)", -5, 5, "pole x = -2\nmaximum x = 0, f(x) = -0.25\npole x = 2\n"},
      {"x^2*sign(x)", -1, 1, "root x = 0, f(x) = 0\ninflection x = 0, f(x) = 0\n"},
      {"x^3-3*x^2+3*x-1", -3.0123, 4.0371, "root x = 1, f(x) = 0\ninflection x = 1, f(x) = 0\n"},
      // Roots and extrema within one column, and a range whose width no double holds.
      {"x^3-3*x", -1e6, 1e6,
       "root x = -1.7320508075688774, f(x) = -8.881784197001252e-16\n"
       "maximum x = -1, f(x) = 2\nroot x = 0, f(x) = 0\ninflection x = 0, f(x) = 0\n"
       "minimum x = 1, f(x) = -2\nroot x = 1.7320508075688774, f(x) = 8.881784197001252e-16\n"},
      {"x^2", -1e308, 1e308, "root x = 0, f(x) = 0\nminimum x = 0, f(x) = 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    AnalysedTexts texts;
    ASSERT_EQ(FormAnalysedTexts(c.function, texts), 0);
    const Analysis analysis = Analyse(texts, c.from, c.to, 1920);
    ExpectListed(Listed(analysis), c.listed);
    EXPECT_TRUE(analysis.complete);
  }
}

TEST(Analyse, SaysWhenItCannotTellEverySignChangeApart) {
  AnalysedTexts texts;
  ASSERT_EQ(FormAnalysedTexts("sin(x)", texts), 0);
  const FunctionAnalyser analyser(texts);
  // Some 318,000 roots in 480 columns: the list is partial, and says so.
  const Analysis partial = analyser.Analyse(0, 1e6, 480);
  EXPECT_FALSE(partial.complete);
  ASSERT_FALSE(partial.points.empty());
  EXPECT_EQ(IncompleteNote(partial), "more sign changes than can be told apart: listed " +
                                         std::to_string(partial.points.size()) +
                                         "; narrow the range");
  const Analysis whole = analyser.Analyse(0, 250, 480);
  EXPECT_TRUE(whole.complete);
  EXPECT_EQ(IncompleteNote(whole), "");
  ASSERT_EQ(FormAnalysedTexts("sin(1/x)", texts), 0);
  EXPECT_FALSE(Analyse(texts, -1, 1, 1920).complete);
}

TEST(Analyse, EndsOnTextsWithoutValue) {
  AnalysedTexts texts;
  for (const char* function : {"y", "sqrt(-1-x^2)", "x/(x-x)", "x^x^x^x", "sin(1/x)"}) {
    SCOPED_TRACE(function);
    ASSERT_EQ(FormAnalysedTexts(function, texts), 0);
    const Analysis analysis = Analyse(texts, -1, 1, 500);
    for (const MarkedPoint& point : analysis.points) {
      EXPECT_TRUE(std::isfinite(point.x));
      EXPECT_GE(point.x, -1);
      EXPECT_LE(point.x, 1);
    }
  }
}

TEST(FormAnalysedTexts, FormsEachDerivativeFromTheOneBefore) {
  AnalysedTexts texts;
  ASSERT_EQ(FormAnalysedTexts("x^4", texts), 0);
  EXPECT_EQ(texts.function, "x^4");
  const CalculatedDerivative first = CalculateAndDifferentiate("x^4");
  EXPECT_EQ(texts.first, first.derivative);
  EXPECT_EQ(texts.second, CalculateAndDifferentiate(first.derivative).derivative);
  ASSERT_TRUE(texts.third);
  EXPECT_EQ(*texts.third, CalculateAndDifferentiate(texts.second).derivative);
  EXPECT_EQ(FormAnalysedTexts(std::string(100'001, '1'), texts), kTooLong);
}

TEST(ExplainPoint, NamesTheTextsTheSamplesAndTheSteps) {
  AnalysedTexts texts;
  ASSERT_EQ(FormAnalysedTexts("x^2-2", texts), 0);
  const Analysis analysis = Analyse(texts, 0, 2, 10);
  ASSERT_EQ(analysis.points.size(), 1u);
  const MarkedPoint& root = analysis.points[0];
  EXPECT_EQ(ExplainPoint(root, texts),
            "f(x) = x^2-2 changes sign between x = 1.4 (f = -0.04000000000000026) and x = 1.6 (f = "
            "0.5600000000000005)\r\n"
            "narrowed by " +
                std::to_string(root.search.newtonSteps) +
                " Newton steps on f′(x) = " + texts.first +
                " and 0 bisection steps\r\n"
                "f is continuous there: a root\r\n");
  ASSERT_EQ(FormAnalysedTexts("tan(x)", texts), 0);
  const Analysis pole = Analyse(texts, 1, 2, 10);
  ASSERT_EQ(pole.points.size(), 1u);
  EXPECT_NE(ExplainPoint(pole.points[0], texts).find("|f| grows without bound, a pole"),
            std::string::npos);
}

}  // namespace
}  // namespace dervala
