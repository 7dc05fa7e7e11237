#pragma once

#include <QColor>
#include <QRect>
#include <string>
#include <vector>

#include "column_ink.h"
#include "curve_sampling.h"
#include "device_context.h"
#include "modern_layout.h"
#include "plot_functions.h"

// The parts of the modern drawing, each on its own through the device context: the round
// grid with its axes, the labels, the curves and the legend. The plot view calls them in
// that order; overlays (tangents, marks) draw through the same frame.
namespace dervala {

// How texts measure in the selected font.
TextMetrics MetricsOf(DeviceContext& dc);
QRect QRectOf(const PixelRect& rect);
std::vector<PixelRect> PixelRectsOf(const std::vector<QRect>& rects);

// The grid of ModernGridOf in the selected font: lines light grey, the axes black.
ModernGrid DrawModernGrid(DeviceContext& dc, const PlotFrame& frame);

// The halo around a label's glyphs, in pixels: a line under the text stops this far short
// of it.
inline constexpr double kLabelHalo = 2;

struct PlacedLabel {
  std::string text;
  QRect rect;
};
// The labels of LayoutModernLabels in the selected font, each on a light ground. Returns
// those drawn.
std::vector<PlacedLabel> DrawModernLabels(DeviceContext& dc, const PlotFrame& frame,
                                          const ModernGrid& grid,
                                          const std::vector<QRect>& reserved);

struct ModernCurve {
  std::vector<CurvePiece> pieces;  // the dots, where there are no lines
  QColor color;
  bool lines = true;  // false: a dot at each point of `pieces` instead
  // With lines: the values inked in each pixel column (column_ink.h); none without.
  InkedColumns ink = {};
  ColumnDash dash = {};  // the columns inked, as in the specified drawing's dashes
};

// Each column's spans a pixel wider at either end, antialiased at their ends: a curve two
// pixels thick where it runs level, and a solid band where a column holds many turns. No
// ink leaves its column. Or the dots, round and two pixels wide.
void DrawModernCurves(DeviceContext& dc, const PlotFrame& frame,
                      const std::vector<ModernCurve>& curves);

struct LegendEntry {
  QColor color;
  std::string text;
  bool swatch = true;    // false for a note about the line above, which has none
  ColumnDash dash = {};  // the swatch's dashes, as its curve's
};

// Where the legend goes, in the lower left corner, with each text cut with "…" to keep the
// box within the window; `texts` gets the texts as they are shown.
QRect LayoutLegend(DeviceContext& dc, const PlotFrame& frame,
                   const std::vector<LegendEntry>& entries, std::vector<std::string>& texts);
void DrawLegend(DeviceContext& dc, const QRect& box, const std::vector<LegendEntry>& entries,
                const std::vector<std::string>& texts);

// The band of a zoom, a translucent strip from column `from` to column `to`.
void DrawModernBand(DeviceContext& dc, int from, int to, int height);

}  // namespace dervala
