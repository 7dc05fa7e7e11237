#include "trace.h"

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

// "f(x)" for the first curve, "f′(x)" for the second of two (the derivative), "f″(x)" for
// the curve of f″; any other curve by its text.
std::string CurveName(const CPlotView& view, std::size_t curve) {
  const std::size_t texts = view.Expressions().size();
  if (curve >= texts) {
    return "f\xE2\x80\xB3(x)";
  }
  if (curve == 0) {
    return "f(x)";
  }
  if (curve == 1 && texts == 2) {
    return "f\xE2\x80\xB2(x)";
  }
  return view.Expressions()[curve];
}

struct CurveReading {
  int code = 0;
  double value = 0;
};

// The mark nearest the cursor within kSnapDistance, if any.
std::optional<MarkGroup> NearestMark(const CPlotView& view, QPoint cursor, QSize client) {
  std::optional<MarkGroup> nearest;
  double best = kSnapDistance;
  for (const MarkGroup& group : view.MarkGroups(client)) {
    const double distance = std::hypot(group.at.x() - cursor.x(), group.at.y() - cursor.y());
    if (distance <= best) {
      best = distance;
      nearest = group;
    }
  }
  return nearest;
}

}  // namespace

TraceReading ReadTrace(const CPlotView& view, QPoint cursor, QSize client) {
  TraceReading reading;
  const std::optional<MarkGroup> mark = NearestMark(view, cursor, client);
  const PlotFrame frame = view.Frame(client);
  int column = cursor.x();
  if (mark) {
    reading.x = mark->points.front().x;
    column = mark->at.x();
    reading.text = mark->label + ": x = " + RoundTripNumber(reading.x);
  } else {
    reading.x = view.XAt(cursor.x(), client.width());
    reading.text = "x = " + SignificantNumber(reading.x, kReadoutDigits);
  }
  double nearest = std::numeric_limits<double>::infinity();
  const std::size_t curves = view.CurveCount();  // CurveCount lists the plotted curves
  for (std::size_t curve = 0; curve < curves; ++curve) {
    CurveReading value;
    value.code = view.CurveValueAt(curve, reading.x, value.value);
    reading.text += ", " + CurveName(view, curve) + " = ";
    if (value.code < 0) {
      reading.text += ErrorText(value.code);
      continue;
    }
    if (!std::isfinite(value.value)) {
      reading.text += TangentErrorText(kNotFinite);
      continue;
    }
    reading.text += mark && curve == 0 ? RoundTripNumber(value.value + 0.0)
                                       : SignificantNumber(value.value, kReadoutDigits);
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
