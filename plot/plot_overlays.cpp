/*
 * Draws curves, straight lines, captions, marks with their labels and note, and the trace marker
 * through a DeviceContext. Geometry functions supply the positions of lines, mark shapes and
 * labels; this code gives them pens, colours and fonts. Mark labels take two steps:
 * LayoutMarkLabels measures and places them, then DrawMarkLabels draws that result. Both select
 * the same smaller font through MarkStyle, so text and boxes agree. A pen, font, text colour or
 * alignment changed here is put back before the function returns.
 */
#include "plot_overlays.h"

#include <QPointF>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "analysis/analysis.h"
#include "language/language.h"
#include "plot_geometry.h"

namespace dervala {

namespace {

const std::array<QColor, 4> kTangentColors = {QColor(128, 0, 160), QColor(230, 120, 0),
                                              QColor(0, 140, 140), QColor(140, 90, 40)};
const QColor kMarkBackground(255, 255, 255);
constexpr double kTangentWidth = 1.5;
constexpr double kRingWidth = 1.5;
constexpr int kAsymptoteDash = 4;
// From the window's top right corner to the marks' note.
constexpr int kMarkNoteGap = 4;
// The marks' labels are this much smaller than the plot's other texts.
constexpr double kMarkLabelScale = 0.85;

}  // namespace

// Colours repeat after four tangents: index 5 takes entry 1 again.
QColor TangentColor(std::size_t index) { return kTangentColors[index % kTangentColors.size()]; }

// Stacks the lines upwards, the first one lowest, and leaves one line's height free below them.
// With a height of 400, lines of 16 and two entries, the strip starts at 352 and the texts have
// their bottoms at 383 and 367. An empty list still returns a strip one line high.
QRect DrawCaptionLines(DeviceContext& dc, QSize client, const std::vector<LegendEntry>& lines) {
  const int height = client.height();
  const int lineHeight = dc.GetTextExtent("0").height();
  const int covered = static_cast<int>(lines.size() + 1) * lineHeight;
  const QRect strip(0, height - covered, client.width(), covered);
  if (lines.empty()) {
    return strip;
  }
  const unsigned previousAlign = dc.SetTextAlign(kTextAlignBottom | kTextAlignLeft);
  const QColor previousColor = dc.SetTextColor(lines.front().color);
  dc.SetBackgroundTransparent();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    dc.SetTextColor(lines[k].color);
    dc.TextOut(2, height - 1 - static_cast<int>(k + 1) * lineHeight, lines[k].text);
  }
  dc.SetTextColor(previousColor);
  dc.SetTextAlign(previousAlign);
  return strip;
}

// `gap` means that the pen is up: the next inked column only moves there, so no line crosses a
// column without a value, outside the height or in a dash's pause. Dashes count from column 0, not
// from firstColumn, so a curve drawn in part keeps its pattern: {8, 4} inks columns 0 to 7 and
// skips 8 to 11.
void DrawColumnCurve(DeviceContext& dc, const ColumnCurve& curve) {
  const Pen previous = dc.SelectPen(Pen{curve.color, 1});
  bool gap = true;
  for (std::size_t k = 0; k < curve.values.size() && k < curve.codes.size(); ++k) {
    const int column = curve.firstColumn + static_cast<int>(k);
    const std::optional<int> row =
        curve.codes[k] < 0 ? std::nullopt : RowOfValue(curve.values[k], curve.maxY, curve.height);
    if (!row || *row < 0 || *row > curve.height || !curve.dash.Inks(column)) {
      gap = true;
    } else if (!curve.lines) {
      dc.SetPixel(column, *row, curve.color);
    } else if (gap) {
      dc.MoveTo(column, *row);
      gap = false;
    } else {
      dc.LineTo(column, *row);
    }
  }
  dc.SelectPen(previous);
}

void DrawStraightLine(DeviceContext& dc, const PlotFrame& frame, double slope, double intercept,
                      const QColor& color, bool smooth) {
  const std::optional<PixelLine> line = StraightLineIn(frame, slope, intercept);
  if (!line) {
    return;
  }
  const QPointF start(line->fromX, line->fromY);
  const QPointF end(line->toX, line->toY);
  if (smooth) {
    dc.DrawSmoothPolyline({start, end}, color, kTangentWidth);
    return;
  }
  // Floor rounds negative positions the same way as positive ones: -0.5 becomes -1, where the cast
  // alone would give 0.
  const Pen previous = dc.SelectPen(Pen{color, 1});
  dc.MoveTo(static_cast<int>(std::floor(start.x())), static_cast<int>(std::floor(start.y())));
  dc.LineTo(static_cast<int>(std::floor(end.x())), static_cast<int>(std::floor(end.y())));
  dc.SelectPen(previous);
}

namespace {

// The marks' labels are drawn in this font, smaller than `font`.
QFont MarkLabelFont(const QFont& font) {
  // A QFont is sized in points or in pixels, and the unit not in use reads -1. So 10 points become
  // 8.5, and 13 pixels become 11, never less than 1.
  QFont small = font;
  if (small.pointSizeF() > 0) {
    small.setPointSizeF(small.pointSizeF() * kMarkLabelScale);
  } else if (small.pixelSize() > 0) {
    small.setPixelSize(std::max(1, static_cast<int>(small.pixelSize() * kMarkLabelScale)));
  }
  return small;
}

// Selects the marks' font and colours for the lifetime of the object.
class MarkStyle {
 public:
  // Selecting a default font first is how the current one is learnt, since SelectFont returns the
  // font it replaces. Keep one MarkStyle alive at a time: a second inside it would shrink the font
  // again, 10 points to 8.5 and then to 7.225.
  explicit MarkStyle(DeviceContext& dc) : m_dc(dc) {
    m_font = dc.SelectFont(QFont());
    dc.SelectFont(MarkLabelFont(m_font));
    m_align = dc.SetTextAlign(kTextAlignLeft | kTextAlignTop);
    m_color = dc.SetTextColor(kMarkColor);
    dc.SetBackgroundTransparent();
  }
  ~MarkStyle() {
    m_dc.SetTextColor(m_color);
    m_dc.SetTextAlign(m_align);
    m_dc.SelectFont(m_font);
  }
  // A copy would restore the device context a second time when it is destroyed.
  MarkStyle(const MarkStyle&) = delete;
  MarkStyle& operator=(const MarkStyle&) = delete;

