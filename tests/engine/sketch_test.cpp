/*
 * Checks the curve sketch against known answers and against the function itself. A table of
 * textbook functions fixes the statements of a sketch, from domain and symmetry to extrema and
 * value range, with texts compared exactly and numbers within a tolerance. Further tests cover the
 * plain text and LaTeX forms, a range given by the caller, and how intervals are put into words.
 * The property tests at the end have no expected answers: they evaluate the function, or the
 * derivative texts the sketch carries, at other points and look for a contradiction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "context/context.h"
#include "evaluate/evaluate.h"
#include "expression_generators.h"
#include "sign_change.h"
#include "sketch_parts.h"

namespace dervala {
namespace {

// The sign pattern of a table: "+-+", "0" for a stretch where the derivative is 0.
std::string Signs(const SignTable& table) {
  std::string signs;
  for (const SignInterval& interval : table.intervals) {
    signs += interval.sign > 0 ? '+' : interval.sign < 0 ? '-' : interval.sign == 0 ? '0' : '?';
  }
  return signs;
}

// "M" for a maximum, "m" for a minimum, "G" after a global one.
std::string Kinds(const std::vector<SketchPoint>& extrema) {
  std::string kinds;
  // A point gives one or two characters, so "mGMmG" for x^4-2*x^2 is three points: a global
  // minimum, a local maximum and a global minimum.
  for (const SketchPoint& point : extrema) {
    kinds += point.kind == PointKind::kMaximum ? "M" : "m";
    kinds += point.global ? "G" : "";
  }
  return kinds;
}

// Compares by index, so both lists must be in the same order. The tolerance is relative with a
// floor of 1: an expected 0 allows 1e-9, where a purely relative bound would allow nothing, and an
// expected 1000 allows 1e-6.
void ExpectNear(const std::vector<double>& found, const std::vector<double>& expected,
                const char* what) {
  SCOPED_TRACE(what);
  // A fatal failure here leaves only this helper, so the loop cannot run past the shorter list
  // while the caller goes on to its other checks.
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t k = 0; k < found.size(); ++k) {
    EXPECT_NEAR(found[k], expected[k], 1e-9 * std::max(1.0, std::fabs(expected[k])));
  }
}

// A template because vertical asymptotes and extrema are of different types that share only the
// need for a member x.
template <class Points>
std::vector<double> Xs(const Points& points) {
  std::vector<double> xs;
  for (const auto& point : points) {
    xs.push_back(point.x);
  }
  return xs;
}

constexpr double kPi = 3.141592653589793;

// The sketch on the range it chooses.
CurveSketch Sketch(const std::string& function) {
  return SketchCurve({.function = function, .from = std::nullopt, .to = std::nullopt});
}

// Textbook functions with their known sketches. Without a range asked for, each is sketched
// on the range the sketch chooses; every statement is compared. The language reads a
// leading sign before "^" first: the bell curve is e^(-(x^2)), as e^(-x^2) is e^(x^2).
struct Textbook {
  const char* function;
  const char* range;  // the range sketched
  // False for x+sin(x) and sin(x)/x, which go on bending beyond [-10, 10] and have no period.
  // sin(2*x) is just as endless but true, as its period carries the shown part on.
  bool whole;         // the sketch holds for all x
  const char* domain;
  Symmetry symmetry;
  const char* period;  // "" where the tree shows none
  // Empty where f has no value at 0, as for 1/x; sin(x)/x is empty too, although its limit there
  // is 1.
  std::optional<double> atZero;
  // In ascending order. A root at the end of a range that merely cuts the curve is not listed:
  // sin(2*x) on [-π, π] has no ±π, while the roots ±1 of sqrt(1-x^2) are ends of its domain and
  // are listed.
  std::vector<double> roots;
  // One infinite side is enough: e^(1/x) goes to 0 from the left of 0 and to infinity from the
  // right, and ln(x)/x has only a right side. The gap of sin(x)/x at 0 is no pole, as the limit is
  // finite.
  std::vector<double> poles;
  const char* left;  // the asymptote's equation as x → -∞ and ∞, "" for none
  const char* right;
  // Intervals part at zeros of f′ and at gaps in the domain, even where the sign stays the same:
  // x^3 gives "++", parted at 0, and 1/x gives "--", parted at its pole.
  const char* rising;  // the signs of f′ interval by interval
  // Counted separately from the signs of f′, as the intervals part at other points: x*e^(-x) turns
  // at 1 but bends the other way at 2.
  const char* convex;  // and of f″
  // Ends of the domain are not extrema: sqrt(x^2-1) reaches its least value 0 at -1 and 1, yet has
  // "" here, and the 0 shows only in its range of values.
  const char* extremaKinds;
  std::vector<double> extrema;
  // A change of bending across a pole is not an inflection, as there is no point on the curve: 1/x
  // has the signs "-+" and an empty list.
  std::vector<double> inflections;
  // Compared as text, so digits and brackets count. An open bracket marks a value that is
  // approached but not taken, as 0 in (0, 1] for 1/(x^2+1). Where whole is false, the text starts
  // with the range it speaks of.
  const char* values;  // the range of f
};

// The rows are filled by position, so a field added to Textbook, or moved in it, has to be added
// or moved in each row as well. The static table is built on the first call, and the reference
// stays valid for the rest of the run.
const std::vector<Textbook>& TextbookTable() {
  static const std::vector<Textbook> table = {
      {"x^2",
       "[-10, 10]",
       true,
       "all x",
       Symmetry::kEven,
       "",
       0,
       {0},
       {},
       "",
       "",
       "-+",
       "+",
       "mG",
       {0},
       {},
       "y \u2265 0"},
      {"x^3-3*x",
       "[-10, 10]",
       true,
       "all x",
       Symmetry::kOdd,
       "",
       0,
       {-1.7320508075688772, 0, 1.7320508075688772},
       {},
       "",
       "",
       "+-+",
       "-+",
       "Mm",
       {-1, 1},
       {0},
       "all y"},
      {"x^4-2*x^2",
       "[-10, 10]",
       true,
       "all x",
       Symmetry::kEven,
       "",
       0,
       {-1.4142135623730951, 0, 1.4142135623730951},
       {},
       "",
       "",
       "-+-+",
       "+-+",
       "mGMmG",
       {-1, 0, 1},
       {-0.5773502691896257, 0.5773502691896257},
       "y \u2265 -1"},
      {"2*x+1",
       "[-10, 10]",
       true,
       "all x",
       Symmetry::kNeither,
       "",
       1,
       {-0.5},
       {},
       "y = 2*x+1",
       "y = 2*x+1",
       "+",
       "0",
       "",
       {},
       {},
       "all y"},
      {"x^3",
       "[-10, 10]",
       true,
       "all x",
       Symmetry::kOdd,
       "",
       0,
       {0},
       {},
       "",
       "",
       "++",
       "-+",
       "",
       {},
       {0},
       "all y"},
      {"3",
       "[-10, 10]",
       true,
       "all x",
       Symmetry::kEven,
       "",
       3,
       {},
       {},
       "y = 3",
       "y = 3",
       "0",
       "0",
       "",
       {},
       {},
       "y = 3"},
      {"1/x",
       "[-10, 10]",
       true,
       "x \u2260 0",
       Symmetry::kOdd,
       "",
       std::nullopt,
       {},
       {0},
       "y = 0",
       "y = 0",
       "--",
       "-+",
       "",
       {},
       {},
       "y \u2260 0"},
      {"1/(x^2+1)",
       "[-10, 10]",
       true,
       "all x",
       Symmetry::kEven,
       "",
       1,
       {},
       {},
       "y = 0",
       "y = 0",
       "+-",
       "+-+",
       "MG",
       {0},
       {-0.5773502691896258, 0.5773502691896258},
       "y \u2208 (0, 1]"},
      {"(x^2-1)/(x^2+1)",
       "[-10, 10]",
       true,
       "all x",
       Symmetry::kEven,
       "",
       -1,
       {-1, 1},
       {},
       "y = 1",
       "y = 1",
       "-+",
       "-+-",
       "mG",
       {0},
       {-0.5773502691896258, 0.5773502691896258},
       "y \u2208 [-1, 1)"},
      {"x/(x^2-1)",
       "[-10, 10]",
       true,
       "x \u2260 -1, x \u2260 1",
       Symmetry::kOdd,
       "",
       0,
       {0},
       {-1, 1},
       "y = 0",
       "y = 0",
       "---",
       "-+-+",
       "",
       {},
       {0},
       "all y"},
      {"(x^2+1)/x",
       "[-10, 10]",
       true,
       "x \u2260 0",
       Symmetry::kOdd,
       "",
       std::nullopt,
       {},
       {0},
       "y = x",
       "y = x",
       "+--+",
       "-+",
       "Mm",
       {-1, 1},
       {},
       "y \u2264 -2 or y \u2265 2"},
      {"(x-1)^2/(x+1)",
       "[-10, 10]",
       true,
       "x \u2260 -1",
       Symmetry::kNeither,
       "",
       1,
       {1},
       {-1},
       "y = x-3",
       "y = x-3",
       "+--+",
       "-+",
       "Mm",
       {-3, 1},
       {},
       "y \u2264 -8 or y \u2265 0"},
      {"x*e^(-x)",
       "[-10, 10]",
       true,
       "all x",
       Symmetry::kNeither,
       "",
       0,
       {0},
       {},
       "",
       "y = 0",
       "+-",
       "-+",
       "MG",
       {1},
       {2},
       "y \u2264 0.36787944117144233"},
      {"x^2*e^(-x)",
       "[-10, 10]",
       true,
       "all x",
       Symmetry::kNeither,
       "",
       0,
       {0},
       {},
       "",
       "y = 0",
       "-+-",
       "+-+",
       "mGM",
       {0, 2},
       {0.5857864376269049, 3.414213562373095},
       "y \u2265 0"},
      {"e^(1/x)",
       "[-10, 10]",
       true,
       "x \u2260 0",
       Symmetry::kNeither,
       "",
       std::nullopt,
       {},
       {0},
       "y = 1",
       "y = 1",
       "--",
       "-++",
       "",
       {},
       {-0.5},
       "y > 0, y \u2260 1"},
      {"e^(-(x^2))",
       "[-10, 10]",
       true,
       "all x",
       Symmetry::kEven,
       "",
       1,
       {},
       {},
       "y = 0",
       "y = 0",
       "+-",
       "+-+",
       "MG",
       {0},
       {-0.7071067811865476, 0.7071067811865476},
       "y \u2208 (0, 1]"},
      {"ln(x)/x",
       "[0, 10]",
       true,
       "x > 0",
       Symmetry::kNeither,
       "",
       std::nullopt,
       {1},
       {0},
       "",
       "y = 0",
       "+-",
       "-+",
       "MG",
       {2.718281828459045},
       {4.4816890703380645},
       "y \u2264 0.36787944117144233"},
      {"x*ln(x)",
       "[0, 10]",
       true,
       "x > 0",
       Symmetry::kNeither,
       "",
       std::nullopt,
       {1},
       {},
       "",
       "",
       "-+",
       "+",
       "mG",
       {0.36787944117144233},
       {},
       "y \u2265 -0.36787944117144233"},
      {"ln(x^2+1)",
       "[-10, 10]",
       true,
       "all x",
       Symmetry::kEven,
       "",
       0,
       {0},
       {},
       "",
       "",
       "-+",
       "-+-",
       "mG",
       {0},
       {-1, 1},
       "y \u2265 0"},
      {"sqrt(x^2-1)",
       "[-10, 10]",
       true,
       "x \u2264 -1 or x \u2265 1",
       Symmetry::kEven,
       "",
       std::nullopt,
       {-1, 1},
       {},
       "y = -x",
       "y = x",
       "-+",
       "--",
       "",
       {},
       {},
       "y \u2265 0"},
      {"sqrt(1-x^2)",
       "[-1, 1]",
       true,
       "x \u2208 [-1, 1]",
       Symmetry::kEven,
       "",
       1,
       {-1, 1},
       {},
       "",
       "",
       "+-",
       "-",
       "MG",
       {0},
       {},
       "y \u2208 [0, 1]"},
      {"sin(x)+cos(x)",
       "[-2\u03c0, 2\u03c0]",
       true,
       "all x",
       Symmetry::kNeither,
       "2\u03c0",
       1,
       {-5 * kPi / 4, -kPi / 4, 3 * kPi / 4, 7 * kPi / 4},
       {},
       "",
       "",
       "+-+-+",
       "-+-+-",
       "MGmGMGmG",
       {-7 * kPi / 4, -3 * kPi / 4, kPi / 4, 5 * kPi / 4},
       {-5 * kPi / 4, -kPi / 4, 3 * kPi / 4, 7 * kPi / 4},
       "y \u2208 [-1.4142135623730951, 1.414213562373095]"},
      {"sin(2*x)",
       "[-\u03c0, \u03c0]",
       true,
       "all x",
       Symmetry::kOdd,
       "\u03c0",
       0,
       {-kPi / 2, 0, kPi / 2},
       {},
       "",
       "",
       "+-+-+",
       "-+-+",
       "MGmGMGmG",
       {-3 * kPi / 4, -kPi / 4, kPi / 4, 3 * kPi / 4},
       {-kPi / 2, 0, kPi / 2},
       "y \u2208 [-1, 1]"},
      {"tan(x)",
       "[-\u03c0, \u03c0]",
       true,
       "all x except x = \u03c0/2 + k\u03c0",
       Symmetry::kOdd,
       "\u03c0",
       0,
       {0},
       {-kPi / 2, kPi / 2},
       "",
       "",
       "+++",
       "+-+-",
       "",
       {},
       {0},
       "all y"},
      {"x+sin(x)",
       "[-10, 10]",
       false,
       "all x",
       Symmetry::kOdd,
       "",
       0,
       {0},
       {},
       "",
       "",
       "+++++",
       "-+-+-+-+",
       "",
       {},
       {-3 * kPi, -2 * kPi, -kPi, 0, kPi, 2 * kPi, 3 * kPi},
       "on [-10, 10]: y \u2208 [-9.45597888911063, 9.45597888911063]"},
      {"abs(x-1)+abs(x+1)",
       "[-10, 10]",
       true,
       "all x",
       Symmetry::kEven,
       "",
       2,
       {},
       {},
       "y = -2*x",
       "y = 2*x",
       "-0+",
       "000",
       "",
       {},
       {},
       "y \u2265 2"},
      {"atan(x)",
       "[-10, 10]",
       true,
       "all x",
       Symmetry::kOdd,
       "",
       0,
       {0},
       {},
       "y = -pi/2",
       "y = pi/2",
       "+",
       "+-",
       "",
       {},
       {0},
       "y \u2208 (-\u03c0/2, \u03c0/2)"},
      {"x^x",
       "[0, 10]",
       true,
       "x \u2265 0; where x < 0 only where x is whole",
       Symmetry::kNeither,
       "",
       1,
       {},
       {},
       "",
       "",
       "-+",
       "+",
       "mG",
       {0.36787944117144233},
       {},
       "y \u2265 0.6922006275553464"},
      {"sin(x)/x",
       "[-10, 10]",
       false,
       "x \u2260 0",
       Symmetry::kEven,
       "",
       std::nullopt,
       {-3 * kPi, -2 * kPi, -kPi, kPi, 2 * kPi, 3 * kPi},
       {},
       "y = 0",
       "y = 0",
       "+-+-+-",
       "+-+--+-+",
       "MmGmGM",
       {-7.725251836937707, -4.493409457909064, 4.493409457909064, 7.725251836937707},
       {-9.205840142936665, -5.940369990572712, -2.0815759778181007, 2.0815759778181007,
        5.940369990572712, 9.205840142936665},
       "on [-10, 10]: y \u2208 [-0.21723362821122166, 1)"},
      {"1/(1+e^(-x))",
       "[-10, 10]",
       true,
       "all x",
       Symmetry::kNeither,
       "",
       0.5,
       {},
       {},
       "y = 0",
       "y = 1",
       "+",
       "+-",
       "",
       {},
       {0},
       "y \u2208 (0, 1)"},
  };
  return table;
}

TEST(CurveSketch, StatesEveryPartOfTheTextbookSketches) {
  for (const Textbook& expected : TextbookTable()) {
    SCOPED_TRACE(expected.function);
    const CurveSketch sketch = Sketch(expected.function);
    // A failed sketch ends the whole test, so the rows after it are not looked at; the
    // expectations below let the loop go on.
    ASSERT_EQ(sketch.failure, 0);
    EXPECT_TRUE(sketch.chosenRange);
    // The shown texts are compared rather than the numbers, so a range in multiples of π has to be
    // written that way, as "[-2π, 2π]".
    EXPECT_EQ("[" + sketch.fromBound.shown + ", " + sketch.toBound.shown + "]", expected.range);
    EXPECT_EQ(sketch.whole, expected.whole);
    // Expected of each row, also of the two whose whole is false: a sketch can be complete on its
    // range without holding for all x.
    EXPECT_TRUE(sketch.complete);
    EXPECT_EQ(sketch.domain.shown, expected.domain);
    EXPECT_EQ(sketch.symmetry.symmetry, expected.symmetry);
    EXPECT_EQ(sketch.period.period ? sketch.period.period->shown : "", expected.period);
    // Presence is compared on its own, because the value check below runs only when both sides
    // have one and would pass over a value that is missing or uncalled for.
    EXPECT_EQ(sketch.atZero.has_value(), expected.atZero.has_value());
    if (sketch.atZero && expected.atZero) {
      EXPECT_NEAR(*sketch.atZero, *expected.atZero, 1e-12);
    }
    ExpectNear(sketch.roots, expected.roots, "roots");
    ExpectNear(Xs(sketch.vertical), expected.poles, "vertical asymptotes");
    EXPECT_EQ(sketch.left.equation, expected.left);
    EXPECT_EQ(sketch.right.equation, expected.right);
    EXPECT_EQ(Signs(sketch.monotonicity), expected.rising);
    EXPECT_EQ(Signs(sketch.convexity), expected.convex);
    EXPECT_EQ(Kinds(sketch.extrema), expected.extremaKinds);
    ExpectNear(Xs(sketch.extrema), expected.extrema, "extrema");
    ExpectNear(Xs(sketch.inflections), expected.inflections, "inflections");
    EXPECT_EQ(sketch.range.shown, expected.values);
  }
}

// What each statement rests on is said: the tree for a rational function's limits, the
// values along a sequence elsewhere, and neither for what nothing decides.
TEST(CurveSketch, SaysWhichLimitsWereFoundNumerically) {
  const struct {
    const char* function;
    bool leftNumerically;
    bool rightNumerically;
  } cases[] = {
      {"(x^2+1)/x", false, false},
      {"atan(x)", false, false},
      {"x*e^(-x)", false, true},
      {"sqrt(x^2-1)", true, true},  // its slopes and intercepts; f → ∞ by the rules
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    const CurveSketch sketch = Sketch(c.function);
    // One numerical limit among the three is enough to mark an end, since the asymptote may rest
    // on it even when the others come from the rules.
    const auto numerically = [](const EndBehaviour& end) {
      return end.value.numerically || end.slope.numerically || end.intercept.numerically;
    };
    EXPECT_EQ(numerically(sketch.left), c.leftNumerically);
    EXPECT_EQ(numerically(sketch.right), c.rightNumerically);
    const std::string text = SketchText(sketch, false);
    // Checked in both directions: the mark must appear when either end needs it and must be absent
    // when neither does, even in the text without explanations.
    EXPECT_EQ(text.find("(numerically)") != std::string::npos,
              c.leftNumerically || c.rightNumerically)
        << text;
  }
  // sin(x) has no limit, and f - x of x+sin(x) has none: no asymptote, said so.
  const CurveSketch wave = Sketch("x+sin(x)");
  // The slope f/x tends to 1, but f-x is sin(x), which keeps swinging. kNone states that there is
  // no limit, whereas kNotDecided below states that none was established.
  EXPECT_EQ(wave.right.intercept.kind, SketchLimit::Kind::kNone);
  EXPECT_EQ(wave.right.asymptote, EndBehaviour::Asymptote::kNone);
  // A limit the values do not settle on is not stated: 1/ln(ln(x)) goes to 0 too slowly.
  const CurveSketch slow = Sketch("1/ln(ln(x))");
  // Between x = 1e6 and x = 1e12 the value only falls from about 0.38 to about 0.30, so values
  // along a sequence give no ground for stating 0.
  EXPECT_EQ(slow.right.value.kind, SketchLimit::Kind::kNotDecided);
  EXPECT_EQ(slow.right.asymptote, EndBehaviour::Asymptote::kNotDecided);
}

TEST(CurveSketch, ExplainsHowEachStatementWasFound) {
  // The expected pieces carry their "\r\n", so they also fix the line breaks. The numbers follow
  // from the function: f′(2) = 3*4-3 = 9 and f(-1) = -1+3 = 2.
  const std::string odd = SketchText(Sketch("x^3-3*x"), true);
  for (const char* words :
       {"Symmetry: odd\r\n  f(-x) = 3*x-x^3 = -f(x), so f is odd",
        "Monotonicity: f\u2032(x) = 3*x^2-3\r\n",
        "  (1, \u221e): f\u2032 > 0, rising (f\u2032(2) = 9)\r\n", "f is a rational function",
        "Extrema:\r\n  maximum x = -1, f(x) = 2 (local)\r\n"}) {
    EXPECT_NE(odd.find(words), std::string::npos) << words << "\n" << odd;
  }
  const std::string neither = SketchText(Sketch("e^(1/x)"), true);
  EXPECT_NE(neither.find("f is neither even nor odd"), std::string::npos) << neither;
  EXPECT_NE(neither.find("(numerically)"), std::string::npos) << neither;
}

TEST(CurveSketch, WritesLatexInAsciiWithTheSignTablesAsArrays) {
  for (const char* function : {"x^3-3*x", "tan(x)", "e^(1/x)", "sqrt(x^2-1)"}) {
    SCOPED_TRACE(function);
    const std::string latex = SketchLatex(Sketch(function), true);
    // The cast matters where char is signed: a byte of a UTF-8 sequence would then be negative and
    // pass the comparison with 0x80.
    EXPECT_TRUE(std::all_of(latex.begin(), latex.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    // Equal counts of braces and an even count of "$" are a cheap test for groups and maths left
    // open; they say nothing about the order.
    EXPECT_EQ(std::count(latex.begin(), latex.end(), '{'),
              std::count(latex.begin(), latex.end(), '}'));
    EXPECT_EQ(std::count(latex.begin(), latex.end(), '$') % 2, 0);
    EXPECT_NE(latex.find("\\begin{array}"), std::string::npos);
    EXPECT_NE(latex.find("\\end{description}"), std::string::npos);
  }
  // The text fonts set "<" and ">" as other signs: in words they stand as maths.
  const std::string words = SketchLatex(Sketch("x^x"), true);
  // x^x is used because its domain needs words around a comparison: "where x < 0 only where x is
  // whole".
  EXPECT_NE(words.find("where x $<$ 0"), std::string::npos) << words;
  EXPECT_EQ(words.find(" < "), std::string::npos) << words;
}

TEST(CurveSketch, KeepsToTheRangeAskedFor) {
  const CurveSketch sketch = SketchCurve({.function = "x^3-3*x", .from = 0.0, .to = 2.0});
  EXPECT_FALSE(sketch.chosenRange);
  // The curve goes on outside [0, 2], so what is said of this stretch cannot stand for all x.
  EXPECT_FALSE(sketch.whole);
  // The first interval includes the bound asked for and stops short of 1, where f′ = 3*x^2-3 is 0.
  EXPECT_EQ(IntervalShown(sketch.monotonicity.intervals.front().span), "[0, 1)");
  // The values come from f(0) = 0, f(1) = -2 and f(2) = 2: the least lies at the turning point
  // inside, the greatest at an end.
  EXPECT_EQ(sketch.range.shown, "on [0, 2]: y \u2208 [-2, 2]");
  // The domain, the symmetry and the limits hold for all x whatever the range.
  EXPECT_EQ(sketch.domain.shown, "all x");
  EXPECT_EQ(sketch.symmetry.symmetry, Symmetry::kOdd);
  EXPECT_EQ(sketch.right.value.kind, SketchLimit::Kind::kPlusInfinity);
}

TEST(CurveSketch, FailsWithTheMessageOfADerivativeThatCannotBeFormed) {
  // The failure comes back as a code in the sketch, not as an exception, so callers have to look
  // at it before they use the other fields.
  EXPECT_EQ(Sketch("x/0").failure, kDivideByZero);
}

TEST(IntervalsShown, WritesTheDomainsAsACourseDoes) {
  // An infinite bound is passed as not included, as no x reaches it; the expected texts close it
  // with a round bracket.
  const SketchBound minusInfinity = analysis::BoundAt(-analysis::kUnbounded, false);
  const SketchBound infinity = analysis::BoundAt(analysis::kUnbounded, false);
  const auto at = [](double x, bool included) { return analysis::BoundAt(x, included); };
  // Of the two texts, only the one with the sign π turns up in the expected wording.
  const PeriodicPoints poles{{}, {}, "\u03c0/2 + k\u03c0", "pi/2+k*pi"};
  // The wording depends on the gaps. Two intervals that miss a single point become one condition
  // and an exception, so (0, 1) and (1, ∞) give "x > 0, x ≠ 1"; two closed half-lines are joined
  // by "or"; the three intervals with a wider gap are written as a union, although they also miss
  // the single point 1.
  const struct {
    std::vector<SketchInterval> intervals;
    const PeriodicPoints* excluded;
    const char* shown;
  } cases[] = {
      {{{minusInfinity, infinity}}, nullptr, "all x"},
      {{{minusInfinity, infinity}}, &poles, "all x except x = \u03c0/2 + k\u03c0"},
      {{{minusInfinity, at(0, false)}, {at(0, false), infinity}}, nullptr, "x \u2260 0"},
      {{{at(0, false), infinity}}, nullptr, "x > 0"},
      {{{at(1, true), infinity}}, &poles, "x \u2265 1, x \u2260 \u03c0/2 + k\u03c0"},
      {{{at(-1, false), at(1, false)}}, nullptr, "x \u2208 (-1, 1)"},
      {{{minusInfinity, at(-1, true)}, {at(1, true), infinity}},
       nullptr,
       "x \u2264 -1 or x \u2265 1"},
      {{{at(0, false), at(1, false)}, {at(1, false), infinity}}, nullptr, "x > 0, x \u2260 1"},
      {{{minusInfinity, at(-1, false)}, {at(0, false), at(1, false)}, {at(1, false), infinity}},
       nullptr,
       "x \u2208 (-\u221e, -1) \u222a (0, 1) \u222a (1, \u221e)"},
      {{{at(2, true), at(2, true)}}, nullptr, "x = 2"},
      {{}, nullptr, "no x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(IntervalsShown(c.intervals, "x", c.excluded), c.shown);
  }
}

// Properties over generated expressions: what the sketch states holds at points it did
// not choose.
class SketchProperties : public ::testing::Test {
 protected:
  // The seed is fixed and the generator is local, so each test gets the same 40 inputs: 8 chosen
  // for their poles, domain ends or oscillation, then 32 random ones.
  static std::vector<std::string> Inputs() {
    std::mt19937 random(20240611);
    std::vector<std::string> inputs{"x^3-3*x",   "tan(x)",        "x*e^(-x)",   "e^(1/x)",
                                    "1/(x^2-4)", "sqrt(x)*ln(x)", "abs(x)-x^2", "x^2*sin(1/x)"};
    while (inputs.size() < 40) {
      inputs.push_back(RandomExpression(random, 3));
    }
    return inputs;
  }
};

TEST_F(SketchProperties, AFunctionProvedEvenOrOddAgreesAtAHundredPoints) {
  for (const std::string& input : Inputs()) {
    const CurveSketch sketch = Sketch(input);
    // Only a proved symmetry is held to account; the sign below then takes whatever is not odd as
    // even.
    if (!sketch.symmetry.proved) {
      continue;
    }
    SCOPED_TRACE(input);
    const PointEvaluator f(input, 32);
    const double sign = sketch.symmetry.symmetry == Symmetry::kOdd ? -1 : 1;
    for (int k = 1; k <= 100; ++k) {
      // The steps shrink from about 0.17 to 0.03, so the points run from 0.172 to 10.2 without
      // repeating or falling on a regular grid, where a periodic function could agree by chance.
      const double x = 0.173 * k - 0.0071 * k * k / 10;
      const analysis::BoundedSample at = analysis::BoundedAt(f, x);
      const analysis::BoundedSample mirror = analysis::BoundedAt(f, -x);
      // The domain must be symmetric too: a value on one side with none on the other already
      // breaks the symmetry.
      ASSERT_EQ(std::isnan(at.value), std::isnan(mirror.value)) << x;
      if (!std::isnan(at.value)) {
        // Both values carry an error bound, so their difference may reach the sum of the two; the
        // factor 2 and the relative 1e-12 leave room for rounding in the comparison itself.
        EXPECT_LE(std::fabs(mirror.value - sign * at.value),
                  2 * (at.error + mirror.error) + 1e-12 * std::max(1.0, std::fabs(at.value)))
            << x;
      }
    }
  }
}

TEST_F(SketchProperties, EverySignHoldsAtItsSampleAndAtTheEndsOfItsInterval) {
  for (const std::string& input : Inputs()) {
    SCOPED_TRACE(input);
    const CurveSketch sketch = Sketch(input);
    if (sketch.failure < 0) {
      continue;
    }
    for (const SignTable* table : {&sketch.monotonicity, &sketch.convexity}) {
      // The derivative is evaluated from the text the table carries, so a sign that belongs to
      // another expression than the one shown would be found out.
      const PointEvaluator derivative(table->derivative, 32);
      for (const SignInterval& interval : table->intervals) {
        if (interval.sign == kSignNotDecided) {
          continue;
        }
        const double low = interval.span.low.value;
        const double high = interval.span.high.value;
        // Just inside each end: a millionth of the width, or far out on an unbounded side.
        const double width = std::isfinite(high - low) ? high - low : 1;
        // On an unbounded side the point goes far out but has to stay inside the interval. For (1,
        // ∞) the points are 1.000001 and 1000001; for (-∞, -5) the lower one is -1000005, as -1e6
        // alone need not lie below every upper end.
        const double inLow = std::isfinite(low) ? low + 1e-6 * width : std::min(-1e6, high - 1e6);
        const double inHigh = std::isfinite(high) ? high - 1e-6 * width : std::max(1e6, low + 1e6);
        for (const double x : {interval.sample, inLow, inHigh}) {
          const int sign = analysis::SureSign(analysis::BoundedAt(derivative, x));
          // A sign of 0 is let through, because close to an end the derivative can be too small
          // for its error bound to settle the sign. Only the opposite sign is a contradiction.
          EXPECT_TRUE(sign == 0 || sign == interval.sign)
              << table->derivative << " at " << x << " in " << IntervalShown(interval.span);
        }
        // The interval's own sample gets no such allowance: it is the point given as evidence, so
        // its sign must be sure.
        EXPECT_EQ(analysis::SureSign(analysis::BoundedAt(derivative, interval.sample)),
                  interval.sign)
            << "the sample shows the sign";
      }
    }
  }
}

TEST_F(SketchProperties, EveryStatedLimitIsApproachedByTheValues) {
  for (const std::string& input : Inputs()) {
    SCOPED_TRACE(input);
    const CurveSketch sketch = Sketch(input);
    if (sketch.failure < 0) {
      continue;
    }
    const PointEvaluator f(input, 32);
    const auto value = [&](double x) { return analysis::BoundedAt(f, x).value; };
    // Nearer the end, nearer the limit; an infinite one grows, keeping its sign.
    const auto approached = [&](const SketchLimit& limit, double near, double nearer) {
      const double a = value(near);
      const double b = value(nearer);
      // No value at one of the points gives nothing to compare. This happens where f is undefined
      // on that side, as for sqrt(x)*ln(x) far to the left.
      if (std::isnan(a) || std::isnan(b)) {
        return;
      }
      if (limit.Finite()) {
        // The nearer point may not be farther from the limit than the first, apart from rounding,
        // and must also lie within a hundredth of it; the first condition alone would accept
        // values that stand still elsewhere.
        EXPECT_LE(std::fabs(b - limit.value),
                  std::fabs(a - limit.value) + 1e-9 * std::max(1.0, std::fabs(limit.value)))
            << near << " " << nearer;
        EXPECT_LE(std::fabs(b - limit.value), 1e-2 * std::max(1.0, std::fabs(limit.value)));
      } else if (limit.Infinite()) {
        const double sign = limit.kind == SketchLimit::Kind::kPlusInfinity ? 1 : -1;
        EXPECT_GT(sign * b, 0);
        EXPECT_GT(std::fabs(b), 1e3);
      }
    };
    for (const EndBehaviour* end : {&sketch.left, &sketch.right}) {
      // The direction carries the sign of the side, so one call serves both ends.
      approached(end->value, end->direction * 1e6, end->direction * 1e12);
    }
    for (const VerticalAsymptote& pole : sketch.vertical) {
      // The steps grow with the position, since a fixed 1e-10 would be lost in the spacing of
      // doubles at large x. At the pole 2 of 1/(x^2-4) the nearer step is 2e-10, which gives about
      // 1.25e9, well above the 1e3 asked for.
      const double size = std::max(1.0, std::fabs(pole.x));
      approached(pole.left, pole.x - 1e-5 * size, pole.x - 1e-10 * size);
      approached(pole.right, pole.x + 1e-5 * size, pole.x + 1e-10 * size);
    }
  }
}

}  // namespace
}  // namespace dervala
