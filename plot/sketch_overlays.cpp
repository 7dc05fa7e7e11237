/*
 * Turns a curve's sketch into straight asymptotes and draws these, and a Taylor polynomial, over
 * the plot. AsymptotesOf reads the two ends of a sketch, AsymptoteCache keeps its result by
 * function text so that repeated asks need no new sketch, and DrawAsymptotes places the lines and
 * their labels in a PlotFrame. DrawTaylor samples the polynomial once a column, then either hands
 * the samples to DrawColumnCurve or clips them into polylines. Both smooth Taylor curves and
 * asymptotes end in DrawDashedPolyline, which needs finite pixel coordinates.
 */
#include "sketch_overlays.h"

#include <QPointF>
#include <algorithm>
#include <cmath>

#include "plot_overlays.h"

namespace dervala {

namespace {

constexpr int kAsymptoteDashLength = 4;
constexpr double kTaylorWidth = 1.5;
// The sketches kept: one a function text, and a parameter's slider makes new texts.
constexpr std::size_t kKeptSketches = 64;
// Values are drawn no farther than this many rows outside the window: a segment to a row
// beyond it runs within its column all the same.
constexpr double kFarRows = 1 << 19;
// Between a label and its line, and between a label and the window's edge.
constexpr int kLabelGap = 4;

// Gives a line only for an end that was reached, with a horizontal or oblique asymptote of finite
// numbers. A horizontal one sets the intercept alone and leaves the slope at its default.
std::optional<DrawnAsymptote> AsymptoteAt(const EndBehaviour& end) {
  if (!end.reached || (end.asymptote != EndBehaviour::Asymptote::kHorizontal &&
                       end.asymptote != EndBehaviour::Asymptote::kOblique)) {
    return std::nullopt;
  }
  DrawnAsymptote line;
  bool numerically = false;
  if (end.asymptote == EndBehaviour::Asymptote::kHorizontal) {
    if (!end.value.Finite()) {
      return std::nullopt;
    }
    line.intercept = end.value.value;
    numerically = end.value.numerically;
  } else {
    if (!end.slope.Finite() || !end.intercept.Finite()) {
      return std::nullopt;
    }
    line.slope = end.slope.value;
    line.intercept = end.intercept.value;
    numerically = end.slope.numerically || end.intercept.numerically;
  }
  if (!std::isfinite(line.slope) || !std::isfinite(line.intercept)) {
    return std::nullopt;
  }
  line.label = end.equationShown + (numerically ? " (numerically)" : "");
  return line;
}

// The dashes of a polyline in pixels, `on` long and `off` apart along its length.
void DrawDashedPolyline(DeviceContext& dc, const std::vector<QPointF>& points, const QColor& color,
                        double width, ColumnDash dash) {
  // The points of the dash being laid. It may gather several vertices, so a dash bends round a
  // corner instead of ending there.
  std::vector<QPointF> stroke;
  double phase = 0;  // along the current dash or gap
  bool inked = true;
  for (std::size_t k = 1; k < points.size(); ++k) {
    QPointF from = points[k - 1];
    const QPointF to = points[k];
    double left = std::hypot(to.x() - from.x(), to.y() - from.y());
    // Ends only because each pass uses up length: the coordinates must be finite, and the dash and
    // gap lengths must not both be 0.
    while (left > 0) {
      const double room = (inked ? dash.on : dash.off) - phase;
      const double step = std::min(room, left);
      // `from` moves and `left` shrinks together, so step / left is the share of what remains, not
      // of the whole segment.
      const QPointF next = from + (to - from) * (step / left);
      if (inked) {
        if (stroke.empty()) {
          stroke.push_back(from);
        }
        stroke.push_back(next);
      }
      phase += step;
      left -= step;
      from = next;
      if (phase >= (inked ? dash.on : dash.off)) {
        if (inked && stroke.size() > 1) {
          dc.DrawSmoothPolyline(stroke, color, width);
        }
        stroke.clear();
        inked = !inked;
        phase = 0;
      }
    }
  }
  // A last dash that the polyline's end cuts short has not been drawn in the loop.
  if (stroke.size() > 1) {
    dc.DrawSmoothPolyline(stroke, color, width);
  }
}

}  // namespace

std::vector<DrawnAsymptote> AsymptotesOf(const CurveSketch& sketch) {
  std::vector<DrawnAsymptote> lines;
  if (sketch.failure < 0) {
    return lines;
  }
  for (const EndBehaviour* end : {&sketch.left, &sketch.right}) {
    std::optional<DrawnAsymptote> line = AsymptoteAt(*end);
    if (!line) {
      continue;
    }
    // Both ends often approach one line. The comparison is exact, and the left end's label is the
    // one kept.
    const auto same = [&](const DrawnAsymptote& other) {
      return other.slope == line->slope && other.intercept == line->intercept;
    };
    if (std::none_of(lines.begin(), lines.end(), same)) {
      lines.push_back(std::move(*line));
    }
  }
  return lines;
}

// The reference points into the cache, so use it before the next call, which may clear the
// entries. A failed sketch is kept too, as an empty list.
const std::vector<DrawnAsymptote>& AsymptoteCache::Of(const std::string& text) {
  if (const auto known = m_known.find(text); known != m_known.end()) {
    return known->second;
  }
  if (m_known.size() >= kKeptSketches) {
    m_known.clear();
  }
  return m_known[text] = AsymptotesOf(
             SketchCurve({.function = text, .from = std::nullopt, .to = std::nullopt}));
}

// Returns the labels' rectangles in drawing order. An asymptote without a line in the frame adds
// none, so the indexes need not match those of `asymptotes`.
std::vector<QRect> DrawAsymptotes(DeviceContext& dc, const PlotFrame& frame,
                                  const std::vector<DrawnAsymptote>& asymptotes, HaloCache& halos) {
  std::vector<QRect> labels;
  const QColor textColor = dc.SetTextColor(kMarkColor);
  const unsigned align = dc.SetTextAlign(kTextAlignLeft | kTextAlignTop);
  dc.SetBackgroundTransparent();
  for (const DrawnAsymptote& asymptote : asymptotes) {
    const std::optional<PixelLine> line =
        StraightLineIn(frame, asymptote.slope, asymptote.intercept);
    if (!line) {
      continue;
    }
    DrawDashedPolyline(dc, {QPointF(line->fromX, line->fromY), QPointF(line->toX, line->toY)},
                       kMarkColor, 1, {kAsymptoteDashLength, kAsymptoteDashLength});
    // Near the right end of what is in sight, above the line (below it at the top).
    const QSize extent = dc.GetTextExtent(asymptote.label);
    const double endX = std::min(line->toX, frame.width - 1.0);
    // The guard avoids dividing by zero. In a frame 400 wide, a line from (0, 100) to (400, 300)
    // gives endX 399, t 0.9975 and endY 299.5.
    const double t =
        line->toX == line->fromX ? 1 : (endX - line->fromX) / (line->toX - line->fromX);
    const double endY = line->fromY + (line->toY - line->fromY) * t;
    int left = static_cast<int>(endX) - extent.width() - kLabelGap;
    int top = static_cast<int>(endY) - extent.height() - kLabelGap;
    if (top < kLabelGap) {
      top = static_cast<int>(endY) + kLabelGap;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A label too wide for the window starts at the left gap.
    left =
        std::clamp(left, kLabelGap, std::max(kLabelGap, frame.width - extent.width() - kLabelGap));
    top =
        std::clamp(top, kLabelGap, std::max(kLabelGap, frame.height - extent.height() - kLabelGap));
    dc.TextOutWithHalo(left, top, asymptote.label, QColor(255, 255, 255), kLabelHalo, &halos);
    labels.emplace_back(left, top, extent.width(), extent.height());
  }
  dc.SetTextAlign(align);
  dc.SetTextColor(textColor);
  return labels;
}

// Horner's scheme from the highest term down, so terms[k] must belong to power k, zero
// coefficients included. Coefficients 1, 2, 3 with x - at = 2 give 3, then 8, then 17. No terms
// give 0.
double TaylorValue(const TaylorPolynomial& polynomial, double at, double x) {
  double value = 0;
  for (std::size_t k = polynomial.terms.size(); k-- > 0;) {
    value = value * (x - at) + polynomial.terms[k].coefficient;
  }
  return value;
}

// With an empty `ofFunction` the caption starts "T3(x) = "; with "g" it starts "T3 of g: T3(x) =
// ".
std::string TaylorCaption(const TaylorOverlay& taylor, const std::string& ofFunction) {
  const std::string name = "T" + std::to_string(taylor.order);
  return (ofFunction.empty() ? "" : name + " of " + ofFunction + ": ") + name +
         "(x) = " + taylor.polynomial.text;
}

void DrawTaylor(DeviceContext& dc, const PlotFrame& frame, const TaylorOverlay& taylor,
                bool smooth) {
  if (!frame.Drawable() || taylor.polynomial.terms.empty()) {
    return;
  }
  std::vector<double> values(static_cast<std::size_t>(frame.width));
  std::vector<int> codes(values.size(), 0);
  for (int column = 0; column < frame.width; ++column) {
    // Samples at the column's centre: 4 columns over 0 to 8 take x at 1, 3, 5 and 7.
    const double x = frame.minX + (frame.maxX - frame.minX) * (column + 0.5) / frame.width;
    values[static_cast<std::size_t>(column)] = TaylorValue(taylor.polynomial, taylor.at, x);
    if (!std::isfinite(values[static_cast<std::size_t>(column)])) {
      codes[static_cast<std::size_t>(column)] = -1;
    }
  }
  if (!smooth) {
    DrawColumnCurve(dc, ColumnCurve{.values = values,
                                    .codes = codes,
                                    .color = kTaylorColor,
                                    .maxY = frame.top,
                                    .height = frame.height,
                                    .dash = kTaylorDash});
    return;
  }
  // Each stretch between columns, cut to the rows in sight, so that dashes are laid along
  // what shows only.
  const double low = -kLabelGap;
  const double high = frame.height + kLabelGap;
  std::vector<QPointF> points;
  const auto flush = [&] {
    DrawDashedPolyline(dc, points, kTaylorColor, kTaylorWidth, kTaylorDash);
    points.clear();
  };
  for (std::size_t k = 0; k + 1 < values.size(); ++k) {
    if (codes[k] < 0 || codes[k + 1] < 0) {
      flush();
      continue;
    }
    // The clamp also bounds a row that overflowed to infinity, so the differences below stay
    // finite.
    const QPointF from(static_cast<double>(k) + 0.5,
                       std::clamp(frame.Row(values[k]), -kFarRows, frame.height + kFarRows));
    const QPointF to(from.x() + 1,
                     std::clamp(frame.Row(values[k + 1]), -kFarRows, frame.height + kFarRows));
    double enter = 0;
    double leave = 1;
    const double dy = to.y() - from.y();
    // Cuts the segment to the part between the two edges, as shares of its length. With height
    // 100, rows -24 to 16 cross the low edge -4 at 0.5, so only the second half is kept.
    for (const double edge : {low, high}) {
      if (dy == 0) {
        // A level segment crosses no edge; outside them, a `leave` below `enter` drops it.
        if ((edge == low && from.y() < low) || (edge == high && from.y() > high)) {
          leave = -1;
        }
        continue;
      }
      const double t = (edge - from.y()) / dy;
      // Going down the window a segment enters at the low edge and leaves at the high one; going
      // up, the reverse.
      const bool entering = (edge == low) == (dy > 0);
      if (entering) {
        enter = std::max(enter, t);
      } else {
        leave = std::min(leave, t);
      }
    }
    if (enter >= leave) {
      flush();
      continue;
    }
    const QPointF start = from + (to - from) * enter;
    const QPointF end = from + (to - from) * leave;
    // A segment that starts where the last ended extends the polyline, which keeps the dash
    // pattern running. Any gap starts a new one.
    if (points.empty() || points.back() != start) {
      flush();
      points.push_back(start);
    }
    points.push_back(end);
  }
  flush();
}

}  // namespace dervala
