/*
 * Turns a frame of values into pixel positions and lays out the grid, its labels, the ink of the
 * curves and the visible stretch of a straight line. ModernGridOf picks the steps, and
 * LayoutModernLabels takes ticks at the label steps and offers each text to a LabelPlacer, which
 * refuses those that do not fit. Every position goes through PlotFrame::Column or Row, which
 * divide by the frame's range. The grid, the labels and the straight line therefore check Drawable
 * first, while AddColumnRuns leaves that to its caller.
 */
#include "modern_layout.h"

#include <algorithm>
#include <cmath>

#include "ticks.h"

namespace dervala {

namespace {

// About ten grid lines across the width and the height.
constexpr double kGridLines = 10;
// Pixels kept free between labels, and between a label and the window's edge.
constexpr int kLabelGapX = 8;
constexpr int kLabelGapY = 4;
constexpr int kEdgeGap = 2;
// From an axis to its labels.
constexpr int kAxisGap = 3;
// A straight line is drawn this far beyond the window's rows, so that its ends never show.
constexpr double kLineMargin = 2;

// The pixel column or row of a fractional position, or none when it is outside 0..size-1.
std::optional<int> PixelInside(double position, int size) {
  // Written as a negated range test so that NaN, which fails both comparisons, also gives none.
  // The cast below then only sees values that fit an int: with size 100, 99.9 gives 99 and 100.0
  // gives none.
  if (!(position >= 0 && position < size)) {
    return std::nullopt;
  }
  return static_cast<int>(std::floor(position));
}

// Keeps labels first come, first served, so the order of the Place calls decides which of two
// clashing labels survives. Reserved rectangles start the list of obstacles and are not returned
// as labels.
class LabelPlacer {
 public:
  LabelPlacer(const PlotFrame& frame, std::span<const PixelRect> reserved)
      : m_window{0, 0, frame.width, frame.height}, m_vPlaced(reserved.begin(), reserved.end()) {}

  // Keeps `text` with its top left at `rect`'s, unless it would cross the window's edge or
  // another label.
  void Place(const std::string& text, const PixelRect& rect) {
    const PixelRect inner = m_window.Grown(-kEdgeGap, -kEdgeGap, -kEdgeGap, -kEdgeGap);
    // A window at most 4 pixels wide or high leaves `inner` empty, and Contains then refuses every
    // label. It also refuses a text of zero width.
    if (!inner.Contains(rect)) {
      return;
    }
    // Only the new rectangle is grown, by 4 columns and 2 rows on each side. Those already placed
    // are compared as they are, so the margin counts once for each pair.
    const PixelRect spaced =
        rect.Grown(kLabelGapX / 2, kLabelGapY / 2, kLabelGapX / 2, kLabelGapY / 2);
    for (const PixelRect& placed : m_vPlaced) {
      if (placed.Intersects(spaced)) {
        return;
      }
    }
    m_vPlaced.push_back(rect);
    m_vLabels.push_back(LabelBox{text, rect});
  }

  // Moves the list out, so call it once, after the last Place.
  std::vector<LabelBox> Labels() { return std::move(m_vLabels); }

