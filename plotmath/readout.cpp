/*
 * Writes the readout for a pointer position, with the captions and function names around it.
 * TraceAt snaps to a mark if NearestMark finds one, evaluates every curve at the chosen x, picks
 * the curve that carries the marker, and then lists the values. At a mark the numbers are written
 * in full; elsewhere ApartText uses just enough digits to tell a value from those of the
 * neighbouring columns.
 */
#include "readout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "differentiate/differentiate.h"
#include "language/language.h"
#include "plot_geometry.h"

namespace dervala {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The value of a curve at x, NaN where it has none.
double ValueOrNan(const TracedPlot& plot, std::size_t curve, double x) {
  double value = 0;
  // A negative code means no value; ApartText skips the NaN as a missing neighbour.
  return plot.CurveValueAt(curve, x, value) < 0 ? kNaN : value;
}

}  // namespace

std::string SecondDerivativeCaption(const std::string& text) {
  return "f\xE2\x80\xB3(x) = " + text;
}

std::string TangentCaption(const Tangent& tangent, const std::string& function) {
  return "tangent " + (function.empty() ? std::string() : "to " + function + " ") +
         "at x = " + SignificantNumber(tangent.point, kReadoutDigits) + ": " +
         TangentEquation(tangent, kReadoutDigits);
}

std::string FunctionName(std::size_t index) {
  // Neither x nor e, which the language reads, nor the letters of the constants.
  constexpr std::string_view kNames = "fghkmnpqrstuvwyz";
  // Indexes 0 to 15 give "f" to "z"; from 16 on the name is numbered from one, so 16 gives "f17".
  if (index < kNames.size()) {
    return std::string(1, kNames[index]);
  }
  return "f" + std::to_string(index + 1);
}

std::string ApartText(double value, double before, double after) {
  double low = -std::numeric_limits<double>::infinity();
  double high = std::numeric_limits<double>::infinity();
  // Sets bounds half-way to each neighbour, since a shown number beyond them would be closer to
  // the next column's value. A neighbour that is not finite or equals the value sets no bound.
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
  // Adds digits until the text, read back, falls between the bounds. For 1.2345 between 1.2 and
  // 1.3 the bounds are 1.21725 and 1.26725, so "1" and "1.2" fail and "1.23" is returned. 17
  // digits identify any double, so the search ends there.
  for (int digits = std::min(whole, 17); digits < 17; ++digits) {
    const std::string text = SignificantNumber(value, digits);
    const double shown = ReadNumber(text);
    if (shown > low && shown < high) {
      return text;
    }
  }
  return SignificantNumber(value, 17);
}

// Floors as GroupMarks does, so a marker on a curve and a mark at the same value share a row.
double TracedPlot::RowOf(double value) const { return std::floor(Frame().Row(value)); }

Trace TraceAt(const TracedPlot& plot, PixelPoint cursor, bool columnOnly) {
  Trace reading;
  const std::optional<MarkGroup> mark = NearestMark(plot.Marks(), cursor, columnOnly);
  const PlotFrame frame = plot.Frame();
  const auto xAt = [&frame](int column) {
    return XOfColumn(frame.minX, frame.maxX, column, frame.width);
  };
  int column = cursor.x;
  // The x of the columns beside, whose values bound the digits shown.
  double before = kNaN;
  double after = before;
  // Takes the x of the group's first point, not that of the pixel, so that the curves are read at
  // the exact place.
  if (mark) {
    reading.x = mark->points.front().x;
    column = mark->at.x;
    reading.text = mark->label + " (exact): x = " + RoundTripNumber(reading.x);
  } else {
    reading.x = xAt(cursor.x);
    before = xAt(cursor.x - 1);
    after = xAt(cursor.x + 1);
    reading.text = "x = " + ApartText(reading.x, before, after);
  }
  const std::size_t curves = plot.CurveCount();
  // The marker sits on the first curve of the mark's function, where the mark is.
  std::optional<std::size_t> markCurve;
  for (std::size_t curve = 0; mark && curve < curves && !markCurve; ++curve) {
    if (plot.FunctionOfCurve(curve) == mark->function) {
      markCurve = curve;
    }
  }
  struct Value {
    int code = 0;
    double value = 0;
  };
  // Kept from the first pass, because the function to list is known only after every curve has
  // been looked at.
  std::vector<Value> values(curves);
  double nearest = std::numeric_limits<double>::infinity();
  bool found = false;
  for (std::size_t curve = 0; curve < curves; ++curve) {
    Value& value = values[curve];
    value.code = plot.CurveValueAt(curve, reading.x, value.value);
    if (value.code < 0 || !std::isfinite(value.value)) {
      continue;
    }
    const double row = plot.RowOf(value.value);
    const double distance = std::fabs(row - cursor.y);
    // A distance of -1 cannot be beaten, so the mark's curve keeps the marker even if another
    // passes nearer the pointer. If that curve has no finite value here, as at a hole, the marker
    // goes to the nearest other curve in sight, if there is one.
    if (curve == markCurve) {
      nearest = -1;
      found = true;
      reading.marker = true;
      reading.markerAt = mark->at;
      reading.curve = curve;
    } else if (distance < nearest && row >= 0 && row < frame.height) {
      nearest = distance;
      found = true;
      reading.marker = true;
      reading.markerAt = PixelPoint{column, static_cast<int>(row)};
      reading.curve = curve;
    }
  }
  const bool several = plot.ShownFunctions() > 1;
  // The mark's function comes first even when the marker sits elsewhere; without a mark or a curve
  // in sight the first curve's function is listed.
  reading.function = mark         ? mark->function
                     : found      ? plot.FunctionOfCurve(reading.curve)
                     : curves > 0 ? plot.FunctionOfCurve(0)
                                  : 0;
  for (std::size_t curve = 0; curve < curves; ++curve) {
    // With several functions shown, only the curves of the chosen one are written, which keeps the
    // readout short.
    if (several && plot.FunctionOfCurve(curve) != reading.function) {
      continue;
    }
    const Value& value = values[curve];
    reading.text += ", " + plot.CurveName(curve) + " = ";
    if (value.code < 0) {
      reading.text += ErrorText(value.code);
      // A hole has a limit where f has no value.
      if (curve == markCurve && mark->points.front().kind == PointKind::kHole) {
        reading.text += ", " + FunctionName(mark->function) + " \xE2\x86\x92 " +
                        RoundTripNumber(mark->points.front().value);
      }
      continue;
    }
    if (!std::isfinite(value.value)) {
      reading.text += TangentErrorText(kNotFinite);
      continue;
    }
    // Adding 0.0 turns a negative zero into plain zero, so no "-0" is shown.
    reading.text += mark ? RoundTripNumber(value.value + 0.0)
                         : ApartText(value.value, ValueOrNan(plot, curve, before),
                                     ValueOrNan(plot, curve, after));
  }
  return reading;
}

}  // namespace dervala
