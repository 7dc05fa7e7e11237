/*
 * Paints the parts of the plot through a DeviceContext, leaving the geometry of grid and labels to
 * ModernGridOf and LayoutModernLabels. The grid that DrawModernGrid returns goes into
 * DrawModernLabels, and the box and texts of LayoutLegend go into DrawLegend, so each layout must
 * come before its drawing, with the same font selected. Grid, labels and curves draw nothing in a
 * frame that is not drawable. The pen and the text alignment are put back afterwards, while the
 * text colour and the transparent background stay set.
 */
#include "modern_drawing.h"

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <span>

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

constexpr int kLegendMargin = 6;
constexpr int kLegendPadding = 5;
constexpr int kLegendSwatch = 18;
constexpr int kLegendSpacing = 6;

}  // namespace

TextMetrics MetricsOf(DeviceContext& dc) {
  // The function holds a reference to dc, so the metrics must not outlive it; widths are measured
  // when asked for, while height and ascent are taken now.
  return TextMetrics{[&dc](std::string_view text) { return dc.GetTextExtent(text).width(); },
                     dc.GetTextExtent("0").height(), dc.TextAscent()};
}

QRect QRectOf(const PixelRect& rect) { return QRect(rect.left, rect.top, rect.width, rect.height); }

std::vector<PixelRect> PixelRectsOf(const std::vector<QRect>& rects) {
  std::vector<PixelRect> pixels;
  pixels.reserve(rects.size());
  for (const QRect& rect : rects) {
    // Width and height are used because QRect's right() and bottom() name the last pixel inside:
    // right() is left() + width() - 1.
    pixels.push_back(PixelRect{rect.left(), rect.top(), rect.width(), rect.height()});
  }
  return pixels;
}

ModernGrid DrawModernGrid(DeviceContext& dc, const PlotFrame& frame) {
  if (!frame.Drawable()) {
    return ModernGrid{};
  }
  const ModernGrid grid = ModernGridOf(frame, MetricsOf(dc));
  const Pen previous = dc.SelectPen(Pen{kGridColor, 1});
  for (const int column : grid.columns) {
    dc.MoveTo(column, 0);
    dc.LineTo(column, frame.height);
  }
  for (const int row : grid.rows) {
    dc.MoveTo(0, row);
    dc.LineTo(frame.width, row);
  }
  // The axes come after the grey lines, so that black stays on top where both share a column or
  // row.
  dc.SelectPen(Pen{kAxisColor, 1});
  if (grid.axisColumn) {
    dc.MoveTo(*grid.axisColumn, 0);
    dc.LineTo(*grid.axisColumn, frame.height);
  }
  if (grid.axisRow) {
    dc.MoveTo(0, *grid.axisRow);
    dc.LineTo(frame.width, *grid.axisRow);
  }
  dc.SelectPen(previous);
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
  std::vector<PlacedLabel> labels;
  for (LabelBox& box : LayoutModernLabels(frame, grid, PixelRectsOf(reserved), MetricsOf(dc))) {
    const QRect rect = QRectOf(box.rect);
    // The ground reaches two pixels past the text at left and right, and its outline has alpha 0.
    // The rectangle handed back is the text's own, without that margin.
    dc.DrawRoundedRect(QRectF(rect).adjusted(-2, 0, 2, 0), 2, kLabelBackground,
                       QColor(255, 255, 255, 0));
    dc.TextOut(rect.left(), rect.top(), box.text);
    labels.push_back(PlacedLabel{std::move(box.text), rect});
  }
  dc.SetTextAlign(previousAlign);
  return labels;
}

void DrawModernCurves(DeviceContext& dc, const PlotFrame& frame,
                      const std::vector<ModernCurve>& curves) {
  if (!frame.Drawable()) {
    return;
  }
  std::vector<QPointF> points;
  std::vector<ColumnRun> runs;
  std::vector<DeviceContext::ColumnRun> drawn;
  for (const ModernCurve& curve : curves) {
    if (curve.lines) {
      if (curve.ink.lines != nullptr) {
        // The runs of all inked columns of a curve are gathered and drawn in one call; the vectors
        // are cleared, not remade, so their memory serves the next curve.
        runs.clear();
        for (std::size_t column = 0; column < curve.ink.Columns(); ++column) {
          if (!curve.dash.Inks(static_cast<int>(column))) {
            continue;
          }
          AddColumnRuns(frame, static_cast<int>(column), curve.ink.Column(column), runs);
        }
        drawn.clear();
        for (const ColumnRun& run : runs) {
          drawn.push_back(DeviceContext::ColumnRun{run.column, run.top, run.bottom});
        }
        dc.DrawColumnRuns(drawn, curve.color);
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
  // A frame 400 wide leaves 400 - 12 - 10 - 18 - 6 = 354 for text, so a box with text that wide
  // measures 34 + 354 = 388 and ends 6 short of the right edge.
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
  // The loop reads texts[k] for each entry, so lists of different lengths draw nothing.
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
      // With on 5 and off 3 the step is 8, giving strokes 0-5, 8-13 and 16-18, the last cut at the
      // swatch's end. With on 0 the step is the whole swatch and one stroke fills all 18; a step
      // of 0 would keep the loop from ending.
      const int step = dash.on > 0 ? dash.on + dash.off : kLegendSwatch;
      for (int from = 0; from < kLegendSwatch; from += step) {
        const int to = std::min(kLegendSwatch, from + (dash.on > 0 ? dash.on : kLegendSwatch));
        dc.DrawSmoothPolyline({QPointF(left + from, middle), QPointF(left + to, middle)},
                              entries[k].color, kCurveWidth);
      }
    }
    // The text starts at the same column without a swatch, so a note lines up with the entries.
    dc.TextOut(box.left() + kLegendPadding + kLegendSwatch + kLegendSpacing, top, texts[k]);
  }
  dc.SetTextAlign(previousAlign);
}

void DrawModernBand(DeviceContext& dc, int from, int to, int height) {
  // The band may run either way: from 120 to 80 fills columns 80 to 119, with the edges at 80 and
  // 119.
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
