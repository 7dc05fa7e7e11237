#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "device_context.h"
#include "modern_drawing.h"
#include "plot_marks.h"
#include "readout.h"

// What the plot draws over its curves when asked to: the curve of f″, tangents, the marks
// of the points that the analysis of f finds, and the trace's marker; with the lines that
// name f″ and the tangents. Each works on its own through the device context, in both
// drawings (`smooth` for the modern one).
namespace dervala {

inline const QColor kSecondDerivativeColor(0, 0, 255);
inline const QColor kMarkColor(64, 64, 64);
inline const QColor kMeetingColor(24, 24, 24);

// The colour of tangent `index`, from a few that tell neighbours apart.
QColor TangentColor(std::size_t index);

// The lines of the specified drawing's caption area beyond its caption: the first just
// above the caption, each further one above that, left-aligned at column 2. Returns the
// strip across the window that they and the caption take.
QRect DrawCaptionLines(DeviceContext& dc, QSize client, const std::vector<LegendEntry>& lines);

// One value per column from `firstColumn` on, drawn as the specified drawing draws its
// curves: joined by lines (or a pixel each), with a gap where a column has no value or
// its row is outside 0 to `height`.
struct ColumnCurve {
  int firstColumn = 0;
  std::span<const double> values;
  std::span<const int> codes;
  QColor color;
  double maxY = 0;
  int height = 0;
  bool lines = true;
  ColumnDash dash = {};
};
void DrawColumnCurve(DeviceContext& dc, const ColumnCurve& curve);

// The line y = slope * x + intercept across the whole frame.
void DrawStraightLine(DeviceContext& dc, const PlotFrame& frame, double slope, double intercept,
                      const QColor& color, bool smooth);

// Where the marks' labels go (plot_marks.h), in a smaller font.
std::vector<PlacedLabel> LayoutMarkLabels(DeviceContext& dc, const PlotFrame& frame,
                                          const std::vector<MarkGroup>& groups,
                                          const std::vector<QRect>& reserved);
// The size of a label in the marks' font, which tells whether a layout still holds.
QSize MarkLabelExtent(DeviceContext& dc, std::string_view text);
// The marks, those within `update` only, so that a small repaint costs little. Drawn
// plainly (the specified drawing), each is a small square. Drawn `smooth` (the modern
// one), a root, an extremum or an inflection point is a dot; a pole a dashed vertical line,
// the asymptote, across the window; a jump a dot at the side that holds f's value and a
// ring at each side that does not; a hole a ring on the curve; where two functions meet, a
// dark diamond.
void DrawMarks(DeviceContext& dc, const PlotFrame& frame, const std::vector<MarkGroup>& groups,
               const QRect& update, bool smooth);
// The marks' labels, each on a halo of the background, within `update`; `halos` keeps
// those drawn for the next time.
void DrawMarkLabels(DeviceContext& dc, const std::vector<PlacedLabel>& labels, const QRect& update,
                    HaloCache& halos);
// What the marks leave out, when the analysis could not tell every sign change apart
// (IncompleteNote): in the marks' font at the top right. Nothing for an empty note.
void DrawMarksNote(DeviceContext& dc, QSize client, const std::string& note, bool smooth);

// The trace's marker: a black square ring around `centre` with the curve's colour inside.
QRect TraceMarkerArea(QPoint centre);
void DrawTraceMarker(DeviceContext& dc, QPoint centre, const QColor& color);

}  // namespace dervala
