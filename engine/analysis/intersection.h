#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysed_points.h"

// Where two curves meet: the roots of h = f - g over a range, judged as analysis.h judges
// roots. f and g are evaluated apart and then subtracted, so h's rounding bound is theirs and
// the subtraction's. A sign change of h where it is continuous is a crossing; 0 without one a
// touch; one across a pole or jump of f or g is no meeting (1/x and 0 at 0); h within its
// error of 0 at neighbouring samples is a stretch where they coincide (sin(x)^2+cos(x)^2 and
// 1); more sign changes than the columns tell apart make the list incomplete.
namespace dervala {

class FunctionAnalyser;

enum class IntersectionKind {
  kCrossing,     // f - g changes sign, or reaches 0 at an end of the range or of its domain
  kTouch,        // f - g reaches 0 without changing sign
  kCoincidence,  // f - g is 0 within rounding over a stretch of samples
};

struct Intersection {
  IntersectionKind kind = IntersectionKind::kCrossing;
  double x = 0;  // where they meet; for a coincidence, where the stretch begins
  double y = 0;  // f(x)
  // f(x) - g(x), within rounding of 0.
  double difference = 0;
  // A coincidence: where the stretch ends, and f there.
  double endX = 0;
  double endY = 0;
  // A crossing or a touch: the root of f - g as the analysis found it.
  MarkedPoint root;
};

struct Intersections {
  std::vector<Intersection> points;  // in the order of x
  // False where f - g changes sign in more places than the columns can tell apart.
  bool complete = true;
};

// The intersections of two functions, prepared once for analyses of many ranges: the
// window keeps one for each pair of functions shown, made again when a parameter moves
// (the analysers then are), and the command line one for its pair.
class IntersectionFinder {
 public:
  // Neither analyser need outlive the finder.
  IntersectionFinder(const FunctionAnalyser& f, const FunctionAnalyser& g);
  ~IntersectionFinder();
  IntersectionFinder(IntersectionFinder&&) noexcept;
  IntersectionFinder& operator=(IntersectionFinder&&) noexcept;

  // The points in [from, to], sampled in `columns` columns as FunctionAnalyser::Analyse
  // samples them.
  Intersections Find(double from, double to, int columns) const;
  // h = f - g and its derivatives as texts: "(f)-(g)", "(f′)-(g′)", ...
  const AnalysedTexts& DifferenceTexts() const;
  // Whether some finite x fails for length alone in h, h′ or h″ (PointEvaluator's
  // MayBeTooLong): a caller refuses the pair then, as it refuses such a function.
  bool MayBeTooLong() const;

 private:
  struct Prepared;
  std::unique_ptr<Prepared> m_pPrepared;
};

// "intersection", "touch" or "coincide".
std::string_view IntersectionKindName(IntersectionKind kind);

// One point as the command line lists it: "intersection x = 1, y = 1", "touch x = 1,
// y = 1", "coincide from x = -1 to x = 1". Numbers in their shortest exact form.
std::string IntersectionLine(const Intersection& intersection);

// How it was found, in lines ending in "\r\n": h and its text, then for a crossing or a
// touch the analysis's account of the root of h (ExplainPoint, with h for f) and f there;
// for a coincidence the stretch where h is 0 within its rounding.
std::string ExplainIntersection(const Intersection& intersection, const AnalysedTexts& difference);

}  // namespace dervala
