#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "column_ink.h"

// Where the modern drawing puts what it draws, in pixels: the frame that maps values to
// pixels, the grid with its labels, and the runs that ink each column. Whatever paints it
// (the window's device context, the page's canvas) only draws what these lay out.
namespace dervala {

struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// The pixels from column `left` to left + width - 1 and from row `top` to top + height - 1.
struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool Empty() const { return width <= 0 || height <= 0; }
  // Both hold a pixel in common.
  bool Intersects(const PixelRect& other) const;
  // Every pixel of `other`, which holds one, is one of these.
  bool Contains(const PixelRect& other) const;
  // Each edge moved out by as many pixels (in, for a negative number).
  PixelRect Grown(int left, int top, int right, int bottom) const;
  bool operator==(const PixelRect&) const = default;
};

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

// How the texts of one font measure, in pixels.
struct TextMetrics {
  std::function<int(std::string_view)> width;
  int height = 0;  // of a line
  int ascent = 0;  // above the baseline
};

// The grid lines and the axes that a frame shows, with the steps of their labels.
struct ModernGrid {
  double stepX = 0;
  double stepY = 0;
  double labelStepX = 0;
  double labelStepY = 0;
  std::vector<int> columns;       // of the vertical grid lines
  std::vector<int> rows;          // of the horizontal ones
  std::optional<int> axisColumn;  // the y axis, where it is in sight
  std::optional<int> axisRow;     // the x axis
};

// Grid lines at round steps about a tenth of the width and of the height apart, and the
// axes where they are in sight. The label steps are coarser where labels would not fit
// between the lines. Nothing for a frame that is not drawable.
ModernGrid ModernGridOf(const PlotFrame& frame, const TextMetrics& metrics);

struct LabelBox {
  std::string text;
  PixelRect rect;  // the text's top left and extent
};
// The labels of the grid: x labels hang below the x axis, y labels stand beside the y axis;
// an axis out of sight keeps its labels at the nearest edge. A label that would cross the
// edge of the window, `reserved` or an earlier label is left out.
std::vector<LabelBox> LayoutModernLabels(const PlotFrame& frame, const ModernGrid& grid,
                                         std::span<const PixelRect> reserved,
                                         const TextMetrics& metrics);

// A curve's width where it runs level, in pixels.
inline constexpr double kCurveWidth = 2;

// Ink down one pixel column, from row `top` to row `bottom` (fractional).
struct ColumnRun {
  int column = 0;
  double top = 0;
  double bottom = 0;
};
// The runs of one column: its spans in rows, a pixel wider at either end, held near the
// window, and joined where they overlap, so that no pixel takes the colour twice.
void AddColumnRuns(const PlotFrame& frame, int column, std::span<const ValueSpan> spans,
                   std::vector<ColumnRun>& runs);

// A line in fractional pixels.
struct PixelLine {
  double fromX = 0;
  double fromY = 0;
  double toX = 0;
  double toY = 0;
};
// The stretch of y = slope * x + intercept that the frame shows, from the row just above
// the window to the one just below, left to right; none where it shows nothing.
std::optional<PixelLine> StraightLineIn(const PlotFrame& frame, double slope, double intercept);

}  // namespace dervala
