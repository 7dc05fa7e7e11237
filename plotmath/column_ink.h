#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "curve_sampling.h"
#include "evaluate/evaluate.h"

// What the modern drawing inks of a curve in each pixel column: spans of the values taken
// over the column's x, each drawn a pixel wider at either end. Over an unbroken part, the
// span runs from the least to the most value certainly taken, and parts are halved until
// the interval bounds (with the derivative's, from either end) hold every value within a
// pixel of it: many turns make a solid band. A run of columns where the derivative keeps
// its sign, or the values stay within a pixel, is told from its ends at once. What no
// halving tells (a pole, a jump, the domain's end, no prepared program) is inked from the
// curve as TraceCurve lays it.
namespace dervala {

struct ValueSpan {
  double low = 0;
  double high = 0;
};

// The spans of columns one after another, in two arrays instead of one per column.
class ColumnSpans {
 public:
  std::size_t Columns() const { return m_vEnds.size(); }
  std::span<const ValueSpan> Column(std::size_t column) const;
  void Add(const ValueSpan& span) { m_vSpans.push_back(span); }
  void EndColumn() { m_vEnds.push_back(static_cast<std::uint32_t>(m_vSpans.size())); }
  void Clear();

 private:
  std::vector<ValueSpan> m_vSpans;
  std::vector<std::uint32_t> m_vEnds;  // where each column's spans end
};

// The function with its interval bounds; either bound may be null.
struct InkFunction {
  CurveFunction points;
  const IntervalEvaluator* values = nullptr;
  const IntervalEvaluator* slopes = nullptr;
};

// The window's values: from `low` to `high`, `pixel` a pixel.
struct InkScale {
  double low = 0;
  double high = 0;
  double pixel = 0;
};

// The spans of the columns whose edges are `edges` (the function there, x rising: one more
// than the columns), added to `ink` column by column; once `until` has passed, it stops
// after the run of columns in hand, and the rest are for another call.
void InkColumns(
    const InkFunction& function, std::span<const CurvePoint> edges, const InkScale& scale,
    ColumnSpans& ink,
    std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max());

// A row of columns inked in parts, each part from its left as far as it has come, and the
// columns past that as `lines` has them (the line between their ends).
struct InkedColumns {
  const std::vector<ColumnSpans>* parts = nullptr;
  std::size_t partColumns = 0;  // every part but the last holds this many when inked whole
  const ColumnSpans* lines = nullptr;

  std::size_t Columns() const { return lines != nullptr ? lines->Columns() : 0; }
  std::span<const ValueSpan> Column(std::size_t column) const;
};

// A first picture before InkColumns: the line between each column's ends.
void QuickInk(std::span<const CurvePoint> edges, ColumnSpans& ink);

// The spans of every column of `pieces` laid over columns whose edges are `edges` (one more
// than the columns): each piece's values within each column, joined at the edges.
ColumnSpans InkOfPieces(const std::vector<CurvePiece>& pieces, const std::vector<double>& edges);

}  // namespace dervala
