// The page's plot view (range, size in pixels, curves), whose one render call lays out
// everything the canvas draws as typed arrays and small objects, by the window's own
// modern drawing (plotmath); the page only paints them.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "bulk_fit.h"
#include "column_ink.h"
#include "curve_sampling.h"
#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"
#include "fit_samples.h"
#include "function_derivatives.h"
#include "language/language.h"
#include "modern_layout.h"
#include "plot_geometry.h"
#include "plot_marks.h"
#include "readout.h"

namespace dervala {
namespace {

using emscripten::val;

// The range a new plot starts from, the window's stored range until the user sets one.
constexpr double kStartMinX = -20;
constexpr double kStartMaxX = 20;

template <typename T>
val TypedArray(const char* type, const std::vector<T>& items) {
  return val::global(type).new_(emscripten::typed_memory_view(items.size(), items.data()));
}

val RectObject(const PixelRect& rect) {
  val object = val::object();
  object.set("left", rect.left);
  object.set("top", rect.top);
  object.set("width", rect.width);
  object.set("height", rect.height);
  return object;
}

val LabelArray(const std::vector<LabelBox>& labels) {
  val array = val::array();
  for (const LabelBox& label : labels) {
    val object = RectObject(label.rect);
    object.set("text", label.text);
    array.call<void>("push", object);
  }
  return array;
}

// A font as the canvas measures it: the advance of each printable ASCII character (the
// labels and the marks' names use no others), the line's height and the ascent.
struct CanvasFont {
  std::vector<double> advances;
  int height = 0;
  int ascent = 0;

  TextMetrics Metrics() const {
    return TextMetrics{[this](std::string_view text) {
                         double width = 0;
                         for (const char c : text) {
                           width += Advance(static_cast<unsigned char>(c));
                         }
                         return static_cast<int>(std::ceil(width));
                       },
                       height, ascent};
  }
  // A character beyond printable ASCII measures as a digit.
  double Advance(unsigned char c) const {
    return c >= 32 && c < 127 ? advances[c - 32] : advances['0' - 32];
  }
};

CanvasFont FontOf(const val& advances, int height, int ascent) {
  CanvasFont font{emscripten::convertJSArrayToNumberVector<double>(advances), height, ascent};
  font.advances.resize(95, font.advances.empty() ? 8 : font.advances['0' - 32]);
  return font;
}

// One curve as the modern drawing prepares it: its text for points and intervals, with
// its exact derivative as Differentiate forms it (none where that fails), and its samples
// at the columns of the last range.
struct PlotCurve {
  explicit PlotCurve(const std::string& text)
      : text(text), drawing(text, kDrawingDecimals), values(drawing) {
    if (CheckSyntax(text).code != 0) {
      return;
    }
    const FormedText formed = DerivativeOf(text);
    if (formed.failure == 0) {
      slopeText = formed.text;
      slope = std::make_unique<PointEvaluator>(formed.text, kDrawingDecimals);
      slopes = std::make_unique<IntervalEvaluator>(*slope);
    }
  }

  CurveFunction Function() const { return CurveFunction{&drawing, slope.get()}; }

  // The samples at the columns of the last range asked for; where another curve drawn is
  // this one's derivative (f′ beside f), its samples are the slopes.
  const std::vector<CurvePoint>& Columns(double minX, double maxX, int width) {
    if (columns.empty() || minX != columnsMinX || maxX != columnsMaxX || width != columnsWidth) {
      const std::vector<CurvePoint>* slopeSamples =
          slopeCurve != nullptr ? &slopeCurve->Columns(minX, maxX, width) : nullptr;
      columns = SampleColumns(Function(), minX, maxX, width, slopeSamples);
      columnsMinX = minX;
      columnsMaxX = maxX;
      columnsWidth = width;
    }
    return columns;
  }

