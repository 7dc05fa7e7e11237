#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "function_derivatives.h"
#include "plot_marks.h"

// Where the shown functions meet, for the marks: the intersections of every pair (the
// roots of f - g as IntersectionFinder finds them, touches among them) over the visible
// range, each pair's finder kept while both functions stay as they are, so that a slider
// that moves one function forms again only the pairs it belongs to.
namespace dervala {

class IntersectionMarks {
 public:
  // A shown function: its index in the plot's list and what the marks know of it.
  struct Shown {
    std::size_t index = 0;
    FunctionDerivatives* derivatives = nullptr;
  };

  // The pairs of `shown`, in its order, found over [from, to] in `columns` columns one
  // after the other while the clock is before `until`; true when every pair is found.
  // Pairs of functions no longer shown are dropped.
  bool Find(const std::vector<Shown>& shown, double from, double to, int columns,
            std::chrono::steady_clock::time_point until);

  // The marks of the pairs found, one group a pixel and pair, labelled "f and g meet" (or
  // "touch"); a stretch where two coincide, and a pair whose list is incomplete, go in
  // `note` ("f and g coincide from x = -1 to x = 1").
  void AddMarks(const PlotFrame& frame, std::vector<MarkGroup>& groups, std::string& note) const;

 private:
  struct Pair {
    std::string f;  // the two texts as they are evaluated, which the finder is of
    std::string g;
    std::size_t fIndex = 0;
    std::size_t gIndex = 0;
    // What the marks know of each, during a Find only.
    FunctionDerivatives* first = nullptr;
    FunctionDerivatives* second = nullptr;
    bool refused = false;  // no finder: either text has no analysis, or f - g is too long
    std::unique_ptr<IntersectionFinder> finder;  // formed when first searched
    std::chrono::steady_clock::duration cost{};  // how long its last search took
    int waited = 0;                              // the searches that had no time for it
    bool found = false;
    double from = 0;
    double to = 0;
    int columns = 0;
    Intersections points;
  };
  std::vector<Pair> m_pairs;
};

}  // namespace dervala
