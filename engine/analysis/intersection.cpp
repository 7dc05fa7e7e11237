/*
 * Finds where two curves meet by studying their difference h. Construction prepares h's analyser
 * and an evaluator of f once; each search then takes the roots of h, reads f there for y, and
 * scans the same range for stretches where h is 0 within its rounding. Roots inside a stretch give
 * way to it, and the rest is sorted by x. The functions at the end turn one result into text, and
 * need the kind and the root that the search stored in it.
 */
#include "intersection.h"

#include <algorithm>
#include <cmath>

#include "analysis.h"
#include "language/language.h"
#include "sign_change.h"

namespace dervala {

namespace {

// The stretches of samples where h has a value that is 0 within its rounding, two samples
// at least: f and g cannot be told apart there. y is f at each end.
void AddCoincidences(const PointEvaluator& difference, const PointEvaluator& f, double from,
                     double to, int columns, std::vector<Intersection>& points) {
  // A sample without a value fails here too, so a gap in h ends a stretch just as a sure sign
  // does.
  const auto zero = [&](double x) {
    const analysis::BoundedSample sample = analysis::BoundedAt(difference, x);
    return analysis::Defined({sample.x, sample.value}) && analysis::SureSign(sample) == 0;
  };
  const auto add = [&](double first, double last) {
    Intersection& stretch = points.emplace_back();
    stretch.kind = IntersectionKind::kCoincidence;
    stretch.x = first;
    stretch.endX = last;
    // ValueAt leaves its output alone when it fails, so NaN stays where f has no value and Number
    // writes it as "no value".
    stretch.y = stretch.endY = std::numeric_limits<double>::quiet_NaN();
    analysis::ValueAt(f, first, stretch.y);
    analysis::ValueAt(f, last, stretch.endY);
    double value = 0;
    stretch.difference = analysis::ValueAt(difference, first, value) ? value : 0.0;
  };
  const auto count = static_cast<std::size_t>(columns);
  std::size_t run = 0;  // the samples in the stretch that ends at the sample before k
  double first = 0;
  double last = 0;
  // Runs over the columns + 1 edges. With 4 columns over [0, 4] and h zero at 1, 2 and 3, the run
  // reaches 3 and the sample at 4 closes the stretch from 1 to 3.
  for (std::size_t k = 0; k <= count; ++k) {
    // The last column edge may round a unit beyond the range's end.
    const double x = std::min(analysis::ColumnX(from, to, k, columns), to);
    if (zero(x)) {
      first = run == 0 ? x : first;
      last = x;
      ++run;
      continue;
    }
    // One zero sample alone is no stretch; a meeting there can only come from the roots of h.
    if (run >= 2) {
      add(first, last);
    }
    run = 0;
  }
  // A stretch that reaches the right end has no later sample to close it.
  if (run >= 2) {
    add(first, last);
  }
}

std::string Number(double value) { return std::isnan(value) ? "no value" : RoundTripNumber(value); }

}  // namespace

// Holds its own copy of f's evaluator beside h's analyser, which is why the finder can outlive
// both arguments.
struct IntersectionFinder::Prepared {
  FunctionAnalyser difference;
  PointEvaluator f;
};

IntersectionFinder::IntersectionFinder(const FunctionAnalyser& f, const FunctionAnalyser& g)
    : m_pPrepared(std::make_unique<Prepared>(
          Prepared{FunctionAnalyser::Difference(f, g), *f.Evaluator(0)})) {}

// Defined here because the unique_ptr needs Prepared to be complete to destroy it.
IntersectionFinder::~IntersectionFinder() = default;
IntersectionFinder::IntersectionFinder(IntersectionFinder&&) noexcept = default;
IntersectionFinder& IntersectionFinder::operator=(IntersectionFinder&&) noexcept = default;

const AnalysedTexts& IntersectionFinder::DifferenceTexts() const {
  return m_pPrepared->difference.Texts();
}

// Orders 0, 1 and 2 are h and its first two derivatives.
bool IntersectionFinder::MayBeTooLong() const {
  for (int order = 0; order < 3; ++order) {
    if (m_pPrepared->difference.Evaluator(order)->MayBeTooLong()) {
      return true;
    }
  }
  return false;
}

Intersections IntersectionFinder::Find(double from, double to, int columns) const {
  Intersections found;
  // An unusable range or column count gives an empty list that still counts as complete.
  if (!std::isfinite(from) || !std::isfinite(to) || !(from < to) || columns < 1) {
    return found;
  }
  // Capped before both passes, so the roots and the stretches come from the same number of
  // columns.
  columns = std::min(columns, analysis::kMostColumns);
  const Analysis analysis = m_pPrepared->difference.Analyse(from, to, columns);
  found.complete = analysis.complete;
  for (const MarkedPoint& point : analysis.points) {
    if (point.kind != PointKind::kRoot) {
      continue;
    }
    Intersection meeting;
    meeting.kind = point.search.way == PointSearch::Way::kTouch ? IntersectionKind::kTouch
                                                                : IntersectionKind::kCrossing;
    meeting.x = point.x;
    // A meeting needs a y, so a root of h where f yields no finite value is dropped.
    if (!analysis::ValueAt(m_pPrepared->f, point.x, meeting.y)) {
      continue;
    }
    meeting.y += 0.0;  // no -0
    meeting.difference = point.value;
    meeting.endX = point.x;
    meeting.endY = meeting.y;
    meeting.root = point;
    found.points.push_back(meeting);
  }
  std::vector<Intersection> stretches;
  AddCoincidences(*m_pPrepared->difference.Evaluator(0), m_pPrepared->f, from, to, columns,
                  stretches);
  // Where f and g cannot be told apart, the stretch says that they meet.
  std::erase_if(found.points, [&](const Intersection& point) {
    // Both ends count: a stretch from -1 to 1 swallows a root at 1 but leaves one at 1.2.
    return std::any_of(stretches.begin(), stretches.end(), [&](const Intersection& stretch) {
      return point.x >= stretch.x && point.x <= stretch.endX;
    });
  });
  found.points.insert(found.points.end(), stretches.begin(), stretches.end());
  std::stable_sort(found.points.begin(), found.points.end(),
                   [](const Intersection& a, const Intersection& b) { return a.x < b.x; });
  return found;
}

std::string_view IntersectionKindName(IntersectionKind kind) {
  switch (kind) {
    case IntersectionKind::kCrossing:
      return "intersection";
    case IntersectionKind::kTouch:
      return "touch";
    case IntersectionKind::kCoincidence:
      return "coincide";
  }
  // Reached only by a value outside the enumerators.
  return {};
}

std::string IntersectionLine(const Intersection& intersection) {
  const std::string name(IntersectionKindName(intersection.kind));
  if (intersection.kind == IntersectionKind::kCoincidence) {
    return name + " from x = " + Number(intersection.x) + " to x = " + Number(intersection.endX);
  }
  return name + " x = " + Number(intersection.x) + ", y = " + Number(intersection.y);
}

// The texts must come from the finder that produced the point, or the account would describe
// another h.
std::string ExplainIntersection(const Intersection& intersection, const AnalysedTexts& difference) {
  std::string text = "h(x) = f(x) - g(x) = " + difference.function + "\r\n";
  switch (intersection.kind) {
    case IntersectionKind::kCoincidence:
      return text +
             "h is 0 within its rounding at every sample from x = " + Number(intersection.x) +
             " to x = " + Number(intersection.endX) + ": f and g cannot be told apart there\r\n";
    case IntersectionKind::kCrossing:
      return text + ExplainPoint(intersection.root, difference, "h") +
             "so f and g meet at x = " + Number(intersection.x) +
             ", where f(x) = " + Number(intersection.y) + "\r\n";
    case IntersectionKind::kTouch:
      return text + ExplainPoint(intersection.root, difference, "h") +
             "so f and g touch at x = " + Number(intersection.x) +
             " without crossing, where f(x) = " + Number(intersection.y) + "\r\n";
  }
  return text;
}

}  // namespace dervala
