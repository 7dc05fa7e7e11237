#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>
#include <optional>
#include <string>

#include "plot_view.h"
#include "readout.h"

// The trace: what the curves are at the column under the cursor, read from the evaluators
// that draw them, and where the marker sits on the one nearest the cursor (TraceAt). Near
// a marked point the trace is at that point.
namespace dervala {

struct TraceReading {
  std::string text;  // as Trace has it
  double x = 0;      // where the values were read
  bool marker = false;
  QPoint markerAt;
  QColor color;              // the colour of the curve the marker sits on
  std::size_t function = 0;  // the function the text names, by its place in the view's list
};

// The mark that a click at `point` means (ClickedMark).
std::optional<MarkGroup> MarkAt(const CPlotView& view, QPoint point, QSize client);

// With `columnOnly`, a mark is gone to only in the cursor's column, as the keys step.
TraceReading ReadTrace(const CPlotView& view, QPoint cursor, QSize client, bool columnOnly = false);

}  // namespace dervala