  // Each column's ink for `frame`; a text without a prepared program is traced whole.
  ColumnSpans Ink(const PlotFrame& frame) {
    const std::vector<CurvePoint>& points = Columns(frame.minX, frame.maxX, frame.width);
    if (!drawing.Prepared()) {
      const double tolerance = std::fabs(frame.top - frame.bottom) / frame.height / 2;
      std::vector<double> edges;
      for (const CurvePoint& point : points) {
        edges.push_back(point.x);
      }
      return InkOfPieces(TraceCurve(points, Function(), tolerance, frame.bottom, frame.top), edges);
    }
    const InkFunction function{Function(), &values, slopes.get()};
    const InkScale scale{std::min(frame.bottom, frame.top), std::max(frame.bottom, frame.top),
                         std::fabs(frame.top - frame.bottom) / frame.height};
    ColumnSpans ink;
    InkColumns(function, points, scale, ink);
    return ink;
  }

  std::string text;
  PointEvaluator drawing;
  IntervalEvaluator values;
  std::string slopeText;
  std::unique_ptr<PointEvaluator> slope;
  std::unique_ptr<IntervalEvaluator> slopes;
  PlotCurve* slopeCurve = nullptr;
  std::vector<CurvePoint> columns;
  double columnsMinX = 0;
  double columnsMaxX = 0;
  int columnsWidth = -1;
};

class PagePlot : public TracedPlot {
 public:
  // f, then its derivative where it has one: a new plot, from the start range, fitted.
  void SetExpressions(const val& texts) {
    m_vCurves.clear();
    m_derivatives.reset();
    m_vTangents.clear();
    for (const std::string& text : emscripten::vecFromJSArray<std::string>(texts)) {
      m_vCurves.push_back(std::make_unique<PlotCurve>(text));
    }
    if (!m_vCurves.empty()) {
      m_derivatives = std::make_unique<FunctionDerivatives>(m_vCurves.front()->text);
    }
    // A curve is no other's derivative and its own at once (e^x), so no samples ask back.
    for (const std::unique_ptr<PlotCurve>& curve : m_vCurves) {
      for (const std::unique_ptr<PlotCurve>& other : m_vCurves) {
        if (other != curve && curve->slope && other->slopeCurve != curve.get() &&
            other->text == curve->slopeText) {
          curve->slopeCurve = other.get();
          break;
        }
      }
    }
    m_grouped = false;
    Home();
  }

  // The start range again, fitted, without tangents.
  void Home() {
    m_vTangents.clear();
    m_dMinX = kStartMinX;
    m_dMaxX = kStartMaxX;
    m_bFitted = false;
  }

  void SetSize(int width, int height) {
    m_nWidth = std::max(width, 0);
    m_nHeight = std::max(height, 0);
  }

  void SetFonts(const val& labelAdvances, int labelHeight, int labelAscent, const val& markAdvances,
                int markHeight, int markAscent) {
    m_labelFont = FontOf(labelAdvances, labelHeight, labelAscent);
    m_markFont = FontOf(markAdvances, markHeight, markAscent);
  }

  void SetMarks(bool on) {
    m_bMarks = on;
    m_grouped = false;
  }

  // x around `x`, out by `scale` or in by its inverse, as the wheel and "+" and "-" zoom the
  // window's plot, and y fitted anew; false where the width would leave the zooms' bounds.
  bool ZoomAround(double x, double scale, bool out) {
    const double minX = out ? x - (x - m_dMinX) * scale : x - (x - m_dMinX) / scale;
    const double maxX = out ? x + (m_dMaxX - x) * scale : x + (m_dMaxX - x) / scale;
    if (!std::isfinite(minX) || !std::isfinite(maxX) || minX == maxX ||
        (minX == m_dMinX && maxX == m_dMaxX) || !ZoomWidthAllowed(minX, maxX)) {
      return false;
    }
    m_dMinX = minX;
    m_dMaxX = maxX;
    FitY();
    return true;
  }

