#pragma once

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tidy/tidy.h"

// The curve sketch of a function, as a calculus course asks for it: domain, symmetry and
// period, intercepts, asymptotes, the sign tables of f′ and f″, extrema, inflections and
// range, each with how it was found (sketch_text.h writes it). Each statement rests on the
// tree (tidy/tree_facts.h, true for every x), on the analysis of a range (analysis.h), or on
// values along a settling sequence (marked "numerically"); what none decides is said to be
// not decided. Every search has a fixed number of steps.
namespace dervala {

enum class PointKind;

struct SketchRequest {
  std::string_view function;
  // The range to analyse, both or neither. Without one the sketch chooses it: [-10, 10]
  // widened to hold every root, pole and turn that the tree bounds (for a rational f),
  // narrowed to the domain, or two periods [-T, T] of a periodic f.
  std::optional<double> from;
  std::optional<double> to;
};

// An end of an interval: a number or ±∞ (an infinite value).
struct SketchBound {
  double value = 0;
  std::string shown;  // "-1", "π/2", "1.4142135623730951", "∞", "-∞"
  bool included = false;
  std::string text;  // in the language, "pi/2"; empty for ±∞
};

struct SketchInterval {
  SketchBound low;
  SketchBound high;
};

// "x ≠ 0", "x > 0", "x ∈ (-1, 1)", "x ≤ -1 or x ≥ 1", "all x" for the intervals of
// `variable` (a single point is "x = 2"); `excluded` adds ", x ≠ π/2 + kπ" (or "all x except
// x = π/2 + kπ").
std::string IntervalsShown(const std::vector<SketchInterval>& intervals, std::string_view variable,
                           const PeriodicPoints* excluded = nullptr);
// "(-1, 1]", "(-∞, 0)".
std::string IntervalShown(const SketchInterval& interval);

struct SketchDomain {
  bool decided = false;
  // The intervals hold for all x; otherwise for the range only, where a condition's roots
  // were found by the analysis and the tree tells nothing beyond.
  bool whole = false;
  std::vector<SketchInterval> intervals;   // where f has a value, in order
  std::optional<PeriodicPoints> excluded;  // and x ≠ offset + k*step besides
  std::vector<std::string> conditions;     // what the tree asks: "x ≠ 0", "x^2-1 ≥ 0"
  // Points of the domain that the intervals leave out: a power with a base below 0 and a
  // whole exponent ("where x < 0 only where x is whole").
  std::string isolated;
  std::string shown;
};

enum class Symmetry { kEven, kOdd, kNeither, kNotDecided };

struct SketchSymmetry {
  Symmetry symmetry = Symmetry::kNotDecided;
  bool proved = false;   // from the tree: f(-x) formed and compared with f(x)
  std::string mirrored;  // f(-x), as the algebra formed it
  int checked = 0;       // sample points x where f(-x) was compared with f(x)
  // For "neither": an x where f(-x) ≠ f(x) and one where f(-x) ≠ -f(x) (NaN where f has
  // no value).
  double notEvenAt = std::numeric_limits<double>::quiet_NaN();
  double notOddAt = std::numeric_limits<double>::quiet_NaN();
};

struct SketchPeriod {
  std::optional<ExactNumber> period;  // shown by the tree and checked
  int checked = 0;
  bool contradicted = false;  // the tree's period failed at a sample point (not stated)
};

// A limit, from the tree or found numerically.
struct SketchLimit {
  enum class Kind { kNotDecided, kFinite, kPlusInfinity, kMinusInfinity, kNone };
  Kind kind = Kind::kNotDecided;  // kNone: it has no limit (it oscillates, or repeats)
  double value = std::numeric_limits<double>::quiet_NaN();
  std::string shown;  // "1", "π/2", "0.5"
  std::string text;   // in the language: "pi/2"
  bool numerically = false;
  // Numerically: the x where the values settled or last grew, the value there and how
  // far it may be from the limit. From the tree: the rules that carried it.
  double at = 0;
  double atValue = 0;
  double uncertainty = 0;
  std::vector<std::string> rules;
  bool Finite() const { return kind == Kind::kFinite; }
  bool Infinite() const { return kind == Kind::kPlusInfinity || kind == Kind::kMinusInfinity; }
};

struct VerticalAsymptote {
  double x = 0;
  std::string shown;
  SketchLimit left;  // kNotDecided with leftValues false where f has no values there
  SketchLimit right;
  bool leftValues = true;
  bool rightValues = true;
};

// Where f goes as x → -∞ (direction -1) or x → ∞ (1), and its asymptote there.
struct EndBehaviour {
  int direction = 1;
  bool reached = false;   // the domain reaches that far
  SketchLimit value;      // of f
  SketchLimit slope;      // of f/x, where f → ±∞
  SketchLimit intercept;  // of f - m*x, where m is finite and not 0
  enum class Asymptote { kNotDecided, kNone, kHorizontal, kOblique };
  Asymptote asymptote = Asymptote::kNotDecided;
  std::string equation;       // "y = 1", "y = x+1", "y = pi/2", in the language
  std::string equationShown;  // for reading: "y = π/2"
  bool periodic = false;      // no limit: f repeats and is not constant
};

// The sign of f′ or f″ on one interval, with the sample that shows it.
struct SignInterval {
  SketchInterval span;
  int sign = 0;  // 1, -1, 0 (0 within its rounding all through), or kSignNotDecided
  double sample = 0;
  double value = 0;          // the derivative at the sample
  bool numerically = false;  // the interval reaches beyond the range: its sign there rests
                             // on samples to 1e300
};
inline constexpr int kSignNotDecided = 2;

struct SignTable {
  int order = 1;  // f′ or f″
  std::string derivative;
  std::string tidy;  // its tidy form with its notes, where one is shown; else empty
  std::vector<SignInterval> intervals;
  bool decided = false;  // every interval has its sign
};

struct SketchPoint {
  PointKind kind{};
  double x = 0;
  double value = 0;
  bool global = false;  // extrema: the largest or smallest value over the range or all x
};

struct SketchRange {
  bool decided = false;
  bool numerically = false;  // a limit found numerically bounds it
  std::vector<SketchInterval> intervals;
  std::string shown;
  // How it was found: each piece of x where f is continuous, and the values it takes or
  // nears there.
  std::vector<std::pair<SketchInterval, SketchInterval>> pieces;
};

// How the range analysed came about.
enum class RangeChoice {
  kAsked,
  kDefault,    // [-10, 10]
  kWidened,    // widened to hold what the tree bounds
  kTwoPeriods  // [-T, T]
};

struct CurveSketch {
  int failure = 0;  // 0, or the code of the derivative that could not be formed
  std::string function;
  std::string first;  // f′ and f″, as diff --order forms them
  std::string second;
  // The range analysed, and whether the sketch chose it.
  double from = 0;
  double to = 0;
  SketchBound fromBound;  // the same, with their exact forms: "-2π"
  SketchBound toBound;
  bool chosenRange = false;
  RangeChoice choice = RangeChoice::kAsked;
  double reach = 0;       // kWidened: the largest bound held
  bool narrowed = false;  // the range ends where the domain does
  // The sign tables, extrema and range hold for the whole domain: beyond the range the
  // tree bounds every root and turn (a rational f), or the signs and limits there were
  // checked numerically, or f repeats.
  bool whole = false;
  bool wholeNumerically = false;
  bool complete = true;  // the analysis of the range told every sign change apart
  TreeFacts facts;
  SketchDomain domain;
  SketchSymmetry symmetry;
  SketchPeriod period;
  std::optional<double> atZero;  // f(0), where it has a value
  int atZeroCode = 0;
  std::vector<double> roots;
  bool rootsWhole = false;  // no roots beyond the range
  std::vector<VerticalAsymptote> vertical;
  EndBehaviour left;
  EndBehaviour right;
  SignTable monotonicity;
  SignTable convexity;
  std::vector<SketchPoint> extrema;
  std::vector<SketchPoint> inflections;
  SketchRange range;
};

CurveSketch SketchCurve(const SketchRequest& request);

}  // namespace dervala
