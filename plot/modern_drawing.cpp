#include "modern_drawing.h"

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <span>

#include "ticks.h"

namespace dervala {

namespace {

const QColor kGridColor(224, 224, 224);
const QColor kAxisColor(0, 0, 0);
const QColor kLabelColor(0, 0, 0);
// Behind a label, so that no grid line crosses it.
const QColor kLabelBackground(255, 255, 255, 220);
const QColor kLegendBackground(255, 255, 255, 230);
const QColor kLegendOutline(190, 190, 190);
const QColor kBandFill(0, 120, 215, 48);
const QColor kBandEdge(0, 120, 215, 160);

constexpr double kCurveWidth = 2;
// About ten grid lines across the width and the height.
constexpr double kGridLines = 10;
// Pixels kept free between labels, and between a label and the window's edge.
constexpr int kLabelGapX = 8;
constexpr int kLabelGapY = 4;
constexpr int kEdgeGap = 2;
// From an axis to its labels.
constexpr int kAxisGap = 3;
constexpr int kLegendMargin = 6;
constexpr int kLegendPadding = 5;
constexpr int kLegendSwatch = 18;
constexpr int kLegendSpacing = 6;

// The pixel column or row of a fractional position, or none when it is outside 0..size-1.
bool PixelInside(double position, int size, int& pixel) {
  if (!(position >= 0 && position < size)) {
    return false;
  }
  pixel = static_cast<int>(std::floor(position));
  return true;
}

class LabelPlacer {
 public:
  LabelPlacer(DeviceContext& dc, const PlotFrame& frame, const std::vector<QRect>& reserved)
      : m_dc(dc), m_window(0, 0, frame.width, frame.height), m_vPlaced(reserved) {}

  // Draws `text` with its top left at `rect`'s, unless it would cross the window's edge or
  // another label.
  void Place(const std::string& text, const QRect& rect) {
    const QRect inner = m_window.adjusted(kEdgeGap, kEdgeGap, -kEdgeGap, -kEdgeGap);
    if (!inner.contains(rect)) {
      return;
    }
    const QRect spaced =
        rect.adjusted(-kLabelGapX / 2, -kLabelGapY / 2, kLabelGapX / 2, kLabelGapY / 2);
    for (const QRect& placed : m_vPlaced) {
      if (placed.intersects(spaced)) {
        return;
      }
    }
    m_vPlaced.push_back(rect);
    m_vLabels.push_back(PlacedLabel{text, rect});
    m_dc.DrawRoundedRect(QRectF(rect).adjusted(-2, 0, 2, 0), 2, kLabelBackground,
                         QColor(255, 255, 255, 0));
    m_dc.TextOut(rect.left(), rect.top(), text);
  }

  std::vector<PlacedLabel> Labels() { return std::move(m_vLabels); }