 private:
  DeviceContext& m_dc;
  QFont m_font;
  unsigned m_align = 0;
  QColor m_color;
};

}  // namespace

QSize MarkLabelExtent(DeviceContext& dc, std::string_view text) {
  const MarkStyle style(dc);
  return dc.GetTextExtent(text);
}

std::vector<PlacedLabel> LayoutMarkLabels(DeviceContext& dc, const PlotFrame& frame,
                                          const std::vector<MarkGroup>& groups,
                                          const std::vector<QRect>& reserved) {
  std::vector<PlacedLabel> labels;
  if (groups.empty()) {
    return labels;
  }
  // Has to be alive before MetricsOf(dc) is used, so that labels are measured in the font they are
  // drawn in.
  const MarkStyle style(dc);
  for (LabelBox& box : LayoutMarkLabels(frame, groups, PixelRectsOf(reserved), MetricsOf(dc))) {
    labels.push_back(PlacedLabel{std::move(box.text), QRectOf(box.rect)});
  }
  return labels;
}

void DrawMarks(DeviceContext& dc, const PlotFrame& frame, const std::vector<MarkGroup>& groups,
               const QRect& update, bool smooth) {
  if (groups.empty() || !frame.Drawable()) {
    return;
  }
  // Without smoothing, a group is just a square of 5 by 5 pixels around its point, whatever its
  // kind.
  if (!smooth) {
    for (const MarkGroup& group : groups) {
      const QPoint at(group.at.x, group.at.y);
      if (update.intersects(QRect(at - QPoint(4, 4), QSize(9, 9)))) {
        dc.FillRect(QRect(at - QPoint(2, 2), QSize(5, 5)), kMarkColor);
      }
    }
    return;
  }
  // Collected first and drawn after the loop, so dots, rings and diamonds lie over the asymptotes,
  // which are drawn at once, and diamonds come last, on top.
  std::vector<QPointF> dots;
  std::vector<QPointF> rings;
  std::vector<QPointF> diamonds;
  for (const MarkShape& shape : MarkShapesOf(frame, groups)) {
    if (!update.intersects(QRectOf(shape.area))) {
      continue;
    }
    switch (shape.kind) {
      case MarkShape::Kind::kAsymptote:
        dc.DrawDashedColumn(static_cast<int>(shape.x), kMarkColor, kAsymptoteDash);
        break;
      case MarkShape::Kind::kDot:
        dots.push_back(QPointF(shape.x, shape.y));
        break;
      case MarkShape::Kind::kRing:
        rings.push_back(QPointF(shape.x, shape.y));
        break;
      case MarkShape::Kind::kDiamond:
        diamonds.push_back(QPointF(shape.x, shape.y));
        break;
    }
  }
  dc.DrawSmoothDots(dots, kMarkColor, kMarkDiameter);
  dc.DrawSmoothRings(rings, kMarkColor, kMarkBackground, kMarkDiameter + 1, kRingWidth);
  // Over the curves' dots where f has a root on another curve, ringed in the background.
  dc.DrawSmoothDiamonds(diamonds, kMeetingColor, kMarkBackground, kDiamondDiagonal, kRingWidth);
}

void DrawMarkLabels(DeviceContext& dc, const std::vector<PlacedLabel>& labels, const QRect& update,
                    HaloCache& halos) {
  if (labels.empty()) {
    return;
  }
  const MarkStyle style(dc);
  for (const PlacedLabel& label : labels) {
    if (update.intersects(label.rect)) {
      dc.TextOutWithHalo(label.rect.left(), label.rect.top(), label.text, kMarkBackground,
                         kLabelHalo, &halos);
    }
  }
}

void DrawMarksNote(DeviceContext& dc, QSize client, const std::string& note, bool smooth) {
  if (note.empty()) {
    return;
  }
  const MarkStyle style(dc);
  const QSize size = dc.GetTextExtent(note);
  // Right-aligned: a note 80 wide in a client 600 wide starts at 516.
  const QRect rect(client.width() - size.width() - kMarkNoteGap, kMarkNoteGap, size.width(),
                   size.height());
  if (smooth) {
    dc.TextOutWithHalo(rect.left(), rect.top(), note, kMarkBackground, kLabelHalo);
  } else {
    dc.TextOut(rect.left(), rect.top(), note);
  }
}

QRect TraceMarkerArea(QPoint centre) { return QRect(centre - QPoint(4, 4), QSize(9, 9)); }

// Goes from the largest square to the smallest, as each covers the middle of the one before; this
// leaves a black and a white rim, one pixel each, around the colour.
void DrawTraceMarker(DeviceContext& dc, QPoint centre, const QColor& color) {
  dc.FillRect(TraceMarkerArea(centre), Qt::black);
  dc.FillRect(QRect(centre - QPoint(3, 3), QSize(7, 7)), Qt::white);
  dc.FillRect(QRect(centre - QPoint(2, 2), QSize(5, 5)), color);
}

}  // namespace dervala