 private:
  PixelRect m_window;
  std::vector<PixelRect> m_vPlaced;
  std::vector<LabelBox> m_vLabels;
};

}  // namespace

// Edges are half open: a rectangle at left 0 with width 10 and one at left 10 touch but share no
// pixel. An empty rectangle intersects nothing.
bool PixelRect::Intersects(const PixelRect& other) const {
  return !Empty() && !other.Empty() && left < other.left + other.width &&
         other.left < left + width && top < other.top + other.height && other.top < top + height;
}

bool PixelRect::Contains(const PixelRect& other) const {
  return !Empty() && !other.Empty() && other.left >= left &&
         other.left + other.width <= left + width && other.top >= top &&
         other.top + other.height <= top + height;
}

// The parameters hide the members of the same name, hence `this->`. Moving the left edge out must
// widen the rectangle too, so the width takes both sides. Negative numbers can leave it empty.
PixelRect PixelRect::Grown(int left, int top, int right, int bottom) const {
  return PixelRect{this->left - left, this->top - top, width + left + right, height + top + bottom};
}

// A reversed range needs no special case, since both differences change sign: minX 4, maxX 0 and x
// 1 in 100 columns give -3 / -4 * 100 = 75.
double PlotFrame::Column(double x) const { return (x - minX) / (maxX - minX) * width; }

// Rows count downwards from `top`: with top 2, bottom -2 and 100 rows, y = 1 stands at row 25.
double PlotFrame::Row(double y) const { return (top - y) / (top - bottom) * height; }

// The differences are tested besides the ends because finite ends such as -1e308 and 1e308 have a
// difference that overflows to infinity.
bool PlotFrame::Drawable() const {
  return std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(bottom) &&
         std::isfinite(top) && std::isfinite(maxX - minX) && std::isfinite(top - bottom) &&
         minX != maxX && bottom != top && width > 0 && height > 0;
}

ModernGrid ModernGridOf(const PlotFrame& frame, const TextMetrics& metrics) {
  ModernGrid grid;
  if (!frame.Drawable()) {
    return grid;
  }
  grid.stepX = RoundStep(frame.maxX - frame.minX, kGridLines);
  grid.stepY = RoundStep(frame.top - frame.bottom, kGridLines);
  for (const double x : TickValues(frame.minX, frame.maxX, grid.stepX)) {
    // A tick exactly at maxX maps to column `width`, one past the last pixel, and gets no line.
    if (const std::optional<int> column = PixelInside(frame.Column(x), frame.width)) {
      grid.columns.push_back(*column);
    }
  }
  for (const double y : TickValues(frame.bottom, frame.top, grid.stepY)) {
    if (const std::optional<int> row = PixelInside(frame.Row(y), frame.height)) {
      grid.rows.push_back(*row);
    }
  }
  grid.axisColumn = PixelInside(frame.Column(0), frame.width);
  grid.axisRow = PixelInside(frame.Row(0), frame.height);

  const int textHeight = metrics.height;
  const auto height = [textHeight](std::string_view) { return textHeight; };
  // A step that is not positive leaves the label step at 0, and LayoutModernLabels then writes no
  // labels along that axis.
  if (grid.stepX > 0) {
    grid.labelStepX =
        LabelStep(frame.minX, frame.maxX, grid.stepX,
                  frame.width * grid.stepX / (frame.maxX - frame.minX), kLabelGapX, metrics.width);
  }
  if (grid.stepY > 0) {
    grid.labelStepY =
        LabelStep(frame.bottom, frame.top, grid.stepY,
                  frame.height * grid.stepY / (frame.top - frame.bottom), kLabelGapY, height);
  }
  return grid;
}

std::vector<LabelBox> LayoutModernLabels(const PlotFrame& frame, const ModernGrid& grid,
                                         std::span<const PixelRect> reserved,
                                         const TextMetrics& metrics) {
  if (!frame.Drawable()) {
    return {};
  }
  LabelPlacer placer(frame, reserved);
  const int textHeight = metrics.height;
  const int ascent = metrics.ascent;
  // Taken from the frame and not from `grid`, whose axisColumn and axisRow are empty when an axis
  // is out of sight and so cannot tell on which side it lies.
  const double axisColumn = frame.Column(0);
  const double axisRow = frame.Row(0);
  const bool yAxisShown = axisColumn >= 0 && axisColumn < frame.width;
  const bool xAxisShown = axisRow >= 0 && axisRow < frame.height;
  // The last row at which a line of text clears the bottom gap: 100 rows and a height of 12 give
  // 86. In a very low window this falls below kEdgeGap, and the max in the clamp keeps its bounds
  // in order, as std::clamp requires.
  const int lowestTop = frame.height - kEdgeGap - textHeight;

  if (grid.labelStepX > 0) {
    // Below the x axis, or at the edge it is beyond.
    const int top = axisRow < 0 ? kEdgeGap
                                : std::clamp(static_cast<int>(std::floor(axisRow)) + kAxisGap,
                                             kEdgeGap, std::max(kEdgeGap, lowestTop));
    const TickFormat format = TickFormatOf(frame.minX, frame.maxX, grid.labelStepX);
    for (const double x : TickValues(frame.minX, frame.maxX, grid.labelStepX)) {
      const std::string text = TickLabel(x, format);
      const int width = metrics.width(text);
      int left = static_cast<int>(std::lround(frame.Column(x) - width / 2.0));
      // Centred like the others, the label of 0 would have the y axis running through it, so it
      // moves to the right of the axis.
      if (x == 0 && yAxisShown) {
        left = static_cast<int>(std::floor(axisColumn)) + kAxisGap;  // the origin's label
      }
      // Pushes a label near the side edges inwards instead of losing it. A text wider than the
      // window ends at kEdgeGap, and Place refuses it.
      left = std::clamp(left, kEdgeGap, std::max(kEdgeGap, frame.width - kEdgeGap - width));
      placer.Place(text, PixelRect{left, top, width, textHeight});
    }
  }
  if (grid.labelStepY > 0) {
    const TickFormat format = TickFormatOf(frame.bottom, frame.top, grid.labelStepY);
    for (const double y : TickValues(frame.bottom, frame.top, grid.labelStepY)) {
      if (y == 0 && xAxisShown) {
        continue;  // the x axis and its labels stand there
      }
      const std::string text = TickLabel(y, format);
      const int width = metrics.width(text);
      const int row = static_cast<int>(std::floor(frame.Row(y)));
      // Standing on its grid line; one that has no room there is left out.
      const int top = row - ascent;
      int left = kEdgeGap + 1;
      // An axis left of the window keeps the default `left`; one beyond the right edge aligns the
      // labels by their right ends. Otherwise they go right of the axis, or left of it when they
      // would cross the edge: in 400 columns with the axis at 390, a text 20 wide would end at
      // 413, so it starts at 367.
      if (axisColumn > frame.width) {
        left = frame.width - kEdgeGap - 1 - width;
      } else if (axisColumn >= 0) {
        left = static_cast<int>(std::floor(axisColumn)) + kAxisGap;
        if (left + width > frame.width - kEdgeGap) {
          left = static_cast<int>(std::floor(axisColumn)) - kAxisGap - width;
        }
      }
      placer.Place(text, PixelRect{left, top, width, textHeight});
    }
  }
  return placer.Labels();
}

void AddColumnRuns(const PlotFrame& frame, int column, std::span<const ValueSpan> spans,
                   std::vector<ColumnRun>& runs) {
  // Runs before this index were there already, for example from other columns, and must stay out
  // of the sorting and joining.
  const std::size_t first = runs.size();
  const double reach = kCurveWidth / 2;
  for (const ValueSpan& span : spans) {
    const double a = frame.Row(span.low);
    const double b = frame.Row(span.high);
    // The limits lie one reach outside the window. A span wholly above it, from row -50 to -20,
    // gets top -1 and bottom -19 and is dropped by the test below.
    const double top = std::max(std::min(a, b) - reach, -reach);
    const double bottom = std::min(std::max(a, b) + reach, frame.height + reach);
    if (top < bottom) {
      runs.push_back(ColumnRun{column, top, bottom});
    }
  }
  if (runs.size() - first < 2) {
    return;
  }
  std::sort(runs.begin() + static_cast<std::ptrdiff_t>(first), runs.end(),
            [](const ColumnRun& p, const ColumnRun& q) { return p.top < q.top; });
  std::size_t kept = first;
  // Joins in place: `kept` never passes `k`, so no unread run is overwritten. Runs 1 to 4, 3 to 6
  // and 8 to 9 become 1 to 6 and 8 to 9. The max matters when a run lies inside the one before it.
  for (std::size_t k = first; k < runs.size(); ++k) {
    if (kept > first && runs[k].top <= runs[kept - 1].bottom) {
      runs[kept - 1].bottom = std::max(runs[kept - 1].bottom, runs[k].bottom);
    } else {
      runs[kept++] = runs[k];
    }
  }
  runs.resize(kept);
}

// The line's stretch between the rows just above and just below the window, found on the
// columns: where it is straight in pixels too, that is all the clipping it needs.
std::optional<PixelLine> StraightLineIn(const PlotFrame& frame, double slope, double intercept) {
  if (!frame.Drawable()) {
    return std::nullopt;
  }
  const double leftRow = frame.Row(slope * frame.minX + intercept);
  const double rightRow = frame.Row(slope * frame.maxX + intercept);
  if (!std::isfinite(leftRow) || !std::isfinite(rightRow)) {
    return std::nullopt;
  }
  const double width = frame.width;
  double from = 0;
  double to = width;
  // A level line has no crossing to solve for and would divide by zero, so it is only tested for
  // being near the window. A line going from row 206 to row -106 over 300 columns, in a window of
  // 100 rows, meets row 102 at column 100 and row -2 at column 200 and is cut there.
  if (leftRow != rightRow) {
    const auto columnOfRow = [&](double row) {
      return (row - leftRow) / (rightRow - leftRow) * width;
    };
    const double top = columnOfRow(-kLineMargin);
    const double bottom = columnOfRow(frame.height + kLineMargin);
    from = std::max(from, std::min(top, bottom));
    to = std::min(to, std::max(top, bottom));
  } else if (leftRow < -kLineMargin || leftRow > frame.height + kLineMargin) {
    return std::nullopt;
  }
  // Crossings that both lie left or right of the window leave no stretch between `from` and `to`.
  if (!(from < to)) {
    return std::nullopt;
  }
  const auto rowAt = [&](double column) {
    return leftRow + (rightRow - leftRow) * (column / width);
  };
  return PixelLine{from, rowAt(from), to, rowAt(to)};
}

}  // namespace dervala