 private:
  DeviceContext& m_dc;
  QRect m_window;
  std::vector<QRect> m_vPlaced;
  std::vector<PlacedLabel> m_vLabels;
};

// The runs of one column: its spans in rows, a pixel wider at either end, held near the
// window, and joined where they overlap, so that no pixel takes the colour twice.
void AddColumnRuns(const PlotFrame& frame, int column, std::span<const ValueSpan> spans,
                   std::vector<DeviceContext::ColumnRun>& runs) {
  const std::size_t first = runs.size();
  const double reach = kCurveWidth / 2;
  for (const ValueSpan& span : spans) {
    const double a = frame.Row(span.low);
    const double b = frame.Row(span.high);
    const double top = std::max(std::min(a, b) - reach, -reach);
    const double bottom = std::min(std::max(a, b) + reach, frame.height + reach);
    if (top < bottom) {
      runs.push_back(DeviceContext::ColumnRun{column, top, bottom});
    }
  }
  if (runs.size() - first < 2) {
    return;
  }
  std::sort(runs.begin() + static_cast<std::ptrdiff_t>(first), runs.end(),
            [](const DeviceContext::ColumnRun& p, const DeviceContext::ColumnRun& q) {
              return p.top < q.top;
            });
  std::size_t kept = first;
  for (std::size_t k = first; k < runs.size(); ++k) {
    if (kept > first && runs[k].top <= runs[kept - 1].bottom) {
      runs[kept - 1].bottom = std::max(runs[kept - 1].bottom, runs[k].bottom);
    } else {
      runs[kept++] = runs[k];
    }
  }
  runs.resize(kept);
}

}  // namespace

double PlotFrame::Column(double x) const { return (x - minX) / (maxX - minX) * width; }

double PlotFrame::Row(double y) const { return (top - y) / (top - bottom) * height; }

bool PlotFrame::Drawable() const {
  return std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(bottom) &&
         std::isfinite(top) && std::isfinite(maxX - minX) && std::isfinite(top - bottom) &&
         minX != maxX && bottom != top && width > 0 && height > 0;
}

ModernGrid DrawModernGrid(DeviceContext& dc, const PlotFrame& frame) {
  ModernGrid grid;
  if (!frame.Drawable()) {
    return grid;
  }
  grid.stepX = RoundStep(frame.maxX - frame.minX, kGridLines);
  grid.stepY = RoundStep(frame.top - frame.bottom, kGridLines);
  const Pen previous = dc.SelectPen(Pen{kGridColor, 1});
  for (const double x : TickValues(frame.minX, frame.maxX, grid.stepX)) {
    if (int column = 0; PixelInside(frame.Column(x), frame.width, column)) {
      dc.MoveTo(column, 0);
      dc.LineTo(column, frame.height);
    }
  }
  for (const double y : TickValues(frame.bottom, frame.top, grid.stepY)) {
    if (int row = 0; PixelInside(frame.Row(y), frame.height, row)) {
      dc.MoveTo(0, row);
      dc.LineTo(frame.width, row);
    }
  }
  dc.SelectPen(Pen{kAxisColor, 1});
  if (int column = 0; PixelInside(frame.Column(0), frame.width, column)) {
    dc.MoveTo(column, 0);
    dc.LineTo(column, frame.height);
  }
  if (int row = 0; PixelInside(frame.Row(0), frame.height, row)) {
    dc.MoveTo(0, row);
    dc.LineTo(frame.width, row);
  }
  dc.SelectPen(previous);

  const auto width = [&dc](std::string_view text) { return dc.GetTextExtent(text).width(); };
  const int textHeight = dc.GetTextExtent("0").height();
  const auto height = [textHeight](std::string_view) { return textHeight; };
  if (grid.stepX > 0) {
    grid.labelStepX =
        LabelStep(frame.minX, frame.maxX, grid.stepX,
                  frame.width * grid.stepX / (frame.maxX - frame.minX), kLabelGapX, width);
  }
  if (grid.stepY > 0) {
    grid.labelStepY =
        LabelStep(frame.bottom, frame.top, grid.stepY,
                  frame.height * grid.stepY / (frame.top - frame.bottom), kLabelGapY, height);
  }
  return grid;
}

std::vector<PlacedLabel> DrawModernLabels(DeviceContext& dc, const PlotFrame& frame,
                                          const ModernGrid& grid,
                                          const std::vector<QRect>& reserved) {
  if (!frame.Drawable()) {
    return {};
  }
  dc.SetTextColor(kLabelColor);
  dc.SetBackgroundTransparent();
  const unsigned previousAlign = dc.SetTextAlign(kTextAlignLeft | kTextAlignTop);
  LabelPlacer placer(dc, frame, reserved);
  const int textHeight = dc.GetTextExtent("0").height();
  const int ascent = dc.TextAscent();
  const double axisColumn = frame.Column(0);
  const double axisRow = frame.Row(0);
  const bool yAxisShown = axisColumn >= 0 && axisColumn < frame.width;
  const bool xAxisShown = axisRow >= 0 && axisRow < frame.height;
  const int lowestTop = frame.height - kEdgeGap - textHeight;

  if (grid.labelStepX > 0) {
    // Below the x axis, or at the edge it is beyond.
    const int top = axisRow < 0 ? kEdgeGap
                                : std::clamp(static_cast<int>(std::floor(axisRow)) + kAxisGap,
                                             kEdgeGap, std::max(kEdgeGap, lowestTop));
    const TickFormat format = TickFormatOf(frame.minX, frame.maxX, grid.labelStepX);
    for (const double x : TickValues(frame.minX, frame.maxX, grid.labelStepX)) {
      const std::string text = TickLabel(x, format);
      const int width = dc.GetTextExtent(text).width();
      int left = static_cast<int>(std::lround(frame.Column(x) - width / 2.0));
      if (x == 0 && yAxisShown) {
        left = static_cast<int>(std::floor(axisColumn)) + kAxisGap;  // the origin's label
      }
      left = std::clamp(left, kEdgeGap, std::max(kEdgeGap, frame.width - kEdgeGap - width));
      placer.Place(text, QRect(left, top, width, textHeight));
    }
  }
  if (grid.labelStepY > 0) {
    const TickFormat format = TickFormatOf(frame.bottom, frame.top, grid.labelStepY);
    for (const double y : TickValues(frame.bottom, frame.top, grid.labelStepY)) {
      if (y == 0 && xAxisShown) {
        continue;  // the x axis and its labels stand there
      }
      const std::string text = TickLabel(y, format);
      const int width = dc.GetTextExtent(text).width();
      const int row = static_cast<int>(std::floor(frame.Row(y)));
      // Standing on its grid line; one that has no room there is left out.
      const int top = row - ascent;
      int left = kEdgeGap + 1;
      if (axisColumn > frame.width) {
        left = frame.width - kEdgeGap - 1 - width;
      } else if (axisColumn >= 0) {
        left = static_cast<int>(std::floor(axisColumn)) + kAxisGap;
        if (left + width > frame.width - kEdgeGap) {
          left = static_cast<int>(std::floor(axisColumn)) - kAxisGap - width;
        }
      }
      placer.Place(text, QRect(left, top, width, textHeight));
    }
  }
  dc.SetTextAlign(previousAlign);
  return placer.Labels();
}

void DrawModernCurves(DeviceContext& dc, const PlotFrame& frame,
                      const std::vector<ModernCurve>& curves) {
  if (!frame.Drawable()) {
    return;
  }
  std::vector<QPointF> points;
  std::vector<DeviceContext::ColumnRun> runs;
  for (const ModernCurve& curve : curves) {
    if (curve.lines) {
      if (curve.ink.lines != nullptr) {
        runs.clear();
        for (std::size_t column = 0; column < curve.ink.Columns(); ++column) {
          if (!curve.dash.Inks(static_cast<int>(column))) {
            continue;
          }
          AddColumnRuns(frame, static_cast<int>(column), curve.ink.Column(column), runs);
        }
        dc.DrawColumnRuns(runs, curve.color);
      }
      continue;
    }
    for (const CurvePiece& piece : curve.pieces) {
      points.clear();
      points.reserve(piece.size());
      for (const PlotPoint& point : piece) {
        points.emplace_back(frame.Column(point.x), frame.Row(point.y));
      }
      dc.DrawSmoothDots(points, curve.color, kCurveWidth);
    }
  }
}

QRect LayoutLegend(DeviceContext& dc, const PlotFrame& frame,
                   const std::vector<LegendEntry>& entries, std::vector<std::string>& texts) {
  texts.clear();
  if (entries.empty()) {
    return QRect();
  }
  const int room =
      frame.width - 2 * kLegendMargin - 2 * kLegendPadding - kLegendSwatch - kLegendSpacing;
  int widest = 0;
  for (const LegendEntry& entry : entries) {
    texts.push_back(dc.ElideText(entry.text, room));
    widest = std::max(widest, dc.GetTextExtent(texts.back()).width());
  }
  const int lineHeight = dc.GetTextExtent("0").height();
  const int width = 2 * kLegendPadding + kLegendSwatch + kLegendSpacing + widest;
  const int height = 2 * kLegendPadding + lineHeight * static_cast<int>(entries.size());
  return QRect(kLegendMargin, frame.height - kLegendMargin - height, width, height);
}

void DrawLegend(DeviceContext& dc, const QRect& box, const std::vector<LegendEntry>& entries,
                const std::vector<std::string>& texts) {
  if (box.isEmpty() || entries.size() != texts.size()) {
    return;
  }
  dc.DrawRoundedRect(QRectF(box), 4, kLegendBackground, kLegendOutline);
  const int lineHeight = dc.GetTextExtent("0").height();
  dc.SetTextColor(kLabelColor);
  dc.SetBackgroundTransparent();
  const unsigned previousAlign = dc.SetTextAlign(kTextAlignLeft | kTextAlignTop);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const int top = box.top() + kLegendPadding + lineHeight * static_cast<int>(k);
    const double middle = top + lineHeight / 2.0;
    const double left = box.left() + kLegendPadding;
    if (entries[k].swatch) {
      const ColumnDash dash = entries[k].dash;
      const int step = dash.on > 0 ? dash.on + dash.off : kLegendSwatch;
      for (int from = 0; from < kLegendSwatch; from += step) {
        const int to = std::min(kLegendSwatch, from + (dash.on > 0 ? dash.on : kLegendSwatch));
        dc.DrawSmoothPolyline({QPointF(left + from, middle), QPointF(left + to, middle)},
                              entries[k].color, kCurveWidth);
      }
    }
    dc.TextOut(box.left() + kLegendPadding + kLegendSwatch + kLegendSpacing, top, texts[k]);
  }
  dc.SetTextAlign(previousAlign);
}

void DrawModernBand(DeviceContext& dc, int from, int to, int height) {
  const int left = std::min(from, to);
  const int right = std::max(from, to);
  if (right <= left) {
    return;
  }
  dc.FillRect(QRect(left, 0, right - left, height), kBandFill);
  dc.FillRect(QRect(left, 0, 1, height), kBandEdge);
  dc.FillRect(QRect(right - 1, 0, 1, height), kBandEdge);
}

}  // namespace dervala
