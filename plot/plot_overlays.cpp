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
constexpr double kMarkDiameter = 6;
constexpr double kRingWidth = 1.5;
constexpr int kAsymptoteDash = 4;
// From a mark's pixel to its label, and between labels.
constexpr int kMarkLabelGap = 4;
constexpr int kMarkLabelSpacing = 2;
// The marks' labels are this much smaller than the plot's other texts.
constexpr double kMarkLabelScale = 0.85;
// A straight line is drawn this far beyond the window's rows, so that its ends never show.
constexpr double kLineMargin = 2;

}  // namespace

QColor TangentColor(std::size_t index) { return kTangentColors[index % kTangentColors.size()]; }

std::string SecondDerivativeCaption(const std::string& text) {
  return "f\xE2\x80\xB3(x) = " + text;
}

std::string TangentCaption(const Tangent& tangent) {
  return "tangent at x = " + SignificantNumber(tangent.point, kReadoutDigits) + ": " +
         TangentEquation(tangent, kReadoutDigits);
}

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

void DrawColumnCurve(DeviceContext& dc, const ColumnCurve& curve) {
  const Pen previous = dc.SelectPen(Pen{curve.color, 1});
  bool gap = true;
  for (std::size_t k = 0; k < curve.values.size() && k < curve.codes.size(); ++k) {
    const int column = curve.firstColumn + static_cast<int>(k);
    const std::optional<int> row =
        curve.codes[k] < 0 ? std::nullopt : RowOfValue(curve.values[k], curve.maxY, curve.height);
    if (!row || *row < 0 || *row > curve.height) {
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

// The line's stretch between the rows just above and just below the window, found on the
// columns: where it is straight in pixels too, that is all the clipping it needs.
void DrawStraightLine(DeviceContext& dc, const PlotFrame& frame, double slope, double intercept,
                      const QColor& color, bool smooth) {
  if (!frame.Drawable()) {
    return;
  }
  const double leftRow = frame.Row(slope * frame.minX + intercept);
  const double rightRow = frame.Row(slope * frame.maxX + intercept);
  if (!std::isfinite(leftRow) || !std::isfinite(rightRow)) {
    return;
  }
  const double width = frame.width;
  double from = 0;
  double to = width;
  if (leftRow != rightRow) {
    const auto columnOfRow = [&](double row) {
      return (row - leftRow) / (rightRow - leftRow) * width;
    };
    const double top = columnOfRow(-kLineMargin);
    const double bottom = columnOfRow(frame.height + kLineMargin);
    from = std::max(from, std::min(top, bottom));
    to = std::min(to, std::max(top, bottom));
  } else if (leftRow < -kLineMargin || leftRow > frame.height + kLineMargin) {
    return;
  }
  if (!(from < to)) {
    return;
  }
  const auto rowAt = [&](double column) {
    return leftRow + (rightRow - leftRow) * (column / width);
  };
  const QPointF start(from, rowAt(from));
  const QPointF end(to, rowAt(to));
  if (smooth) {
    dc.DrawSmoothPolyline({start, end}, color, kTangentWidth);
    return;
  }
  const Pen previous = dc.SelectPen(Pen{color, 1});
  dc.MoveTo(static_cast<int>(std::floor(start.x())), static_cast<int>(std::floor(start.y())));
  dc.LineTo(static_cast<int>(std::floor(end.x())), static_cast<int>(std::floor(end.y())));
  dc.SelectPen(previous);
}

// Where a point's mark stands, or none when the frame does not show it.
std::optional<QPointF> MarkAnchor(const MarkedPoint& point, const PlotFrame& frame) {
  const double column = frame.Column(point.x);
  if (!(column >= 0 && column < frame.width)) {
    return std::nullopt;
  }
  const auto inside = [&frame](double row) { return row >= 0 && row < frame.height; };
  double row = frame.Row(point.value);
  switch (point.kind) {
    case PointKind::kPole:
      row = inside(frame.Row(0)) ? frame.Row(0) : frame.height / 2.0;
      break;
    case PointKind::kJump:
      if (!inside(row)) {
        row = std::clamp(frame.Row(point.left / 2 + point.right / 2), 0.0, frame.height - 1.0);
      }
      break;
    case PointKind::kRoot:
    case PointKind::kMinimum:
    case PointKind::kMaximum:
    case PointKind::kInflection:
    case PointKind::kHole:
      break;
  }
  if (!inside(row)) {
    return std::nullopt;
  }
  return QPointF(column, row);
}

std::vector<MarkGroup> GroupMarks(const std::vector<MarkedPoint>& points, const PlotFrame& frame) {
  std::vector<MarkGroup> groups;
  if (!frame.Drawable()) {
    return groups;
  }
  for (const MarkedPoint& point : points) {
    const std::optional<QPointF> anchor = MarkAnchor(point, frame);
    if (!anchor) {
      continue;
    }
    const QPoint at(static_cast<int>(std::floor(anchor->x())),
                    static_cast<int>(std::floor(anchor->y())));
    if (groups.empty() || groups.back().at != at) {
      groups.push_back(MarkGroup{{}, {}, at});
    }
    MarkGroup& group = groups.back();
    const std::string name(PointKindName(point.kind));
    if (std::none_of(group.points.begin(), group.points.end(),
                     [&](const MarkedPoint& other) { return other.kind == point.kind; })) {
      group.label += (group.label.empty() ? "" : ", ") + name;
    }
    group.points.push_back(point);
  }
  return groups;
}

std::string MarkCoordinates(const MarkGroup& group) {
  std::string text;
  for (const MarkedPoint& point : group.points) {
    text += (text.empty() ? "" : "; ") + PointLine(point);
  }
  return text;
}

// A minimum's label goes below it, every other one above; then the other side, then left.
namespace {

// The marks' labels are drawn in this font, smaller than `font`.
QFont MarkLabelFont(const QFont& font) {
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

// A minimum's label goes below it, every other one above; then the other side, then left.
std::vector<PlacedLabel> LayoutMarkLabels(DeviceContext& dc, const PlotFrame& frame,
                                          const std::vector<MarkGroup>& groups,
                                          const std::vector<QRect>& reserved) {
  std::vector<PlacedLabel> labels;
  if (groups.empty()) {
    return labels;
  }
  const MarkStyle style(dc);
  const QRect window(0, 0, frame.width, frame.height);
  std::vector<QRect> placed;
  for (const QRect& rect : reserved) {
    if (!rect.isEmpty()) {
      placed.push_back(rect);
    }
  }
  // A range of sin(10*x) holds hundreds of marks, with a few labels among them.
  std::map<std::string, QSize> sizes;
  for (const MarkGroup& group : groups) {
    auto known = sizes.find(group.label);
    if (known == sizes.end()) {
      known = sizes.emplace(group.label, dc.GetTextExtent(group.label)).first;
    }
    const QSize size = known->second;
    const bool below =
        std::any_of(group.points.begin(), group.points.end(),
                    [](const MarkedPoint& p) { return p.kind == PointKind::kMinimum; });
    const int right = group.at.x() + kMarkLabelGap;
    const int left = group.at.x() - kMarkLabelGap - size.width();
    const int above = group.at.y() - kMarkLabelGap - size.height();
    const int under = group.at.y() + kMarkLabelGap;
    const std::array<QPoint, 4> corners = {
        QPoint(right, below ? under : above), QPoint(right, below ? above : under),
        QPoint(left, below ? under : above), QPoint(left, below ? above : under)};
    for (const QPoint& corner : corners) {
      const QRect rect(corner, size);
      const QRect spaced = rect.adjusted(-kMarkLabelSpacing, -kMarkLabelSpacing, kMarkLabelSpacing,
                                         kMarkLabelSpacing);
      if (window.contains(rect) &&
          std::none_of(placed.begin(), placed.end(),
                       [&](const QRect& other) { return other.intersects(spaced); })) {
        placed.push_back(rect);
        labels.push_back(PlacedLabel{group.label, rect});
        break;
      }
    }
  }
  return labels;
}

void DrawMarks(DeviceContext& dc, const PlotFrame& frame, const std::vector<MarkGroup>& groups,
               const QRect& update, bool smooth) {
  if (groups.empty() || !frame.Drawable()) {
    return;
  }
  std::vector<QPointF> dots;
  std::vector<QPointF> rings;
  for (const MarkGroup& group : groups) {
    const QPointF centre = QPointF(group.at) + QPointF(0.5, 0.5);
    const bool near = update.intersects(QRect(group.at - QPoint(4, 4), QSize(9, 9)));
    if (!smooth) {
      if (near) {
        dc.FillRect(QRect(group.at - QPoint(2, 2), QSize(5, 5)), kMarkColor);
      }
      continue;
    }
    for (const MarkedPoint& point : group.points) {
      switch (point.kind) {
        case PointKind::kPole:
          if (update.intersects(QRect(group.at.x() - 1, 0, 3, frame.height))) {
            dc.DrawDashedColumn(group.at.x(), kMarkColor, kAsymptoteDash);
          }
          break;
        case PointKind::kJump: {
          // Each side's row; the side that holds f's value gets the dot.
          const double value = frame.Row(point.value);
          const bool held = std::isfinite(point.value) && value >= 0 && value < frame.height;
          if (held && near) {
            dots.push_back(QPointF(centre.x(), value));
          }
          for (const double side : {point.left, point.right}) {
            const double row = frame.Row(side);
            if (std::isfinite(side) && !(held && std::fabs(row - value) < kMarkDiameter / 2) &&
                update.intersects(QRect(group.at.x() - 4, static_cast<int>(row) - 4, 9, 9))) {
              rings.push_back(QPointF(centre.x(), row));
            }
          }
          break;
        }
        case PointKind::kHole:
          if (near) {
            rings.push_back(centre);
          }
          break;
        case PointKind::kRoot:
        case PointKind::kMinimum:
        case PointKind::kMaximum:
        case PointKind::kInflection:
          if (near) {
            dots.push_back(centre);
          }
          break;
      }
    }
  }
  dc.DrawSmoothDots(dots, kMarkColor, kMarkDiameter);
  dc.DrawSmoothRings(rings, kMarkColor, kMarkBackground, kMarkDiameter + 1, kRingWidth);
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
  const QRect rect(client.width() - size.width() - kMarkLabelGap, kMarkLabelGap, size.width(),
                   size.height());
  if (smooth) {
    dc.TextOutWithHalo(rect.left(), rect.top(), note, kMarkBackground, kLabelHalo);
  } else {
    dc.TextOut(rect.left(), rect.top(), note);
  }
}

QRect TraceMarkerArea(QPoint centre) { return QRect(centre - QPoint(4, 4), QSize(9, 9)); }

void DrawTraceMarker(DeviceContext& dc, QPoint centre, const QColor& color) {
  dc.FillRect(TraceMarkerArea(centre), Qt::black);
  dc.FillRect(QRect(centre - QPoint(3, 3), QSize(7, 7)), Qt::white);
  dc.FillRect(QRect(centre - QPoint(2, 2), QSize(5, 5)), color);
}

}  // namespace dervala