  // The range as a drag or the arrow keys move it; the y scale stays.
  bool SetShown(double minX, double maxX, double minY, double maxY) {
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) ||
        !std::isfinite(maxY) || minX == maxX || minY == maxY) {
      return false;
    }
    m_dMinX = minX;
    m_dMaxX = maxX;
    m_dMinY = minY;
    m_dMaxY = maxY;
    m_bFitted = true;
    return true;
  }

  val Range() {
    FitIfNeeded();
    val range = val::object();
    range.set("minX", m_dMinX);
    range.set("maxX", m_dMaxX);
    range.set("minY", m_dMinY);
    range.set("maxY", m_dMaxY);
    return range;
  }

  // Everything the canvas draws, in pixels: {grid: {columns, rows: Int32Array, axisColumn,
  // axisRow (-1 out of sight)}, labels: [{text, left, top, width, height}], curves:
  // [Float64Array of column, top, bottom for each run], marks: {shapes: Float64Array of kind
  // (0 dot, 1 ring, 2 asymptote), x, y for each, labels: [...], note}, tangents: [{fromX,
  // fromY, toX, toY, caption}], clipped: [the later curves the fit leaves out]}.
  val Render() {
    FitIfNeeded();
    const PlotFrame frame = Frame();
    val drawn = val::object();
    const ModernGrid grid = ModernGridOf(frame, m_labelFont.Metrics());
    val gridObject = val::object();
    gridObject.set("columns", TypedArray("Int32Array", grid.columns));
    gridObject.set("rows", TypedArray("Int32Array", grid.rows));
    gridObject.set("axisColumn", grid.axisColumn.value_or(-1));
    gridObject.set("axisRow", grid.axisRow.value_or(-1));
    drawn.set("grid", gridObject);
    const std::vector<LabelBox> labels = LayoutModernLabels(frame, grid, {}, m_labelFont.Metrics());
    drawn.set("labels", LabelArray(labels));

    val curves = val::array();
    std::vector<ColumnRun> runs;
    std::vector<double> flat;
    for (const std::unique_ptr<PlotCurve>& curve : m_vCurves) {
      runs.clear();
      flat.clear();
      if (frame.Drawable()) {
        const ColumnSpans ink = curve->Ink(frame);
        for (std::size_t column = 0; column < ink.Columns(); ++column) {
          AddColumnRuns(frame, static_cast<int>(column), ink.Column(column), runs);
        }
      }
      for (const ColumnRun& run : runs) {
        flat.insert(flat.end(), {static_cast<double>(run.column), run.top, run.bottom});
      }
      curves.call<void>("push", TypedArray("Float64Array", flat));
    }
    drawn.set("curves", curves);

    val marks = val::object();
    std::vector<double> shapes;
    for (const MarkShape& shape : MarkShapesOf(frame, Marks())) {
      shapes.insert(shapes.end(), {static_cast<double>(shape.kind), shape.x, shape.y});
    }
    marks.set("shapes", TypedArray("Float64Array", shapes));
    std::vector<PixelRect> reserved;
    for (const LabelBox& label : labels) {
      reserved.push_back(label.rect);
    }
    marks.set("labels",
              LabelArray(LayoutMarkLabels(frame, Marks(), reserved, m_markFont.Metrics())));
    marks.set("note", m_bMarks && m_derivatives ? m_derivatives->PointsNote() : std::string());
    drawn.set("marks", marks);

    val tangents = val::array();
    for (const Tangent& tangent : m_vTangents) {
      val object = val::object();
      object.set("caption", TangentCaption(tangent));
      if (const std::optional<PixelLine> line =
              StraightLineIn(frame, tangent.slope, tangent.intercept)) {
        object.set("fromX", line->fromX);
        object.set("fromY", line->fromY);
        object.set("toX", line->toX);
        object.set("toY", line->toY);
      }
      tangents.call<void>("push", object);
    }
    drawn.set("tangents", tangents);
    val clipped = val::array();
    for (const std::size_t curve : ClippedCurves()) {
      clipped.call<void>("push", static_cast<int>(curve));
    }
    drawn.set("clipped", clipped);
    return drawn;
  }

