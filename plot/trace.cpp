#include "trace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "differentiate/differentiate.h"
#include "language/language.h"
#include "plot_geometry.h"
#include "plot_overlays.h"

namespace dervala {

namespace {

// The row the drawing puts a value at: the specified one truncates as its curves do.
double RowOf(const CPlotView& view, const PlotFrame& frame, double value) {
  if (view.Modern()) {
    return std::floor(frame.Row(value));
  }
  const std::optional<int> row = RowOfValue(value, view.MaxY(), frame.height);
  return row ? *row : std::numeric_limits<double>::quiet_NaN();
}

struct CurveReading {
  int code = 0;
  double value = 0;
};

// The mark nearest the cursor within kSnapDistance (or in its column), if any.
std::optional<MarkGroup> NearestMark(const CPlotView& view, QPoint cursor, QSize client,
                                     bool columnOnly) {
  std::optional<MarkGroup> nearest;
  double best = columnOnly ? std::numeric_limits<double>::infinity() : kSnapDistance;
  for (const MarkGroup& group : view.MarkGroups(client)) {
    if (columnOnly && group.at.x() != cursor.x()) {
      continue;
    }
    const double distance = std::hypot(group.at.x() - cursor.x(), group.at.y() - cursor.y());
    if (distance <= best) {
      best = distance;
      nearest = group;
    }
  }
  return nearest;
}

// The shortest text of `value` that lies nearer to it than to either neighbour (the values
// of the columns beside), so that neighbouring columns read apart and no further digits
// show; a neighbour without value, or with the same one, sets no bound. With no bound at
// all, kReadoutDigits digits.
std::string ApartText(double value, double before, double after) {
  double low = -std::numeric_limits<double>::infinity();
  double high = std::numeric_limits<double>::infinity();
  for (const double neighbour : {before, after}) {
    if (!std::isfinite(neighbour) || neighbour == value) {
      continue;
    }
    const double middle = value / 2 + neighbour / 2;
    (neighbour < value ? low : high) = middle;
  }
  if (std::isinf(low) && std::isinf(high)) {
    return SignificantNumber(value, kReadoutDigits);
  }
  // As many digits as the whole part has, so that 10 is never "1e+01".
  const int whole = std::fabs(value) >= 1 ? static_cast<int>(std::log10(std::fabs(value))) + 1 : 1;
  for (int digits = std::min(whole, 17); digits < 17; ++digits) {
    const std::string text = SignificantNumber(value, digits);
    const double shown = ReadNumber(text);
    if (shown > low && shown < high) {
      return text;
    }
  }
  return SignificantNumber(value, 17);
}

// The value of a curve at x, NaN where it has none.
double ValueOrNan(const CPlotView& view, std::size_t curve, double x) {
  double value = 0;
  return view.CurveValueAt(curve, x, value) < 0 ? std::numeric_limits<double>::quiet_NaN() : value;
}

}  // namespace

std::optional<MarkGroup> MarkAt(const CPlotView& view, QPoint point, QSize client) {
  if (std::optional<MarkGroup> near = NearestMark(view, point, client, false)) {
    return near;
  }
  for (const MarkGroup& group : view.MarkGroups(client)) {
    const bool pole = std::any_of(group.points.begin(), group.points.end(),
                                  [](const auto& p) { return p.kind == PointKind::kPole; });
    if (pole && std::abs(group.at.x() - point.x()) <= kSnapDistance / 2) {
      return group;
    }
  }
  return std::nullopt;
}

TraceReading ReadTrace(const CPlotView& view, QPoint cursor, QSize client, bool columnOnly) {
  TraceReading reading;
  const std::optional<MarkGroup> mark = NearestMark(view, cursor, client, columnOnly);
  const PlotFrame frame = view.Frame(client);
  int column = cursor.x();
  // The x of the columns beside, whose values bound the digits shown.
  double before = std::numeric_limits<double>::quiet_NaN();
  double after = before;
  if (mark) {
    reading.x = mark->points.front().x;
    column = mark->at.x();
    reading.text = mark->label + " (exact): x = " + RoundTripNumber(reading.x);
  } else {
    reading.x = view.XAt(cursor.x(), client.width());
    before = view.XAt(cursor.x() - 1, client.width());
    after = view.XAt(cursor.x() + 1, client.width());
    reading.text = "x = " + ApartText(reading.x, before, after);
  }
  double nearest = std::numeric_limits<double>::infinity();
  const std::size_t curves = view.CurveCount();  // CurveCount lists the plotted curves
  for (std::size_t curve = 0; curve < curves; ++curve) {
    CurveReading value;
    value.code = view.CurveValueAt(curve, reading.x, value.value);
    reading.text += ", " + view.CurveName(curve) + " = ";
    if (value.code < 0) {
      reading.text += ErrorText(value.code);
      // A hole has a limit where f has no value.
      if (mark && curve == 0 && mark->points.front().kind == PointKind::kHole) {
        reading.text += ", f \xE2\x86\x92 " + RoundTripNumber(mark->points.front().value);
      }
      continue;
    }
    if (!std::isfinite(value.value)) {
      reading.text += TangentErrorText(kNotFinite);
      continue;
    }
    reading.text += mark ? RoundTripNumber(value.value + 0.0)
                         : ApartText(value.value, ValueOrNan(view, curve, before),
                                     ValueOrNan(view, curve, after));
    const double row = RowOf(view, frame, value.value);
    const double distance = std::fabs(row - cursor.y());
    if (mark && curve == 0) {
      // At a mark the marker sits on f, where the mark is.
      nearest = -1;
      reading.marker = true;
      reading.markerAt = mark->at;
      reading.color = view.ColorOfCurve(0);
    } else if (distance < nearest && row >= 0 && row < client.height()) {
      nearest = distance;
      reading.marker = true;
      reading.markerAt = QPoint(column, static_cast<int>(row));
      reading.color = view.ColorOfCurve(curve);
    }
  }
  return reading;
}

}  // namespace dervala
