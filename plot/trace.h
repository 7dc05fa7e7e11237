#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>
#include <optional>
#include <string>

#include "plot_view.h"

// The trace: what the curves are at the column under the cursor, read from the evaluators
// that draw them, and where the marker sits on the one nearest the cursor. Near a marked
// point the trace is at that point.
namespace dervala {

// How near the cursor a mark must be, in pixels, for the trace to go to it.
inline constexpr int kSnapDistance = 8;

struct TraceReading {
  // "x = 1.5, f(x) = 0.997, f′(x) = 0.07": each number in the fewest digits that tell it
  // from the one at the next column either side; at a mark its names first, said to be
  // exact, and every number in full, "maximum (exact): x = 1.5707963267948966, f(x) = 1,
  // …". A value that fails reads as the engine's message; at a hole the limit follows.
  std::string text;
  double x = 0;  // where the values were read
  bool marker = false;
  QPoint markerAt;
  QColor color;  // the colour of the curve the marker sits on
};

// The mark that a click at `point` means: one within kSnapDistance, or a pole whose
// asymptote passes within half that many columns.
std::optional<MarkGroup> MarkAt(const CPlotView& view, QPoint point, QSize client);

// With `columnOnly`, a mark is gone to only in the cursor's column, as the keys step.
TraceReading ReadTrace(const CPlotView& view, QPoint cursor, QSize client, bool columnOnly = false);

}  // namespace dervala