  // {text, x, marker, markerX, markerY, curve} at the pixel (column, row), as the window's
  // trace reads it.
  val TraceAtPixel(int column, int row, bool columnOnly) {
    FitIfNeeded();
    const Trace trace = TraceAt(*this, PixelPoint{column, row}, columnOnly);
    val reading = val::object();
    reading.set("text", trace.text);
    reading.set("x", trace.x);
    reading.set("marker", trace.marker);
    reading.set("markerX", trace.markerAt.x);
    reading.set("markerY", trace.markerAt.y);
    reading.set("curve", static_cast<int>(trace.curve));
    return reading;
  }

  // What a click at the pixel shows of the mark there, or null.
  val MarkAtPixel(int column, int row) {
    FitIfNeeded();
    if (const std::optional<MarkGroup> mark = ClickedMark(Marks(), PixelPoint{column, row})) {
      return val(MarkCoordinates(*mark));
    }
    return val::null();
  }

  // The tangent to f at the column's x (or at the mark the trace goes to there): {ok,
  // message}, the message the engine's where it has none.
  val AddTangent(int column, int row) {
    FitIfNeeded();
    val result = val::object();
    std::string message = "Nothing is plotted";
    Tangent tangent;
    const double x = TraceAt(*this, PixelPoint{column, row}, false).x;
    const bool ok = m_derivatives && m_derivatives->TangentAt(x, tangent, message);
    if (ok) {
      m_vTangents.push_back(tangent);
    }
    result.set("ok", ok);
    result.set("message", ok ? std::string() : message);
    return result;
  }

  // What the trace reads (readout.h).
  PlotFrame Frame() const override {
    return PlotFrame{m_dMinX, m_dMaxX, m_dMinY, m_dMaxY, m_nWidth, m_nHeight};
  }
  const std::vector<MarkGroup>& Marks() const override {
    static const std::vector<MarkGroup> kNone;
    if (!m_bMarks || !m_derivatives || m_nWidth <= 0) {
      return kNone;
    }
    const PlotFrame frame = Frame();
    if (!m_grouped || !Same(m_groupedFrame, frame)) {
      m_groupedFrame = frame;
      m_vGroups = GroupMarks(m_derivatives->Points(m_dMinX, m_dMaxX, m_nWidth), frame);
      m_grouped = true;
    }
    return m_vGroups;
  }
  std::size_t CurveCount() const override { return m_vCurves.size(); }
  std::string CurveName(std::size_t curve) const override {
    if (curve == 0) {
      return "f(x)";
    }
    return curve == 1 && m_vCurves.size() == 2 ? "f\xE2\x80\xB2(x)" : m_vCurves[curve]->text;
  }
  int CurveValueAt(std::size_t curve, double x, double& value) const override {
    return curve < m_vCurves.size() ? m_vCurves[curve]->drawing.EvaluateAt(x, value) : kNotNumeric;
  }

 private:
  static bool Same(const PlotFrame& a, const PlotFrame& b) {
    return a.minX == b.minX && a.maxX == b.maxX && a.bottom == b.bottom && a.top == b.top &&
           a.width == b.width && a.height == b.height;
  }

  // The first drawing of a range fits y, once the plot has a size.
  void FitIfNeeded() {
    if (!m_bFitted && m_nWidth > 0 && m_nHeight > 0) {
      FitY();
    }
  }

