/*
 * Connects CPlotView to the trace code of the readout: an adapter answers TracedPlot's questions
 * from the view, for one client size. ReadTrace makes the adapter, runs TraceAt on it at the
 * cursor and copies the result into Qt types, asking the view for the curve's colour. MarkAt needs
 * no adapter, since it passes the view's mark groups straight to ClickedMark.
 */
#include "trace.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "plot_geometry.h"
#include "plot_overlays.h"

namespace dervala {

namespace {

// The view as the trace reads it in a client area of `client`.
class ViewTrace : public TracedPlot {
 public:
  ViewTrace(const CPlotView& view, QSize client) : m_view(view), m_client(client) {}

  PlotFrame Frame() const override { return m_view.Frame(m_client); }
  const std::vector<MarkGroup>& Marks() const override { return m_view.MarkGroups(m_client); }
  std::size_t CurveCount() const override { return m_view.CurveCount(); }
  std::string CurveName(std::size_t curve) const override { return m_view.CurveName(curve); }
  int CurveValueAt(std::size_t curve, double x, double& value) const override {
    return m_view.CurveValueAt(curve, x, value);
  }
  std::size_t FunctionOfCurve(std::size_t curve) const override {
    return m_view.FunctionOfCurve(curve);
  }
  std::size_t ShownFunctions() const override { return m_view.ShownFunctions(); }
  // The specified drawing truncates as its curves do.
  double RowOf(double value) const override {
    if (m_view.Modern()) {
      return TracedPlot::RowOf(value);
    }
    // RowOfValue gives a whole row or nothing; nothing becomes NaN, so a caller has to allow for
    // NaN before using the row.
    const std::optional<int> row = RowOfValue(value, m_view.MaxY(), m_client.height());
    return row ? *row : std::numeric_limits<double>::quiet_NaN();
  }

 private:
  // Held by reference, so the adapter may not outlive the view; ReadTrace uses it only as a
  // temporary within one call.
  const CPlotView& m_view;
  QSize m_client;
};

}  // namespace

std::optional<MarkGroup> MarkAt(const CPlotView& view, QPoint point, QSize client) {
  return ClickedMark(view.MarkGroups(client), PixelPoint{point.x(), point.y()});
}

TraceReading ReadTrace(const CPlotView& view, QPoint cursor, QSize client, bool columnOnly) {
  const Trace trace =
      TraceAt(ViewTrace(view, client), PixelPoint{cursor.x(), cursor.y()}, columnOnly);
  return TraceReading{trace.text,
                      trace.x,
                      trace.marker,
                      QPoint(trace.markerAt.x, trace.markerAt.y),
                      view.ColorOfCurve(trace.curve),
                      trace.function};
}

}  // namespace dervala
