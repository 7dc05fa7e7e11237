#pragma once

#include <vector>

#include "curve_sampling.h"
#include "evaluate/evaluate.h"

// What the modern drawing inks of a curve in each pixel column: the values the function
// takes over the column's stretch of x, as spans of values, each drawn one pixel wider at
// either end. Where the function runs on without a break over a part of the column, the
// part's span is the least to the most that it certainly takes, and the bounds of interval
// evaluation (with the exact derivative's bounds for a Lipschitz bound) hold every value
// within a pixel of it; parts are halved until that holds. So a column that holds many
// turns is a solid band, and one that does not is the curve's rise in it. Parts that no
// halving tells (a pole, a jump, the end of the domain, a text without a prepared program)
// are inked from the curve as TraceCurve lays it there.
namespace dervala {

struct ValueSpan {
  double low = 0;
  double high = 0;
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

// The spans of the column from a.x to b.x (a.x < b.x), a and b the function there.
std::vector<ValueSpan> InkColumn(const InkFunction& function, const CurvePoint& a,
                                 const CurvePoint& b, const InkScale& scale);

// A first picture before InkColumn: the line between the column's ends.
std::vector<ValueSpan> QuickInk(const CurvePoint& a, const CurvePoint& b);

// The spans of every column of `pieces` laid over columns whose edges are `edges` (one more
// than the columns): each piece's values within each column, joined at the edges.
std::vector<std::vector<ValueSpan>> InkOfPieces(const std::vector<CurvePiece>& pieces,
                                                const std::vector<double>& edges);

}  // namespace dervala