  // Each curve's column samples with the poles among them, searched with the fit's height,
  // or the fit's own poles where `reuse` and the width is the fit's.
  std::vector<SampledCurve> Sampled(bool reuse) {
    const int width = std::max(m_nWidth, 1);
    std::vector<double> all;
    for (const std::unique_ptr<PlotCurve>& curve : m_vCurves) {
      for (const CurvePoint& point : curve->Columns(m_dMinX, m_dMaxX, width)) {
        all.push_back(point.valid ? point.value : std::nan(""));
      }
    }
    const bool known = reuse && m_vFitPoles.size() == m_vCurves.size() && m_nFitWidth == width;
    const double tolerance = PoleTolerance(all, m_nFitHeight);
    std::vector<SampledCurve> curves;
    for (std::size_t k = 0; k < m_vCurves.size(); ++k) {
      PlotCurve& curve = *m_vCurves[k];
      SampledCurve sampled = SampledOf(curve.columns);
      sampled.poles =
          known ? m_vFitPoles[k]
                : PolesForFit(curve.Function(), curve.columns, m_dMinX, m_dMaxX, tolerance);
      curves.push_back(std::move(sampled));
    }
    return curves;
  }

  // y to f's bulk, and to the derivative's where it leaves f room (bulk_fit.h).
  void FitY() {
    m_nFitHeight = m_nHeight;
    m_nFitWidth = std::max(m_nWidth, 1);
    const std::vector<SampledCurve> curves = Sampled(false);
    const std::optional<FittedY> fitted = FitCurves(curves, m_dMaxX - m_dMinX);
    m_dMinY = fitted ? fitted->range.low : -1;
    m_dMaxY = fitted ? fitted->range.high : 1;
    m_vFitPoles.clear();
    for (const SampledCurve& curve : curves) {
      m_vFitPoles.push_back(curve.poles);
    }
    m_bFitted = true;
  }

  // The later curves whose bulk over the range as it is the y range does not hold, which
  // the drawing clips at its edge; after a move the fit's poles serve.
  std::vector<std::size_t> ClippedCurves() {
    std::vector<std::size_t> clipped;
    if (m_vCurves.size() < 2) {
      return clipped;
    }
    const std::vector<SampledCurve> curves = Sampled(true);
    for (std::size_t k = 1; k < curves.size(); ++k) {
      const std::optional<ValueRange> bulk = BulkOf(curves[k], m_dMaxX - m_dMinX);
      if (bulk && !HoldsBulk(ValueRange{m_dMinY, m_dMaxY}, *bulk)) {
        clipped.push_back(k);
      }
    }
    return clipped;
  }

  std::vector<std::unique_ptr<PlotCurve>> m_vCurves;
  std::unique_ptr<FunctionDerivatives> m_derivatives;
  std::vector<Tangent> m_vTangents;
  double m_dMinX = kStartMinX;
  double m_dMaxX = kStartMaxX;
  double m_dMinY = -1;
  double m_dMaxY = 1;
  bool m_bFitted = false;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nFitHeight = 1;
  int m_nFitWidth = 1;
  std::vector<std::vector<double>> m_vFitPoles;
  bool m_bMarks = true;
  CanvasFont m_labelFont;
  CanvasFont m_markFont;
  mutable bool m_grouped = false;
  mutable PlotFrame m_groupedFrame;
  mutable std::vector<MarkGroup> m_vGroups;
};

}  // namespace
}  // namespace dervala

EMSCRIPTEN_BINDINGS(dervala_plot) {
  using namespace dervala;
  emscripten::class_<PagePlot>("PagePlot")
      .constructor<>()
      .function("setExpressions", &PagePlot::SetExpressions)
      .function("home", &PagePlot::Home)
      .function("setSize", &PagePlot::SetSize)
      .function("setFonts", &PagePlot::SetFonts)
      .function("setMarks", &PagePlot::SetMarks)
      .function("zoomAround", &PagePlot::ZoomAround)
      .function("setShown", &PagePlot::SetShown)
      .function("range", &PagePlot::Range)
      .function("render", &PagePlot::Render)
      .function("trace", &PagePlot::TraceAtPixel)
      .function("markAt", &PagePlot::MarkAtPixel)
      .function("addTangent", &PagePlot::AddTangent);
}
