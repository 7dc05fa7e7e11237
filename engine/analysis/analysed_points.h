#pragma once

#include <optional>
#include <string>
#include <vector>

// What the analysis of a range finds, as plain data (analysis.h says how).
namespace dervala {

// f as plotted and its derivatives, each formed from the one before as Differentiate
// forms it (CalculateAndDifferentiate of an order).
struct AnalysedTexts {
  std::string function;
  std::string first;
  std::string second;
  // Newton steps on roots of f″ use it; without it they are secant steps.
  std::optional<std::string> third;
};

// A hole is a point where f has no value but a limit, the same from both sides (sin(x)/x
// at 0): `value` holds the limit.
enum class PointKind { kRoot, kMinimum, kMaximum, kInflection, kPole, kJump, kHole };

// How a point was found, in the terms a student can check by hand.
struct PointSearch {
  enum class Way {
    kSignChange,  // the watched function changes sign between two samples: narrowed
    kZeroSample,  // the watched function is exactly 0 at a sample, of opposite signs beside
    kEndZero,     // f is exactly 0 at a sample at the end of the range or of its domain
    kTouch,       // f touches zero where f′ changes sign: the extremum there, `order` 1
    kStep,        // f changes over a column by more than its slope allows: halved down
    kNoValue,     // f has no value at a sample but has values beside it
    kDomainEnd,   // f has values at one sample and none at the next: followed to its end
    kOverflow,    // f's values are too large for a double at a stretch of samples
  };
  Way way = Way::kSignChange;
  int order = 0;  // the watched function: 0 for f, 1 for f′, 2 for f″
  // The samples between which the change was seen (for kZeroSample, the samples beside
  // the zero; for kEndZero, both the one sample beside it).
  double left = 0;
  double leftValue = 0;
  double right = 0;
  double rightValue = 0;
  int newtonSteps = 0;         // on the text of the next derivative, or secant steps without it
  int bisectionSteps = 0;      // of the narrowing of a sign change
  bool secant = false;         // no text of the next derivative: secant steps instead of Newton's
  bool watchedBreaks = false;  // the watched function jumps or has a pole there itself
};

struct MarkedPoint {
  PointKind kind = PointKind::kRoot;
  double x = 0;
  // f(x); for a pole or a jump, f just left and just right of x (NaN where it has none)
  double value = 0;
  double left = 0;
  double right = 0;
  PointSearch search;
};

struct Analysis {
  // Every point found, in the order of x; at one x a root comes before an extremum.
  std::vector<MarkedPoint> points;
  // False where f, f′ or f″ changes sign in more places than the columns, refined within
  // their budget, can tell apart, so that `points` lists some of them only.
  bool complete = true;
};

}  // namespace dervala
