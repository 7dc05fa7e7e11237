#pragma once

#include <QColor>
#include <QRect>
#include <string>
#include <vector>

#include "column_ink.h"
#include "curve_sampling.h"
#include "device_context.h"
#include "plot_functions.h"

// The parts of the modern drawing, each on its own through the device context: the round
// grid with its axes, the labels, the curves and the legend. The plot view calls them in
// that order; overlays (tangents, marks) draw through the same frame.
namespace dervala {

// Where values stand in the window: x from minX at the left edge to maxX at the right one,
// y from bottom at the lower edge to top at the upper one (either may be reversed).
struct PlotFrame {
  double minX = 0;
  double maxX = 0;
  double bottom = 0;
  double top = 0;
  int width = 0;
  int height = 0;

  // In fractional pixels: column c covers c to c + 1, row r covers r to r + 1.
  double Column(double x) const;
  double Row(double y) const;
  // The window shows something: finite ends that differ, and a window of some size.
  bool Drawable() const;
};

// The grid lines and the axes that a frame shows, with the steps of their labels.
struct ModernGrid {
  double stepX = 0;
  double stepY = 0;
  double labelStepX = 0;
  double labelStepY = 0;
};

// Grid lines at round steps about a tenth of the width and of the height apart, light grey,
// and the axes in black where they are in sight. The label steps are coarser where labels
// would not fit between the lines, measured in the selected font.
ModernGrid DrawModernGrid(DeviceContext& dc, const PlotFrame& frame);

// The halo around a label's glyphs, in pixels: a line under the text stops this far short
// of it.
inline constexpr double kLabelHalo = 2;

struct PlacedLabel {
  std::string text;
  QRect rect;
};
// The labels of the grid: x labels hang below the x axis, y labels stand beside the y axis;
// an axis out of sight keeps its labels at the nearest edge. A label that would cross the
// edge of the window, `reserved` or an earlier label is left out. Returns those drawn.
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
