#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "modern_layout.h"
#include "plot_marks.h"

// What the plot writes of its numbers: the trace's reading under the pointer, and the
// captions of f″ and of the tangents.
namespace dervala {

// The significant digits of the trace's numbers and of the tangents' equations.
inline constexpr int kReadoutDigits = 6;

// "f″(x) = " and the text.
std::string SecondDerivativeCaption(const std::string& text);
// "tangent at x = 1: y = 2*x - 1"; with the name of its function, "tangent to g at x = 1: …".
std::string TangentCaption(const Tangent& tangent, const std::string& function = {});

// "f", "g", "h", then further letters: the name that the legend, the trace and the marks give
// function `index` of a plot's list.
std::string FunctionName(std::size_t index);

// The shortest text of `value` that lies nearer to it than to either neighbour (the values
// of the columns beside), so that neighbouring columns read apart and no further digits
// show; a neighbour without value, or with the same one, sets no bound. With no bound at
// all, kReadoutDigits digits.
std::string ApartText(double value, double before, double after);

// What the trace reads of a plot: where values stand, the marks and each curve drawn.
class TracedPlot {
 public:
  virtual ~TracedPlot() = default;
  virtual PlotFrame Frame() const = 0;
  virtual const std::vector<MarkGroup>& Marks() const = 0;
  virtual std::size_t CurveCount() const = 0;
  // "f(x)", "f′(x)", or the curve's text.
  virtual std::string CurveName(std::size_t curve) const = 0;
  // The engine's code, 0 or more for a value.
  virtual int CurveValueAt(std::size_t curve, double x, double& value) const = 0;
  // The row whose pixels show `value`, as the drawing puts it (NaN for none).
  virtual double RowOf(double value) const;
  // Of several functions drawn side by side: the one a curve belongs to, by its place in
  // the plot's list, and how many are drawn.
  virtual std::size_t FunctionOfCurve(std::size_t /*curve*/) const { return 0; }
  virtual std::size_t ShownFunctions() const { return 1; }
};

struct Trace {
  // "x = 1.5, f(x) = 0.997, f′(x) = 0.07": each number in the fewest digits that tell it
  // from the one at the next column either side; at a mark its names first, said to be
  // exact, and every number in full, "maximum (exact): x = 1.5707963267948966, f(x) = 1,
  // …". A value that fails reads as the engine's message; at a hole the limit follows.
  std::string text;
  double x = 0;  // where the values were read
  bool marker = false;
  PixelPoint markerAt;
  std::size_t curve = 0;     // the curve the marker sits on
  std::size_t function = 0;  // the function the text names
};

// The reading at the column of `cursor`, or at the mark within kSnapDistance of it (with
// `columnOnly`, a mark in its column alone, as the keys step), and the marker on the curve
// nearest the cursor. With several functions shown, the text names the one whose curve is
// nearest (or whose mark it is), with its derivatives only.
Trace TraceAt(const TracedPlot& plot, PixelPoint cursor, bool columnOnly = false);

}  // namespace dervala
