#include "plot_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <span>

#include "bulk_fit.h"
#include "curve_sampling.h"
#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"
#include "fit_samples.h"
#include "function_derivatives.h"
#include "language/language.h"
#include "modern_drawing.h"
#include "plot_geometry.h"
#include "plot_overlays.h"
#include "ticks.h"
#include "tidy/tidy.h"

namespace dervala {

namespace {

const QColor kGridColor(224, 224, 224);
const QColor kAxisColor(0, 0, 0);
const QColor kFirstCurveColor(0, 192, 0);
const QColor kLaterCurveColor(255, 0, 0);

// Where a label or line would stand beyond kFarOutside, it is not drawn: nothing there
// shows, and the arithmetic on it stays inside 32 bits.
bool Near(int position) { return position > -kFarOutside && position < kFarOutside; }

// The readout of the modern drawing shows one decimal more than its grid's labels would.
TickFormat ReadoutFormat(double from, double to) {
  const double step = RoundStep(to - from, 10);
  return FinerTickFormat(step > 0 ? TickFormatOf(from, to, step) : TickFormat{});
}

}  // namespace

QColor CurveColor(std::size_t index) { return index == 0 ? kFirstCurveColor : kLaterCurveColor; }

// Each text prepared once for the "%f" substitution of the fit and the "%.32f" one of the
// drawing, and for the modern drawing its derivative, with the bounds of both over
// intervals.
struct CPlotView::Evaluators {
  explicit Evaluators(const std::string& text)
      : text(text), fitting(text, kFitDecimals), drawing(text, kDrawingDecimals), values(drawing) {}

  // The text's tidy form with its notes where one is shown, else the text; worked out on
  // first use.
  const std::string& Tidy() const {
    if (!tidy) {
      const TidyForm form = TidyResult(text);
      tidy = form.Shown() ? WithNotes(form) : text;
    }
    return *tidy;
  }

  std::string text;
  mutable std::optional<std::string> tidy;
  PointEvaluator fitting;
  PointEvaluator drawing;
  IntervalEvaluator values;
  std::string slopeText;
  std::unique_ptr<PointEvaluator> slope;
  std::unique_ptr<IntervalEvaluator> slopes;
  bool slopeFormed = false;
  // Another curve drawn whose text is the derivative's (f′ beside f): its samples are the
  // slopes' too.
  const Evaluators* slopeCurve = nullptr;

  void SetSlope(const std::string& text) {
    slopeText = text;
    slope = std::make_unique<PointEvaluator>(text, kDrawingDecimals);
    slopes = std::make_unique<IntervalEvaluator>(*slope);
  }

  CurveFunction Function() const { return CurveFunction{&drawing, slope.get()}; }

  // The samples at the columns of the last range asked for: the fit and the paint that
  // follows it take the same ones.
  const std::vector<CurvePoint>& Columns(double minX, double maxX, int width) const {
    if (columns.points.empty() || columns.minX != minX || columns.maxX != maxX ||
        columns.width != width) {
      // A curve whose derivative is this one's own text (e^x) does not ask itself back.
      const std::vector<CurvePoint>* slopeSamples = nullptr;
      if (slopeCurve != nullptr && !slopeCurve->columns.sampling) {
        columns.sampling = true;
        slopeSamples = &slopeCurve->Columns(minX, maxX, width);
        columns.sampling = false;
      }
      columns.points = SampleColumns(Function(), minX, maxX, width, slopeSamples);
      columns.minX = minX;
      columns.maxX = maxX;
      columns.width = width;
    }
    return columns.points;
  }

  // The ink for `frame` begins as the line between each column's ends; the parts of
  // kInkPartColumns columns that InkPart inks then take its place, each from its left. A
  // text without a prepared program is traced whole at once.
  void StartInk(const PlotFrame& frame) const {
    const std::vector<CurvePoint>& points = Columns(frame.minX, frame.maxX, frame.width);
    InkCache& inked = ink;
    if (inked.started && SameFrame(inked.frame, frame)) {
      return;
    }
    inked.started = true;
    inked.frame = frame;
    const std::size_t columns = points.empty() ? 0 : points.size() - 1;
    inked.parts.clear();
    inked.lines.Clear();
    if (!drawing.Prepared()) {
      const double tolerance = std::fabs(frame.top - frame.bottom) / frame.height / 2;
      std::vector<double> edges;
      for (const CurvePoint& point : points) {
        edges.push_back(point.x);
      }
      inked.lines =
          InkOfPieces(TraceCurve(points, Function(), tolerance, frame.bottom, frame.top), edges);
      return;
    }
    QuickInk(points, inked.lines);
    inked.parts.resize((columns + kInkPartColumns - 1) / kInkPartColumns);
  }
  // The columns of `part` not yet inked, as far as `until` allows.
  void InkPart(std::size_t part, std::chrono::steady_clock::time_point until) const {
    const PlotFrame& frame = ink.frame;
    const std::size_t columns = PartColumns(part);
    ColumnSpans& spans = ink.parts[part];
    const std::size_t done = spans.Columns();
    if (done >= columns) {
      return;
    }
    const InkFunction function{Function(), &values, slopes.get()};
    const InkScale scale{std::min(frame.bottom, frame.top), std::max(frame.bottom, frame.top),
                         std::fabs(frame.top - frame.bottom) / frame.height};
    const std::span<const CurvePoint> edges(this->columns.points);
    InkColumns(function, edges.subspan(part * kInkPartColumns + done, columns - done + 1), scale,
               spans, until);
  }
  std::size_t PartColumns(std::size_t part) const {
    const std::size_t all = ink.lines.Columns();
    return std::min(kInkPartColumns, all - std::min(all, part * kInkPartColumns));
  }
  // The parts StartInk left that are not inked in full.
  std::vector<std::size_t> UnfinishedParts() const {
    std::vector<std::size_t> unfinished;
    for (std::size_t part = 0; part < ink.parts.size(); ++part) {
      if (ink.parts[part].Columns() < PartColumns(part)) {
        unfinished.push_back(part);
      }
    }
    return unfinished;
  }
  bool InkedFully(const PlotFrame& frame) const {
    return ink.started && SameFrame(ink.frame, frame) && UnfinishedParts().empty();
  }

  static bool SameFrame(const PlotFrame& a, const PlotFrame& b) {
    return a.minX == b.minX && a.maxX == b.maxX && a.bottom == b.bottom && a.top == b.top &&
           a.width == b.width && a.height == b.height;
  }

  // The curve as the modern drawing lays it: the columns' ink as far as it has come, else a
  // dot at each column.
  ModernCurve Curve(const PlotFrame& frame, const QColor& color, bool lines) const {
    ModernCurve curve{{}, color, lines};
    if (lines) {
      StartInk(frame);
      curve.ink = InkedColumns{&ink.parts, kInkPartColumns, &ink.lines};
      return curve;
    }
    const std::vector<CurvePoint>& points = Columns(frame.minX, frame.maxX, frame.width);
    CurvePiece& dots = curve.pieces.emplace_back();
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
      if (points[k].valid) {
        dots.push_back(PlotPoint{points[k].x, points[k].value});
      }
    }
    return curve;
  }
  struct ColumnCache {
    double minX = 0;
    double maxX = 0;
    int width = 0;
    std::vector<CurvePoint> points;
    bool sampling = false;
  };
  mutable ColumnCache columns;
  static constexpr std::size_t kInkPartColumns = 128;
  struct InkCache {
    bool started = false;
    PlotFrame frame;
    std::vector<ColumnSpans> parts;
    ColumnSpans lines;  // every column's line between its ends, or the trace's ink
  };
  mutable InkCache ink;
};

// What the overlays know of f, the first text: its derivatives, formed on first use, and
// the evaluators of its f″ while that is drawn, with f‴ as the slope the modern drawing
// tells breaks by.
struct CPlotView::Overlays {
  explicit Overlays(const std::string& function) : derivatives(function) {}

  mutable FunctionDerivatives derivatives;
  bool secondFormed = false;
  std::unique_ptr<Evaluators> second;
  // The marks as the last frame asked for groups them, and where their labels went in the
  // last drawing's font (told by the size of a label) beside the area `reserved`.
  struct Grouped {
    bool done = false;
    PlotFrame frame;
    std::vector<MarkGroup> groups;
    bool laidOut = false;
    std::vector<QRect> reserved;
    QSize probe;
    std::vector<PlacedLabel> labels;
  };
  mutable Grouped grouped;
  mutable HaloCache halos;
};

CPlotView::CPlotView() = default;
CPlotView::~CPlotView() = default;

// A new plot keeps no tangent of the old one.
void CPlotView::ClearExpressions() {
  m_bulks = {};
  m_vExpressions.clear();
  m_vEvaluators.clear();
  m_overlays.reset();
  m_vTangents.clear();
  Changed();
}

void CPlotView::AddExpression(const std::string& text) {
  m_bulks = {};
  m_vExpressions.push_back(text);
  m_vEvaluators.push_back(std::make_unique<Evaluators>(text));
  if (m_vExpressions.size() == 1) {
    m_overlays = std::make_unique<Overlays>(text);
    FormSecondDerivative();
  }
  if (m_bModern) {
    FormSlopes();
  }
  LinkSlopeCurves();
  Changed();
}

// The derivative of the text's calculated form, as "&Differentiate" forms it; a text that
// is no expression, or whose derivative fails, is drawn without (by its values alone).
void CPlotView::FormSlopes() {
  for (std::size_t k = 0; k < m_vEvaluators.size(); ++k) {
    Evaluators& evaluators = *m_vEvaluators[k];
    if (evaluators.slopeFormed) {
      continue;
    }
    evaluators.slopeFormed = true;
    evaluators.columns = {};
    evaluators.ink = {};
    if (CheckSyntax(m_vExpressions[k]).code != 0) {
      continue;
    }
    const FormedText formed = DerivativeOf(m_vExpressions[k]);
    if (formed.failure == 0) {
      evaluators.SetSlope(formed.text);
    }
  }
}

void CPlotView::LinkSlopeCurves() {
  const std::vector<const Evaluators*> plotted = Plotted();
  std::vector<Evaluators*> all;
  for (const std::unique_ptr<Evaluators>& evaluators : m_vEvaluators) {
    all.push_back(evaluators.get());
  }
  if (m_overlays && m_overlays->second) {
    all.push_back(m_overlays->second.get());
  }
  for (Evaluators* evaluators : all) {
    evaluators->slopeCurve = nullptr;
    for (const Evaluators* other : plotted) {
      if (other != evaluators && evaluators->slope && other->text == evaluators->slopeText) {
        evaluators->slopeCurve = other;
        break;
      }
    }
  }
}

// Resetting the range takes the tangents away.
void CPlotView::LoadRange(double minX, double maxX, double maxY) {
  m_vTangents.clear();
  m_dMinX = minX;
  m_dMaxX = maxX;
  m_dMaxY = maxY;
  m_dMinY = -maxY;
  m_dLoadedMaxY = maxY;
  m_bRangeFitted = false;
  Changed();
}

void CPlotView::SetRange(double minX, double maxX, double maxY) {
  m_dMinX = minX;
  m_dMaxX = maxX;
  m_dMaxY = maxY;
  m_dMinY = -maxY;
  Changed();
}

void CPlotView::SetXRange(double minX, double maxX, bool refit) {
  m_dMinX = minX;
  m_dMaxX = maxX;
  if (refit) {
    m_bRangeFitted = false;
  }
  Changed();
}

void CPlotView::SetDrawLines(int mode) {
  m_bDrawLines = mode;
  Changed();
}

void CPlotView::SetModern(bool modern) {
  m_bulks = {};
  m_bModern = modern;
  if (modern) {
    FormSlopes();
  }
  LinkSlopeCurves();
  Changed();
}

CPlotView::Range CPlotView::CurrentRange() const {
  return Range{m_dMinX, m_dMaxX, m_dMinY, m_dMaxY, m_bRangeFitted};
}

void CPlotView::RestoreRange(const Range& range) {
  m_dMinX = range.minX;
  m_dMaxX = range.maxX;
  m_dMinY = range.minY;
  m_dMaxY = range.maxY;
  m_bRangeFitted = range.fitted;
  Changed();
}

void CPlotView::FitIfNeeded(QSize client) {
  if (!m_bRangeFitted && !m_vExpressions.empty()) {
    if (m_bModern) {
      FitModernY(client);
    } else {
      FitRange(client);
    }
  }
  KeepEqualAxes(client);
}

void CPlotView::SetEqualAxes(bool on) {
  m_bEqualAxes = on;
  m_bCentreOnF = on;
  Changed();
}

// A height that rounding alone tells from the one shown is that one, so that a paint does
// not change the range that the paint before it set.
void CPlotView::KeepEqualAxes(QSize client) {
  if (!m_bEqualAxes || client.isEmpty()) {
    return;
  }
  const double half = std::fabs(m_dMaxX - m_dMinX) / client.width() * client.height() / 2;
  if (!std::isfinite(half) || half == 0) {
    return;
  }
  const auto same = [half](double a, double b) { return std::fabs(a - b) <= half * 1e-12; };
  if (!m_bModern) {
    if (!same(m_dMaxY, half)) {
      m_dMaxY = half;
      m_dMinY = -half;
      Changed();
    }
    return;
  }
  double middle = m_dMinY / 2 + m_dMaxY / 2;
  if (m_bCentreOnF) {
    m_bCentreOnF = false;
    double value = 0;
    if (!m_vEvaluators.empty() && CurveValueAt(0, m_dMinX / 2 + m_dMaxX / 2, value) >= 0 &&
        std::isfinite(value)) {
      middle = value;
    }
  }
  const double direction = m_dMaxY < m_dMinY ? -1 : 1;
  const double low = middle - direction * half;
  const double high = middle + direction * half;
  if (std::isfinite(middle) && !(same(low, m_dMinY) && same(high, m_dMaxY))) {
    m_dMinY = low;
    m_dMaxY = high;
    Changed();
  }
}

bool CPlotView::ZoomY(double y, double scale, bool out) {
  const double factor = out ? scale : 1 / scale;
  double low = -m_dMaxY * factor;
  double high = m_dMaxY * factor;
  if (m_bModern) {
    low = y - (y - m_dMinY) * factor;
    high = y + (m_dMaxY - y) * factor;
  }
  const double height = std::fabs(high - low);
  if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(height) ||
      height <= 1e-9 * std::max(std::fabs(low), std::fabs(high)) || height < 1e-300) {
    return false;
  }
  m_dMinY = low;
  m_dMaxY = high;
  Changed();
  return true;
}

bool CPlotView::MoveY(double share) {
  const double shift = (m_dMaxY - m_dMinY) * share;
  if (!m_bModern || !std::isfinite(m_dMinY + shift) || !std::isfinite(m_dMaxY + shift) ||
      shift == 0) {
    return false;
  }
  m_dMinY += shift;
  m_dMaxY += shift;
  Changed();
  return true;
}

void CPlotView::FitRange(QSize client) {
  const int width = client.width();
  const std::vector<double> xs = ColumnXs(m_dMinX, m_dMaxX, 0, width - 1, width);
  std::vector<double> values(xs.size());
  std::vector<int> codes(xs.size());
  double first = m_dMinX;
  double last = m_dMaxX;
  double peak = 0;
  bool haveFirst = false;
  bool anyBad = false;
  for (const Evaluators* evaluators : Plotted()) {
    evaluators->fitting.EvaluateSweep(xs, values, codes);
    for (std::size_t column = 0; column < xs.size(); ++column) {
      const double value = values[column];
      if (codes[column] < 0 || std::fabs(value) > m_dMaxY) {
        anyBad = true;
        continue;
      }
      if (std::fabs(value) > peak) {
        peak = std::fabs(value) * 4 / 3;
      }
      if (!haveFirst) {
        first = xs[column];
        haveFirst = true;
      } else {
        last = xs[column];
      }
    }
  }
  if (anyBad) {
    const double margin = (last - first) / 10;
    m_dMinX = first - margin;
    m_dMaxX = last + margin;
  }
  m_dMaxY = peak;
  m_dMinY = -peak;
  m_bRangeFitted = true;
  Changed();
}

void CPlotView::FitY(QSize client) {
  if (m_vExpressions.empty() || client.isEmpty()) {
    return;
  }
  if (m_bModern) {
    FitModernY(client);
    return;
  }
  const int width = client.width();
  const std::vector<double> xs = ColumnXs(m_dMinX, m_dMaxX, 0, width - 1, width);
  std::vector<double> values(xs.size());
  std::vector<int> codes(xs.size());
  double peak = 0;
  for (const Evaluators* evaluators : Plotted()) {
    evaluators->fitting.EvaluateSweep(xs, values, codes);
    peak = PeakOfValues(values, m_dLoadedMaxY, peak);
  }
  m_dMaxY = peak;
  m_dMinY = -peak;
  m_bRangeFitted = true;
  Changed();
}

// The poles are told with the middle of the values as the scale: a change of a pixel's
// share of it counts.
std::vector<SampledCurve> CPlotView::SampleForFit(
    int width, const std::vector<std::vector<double>>* poles) const {
  const std::vector<const Evaluators*> plotted = Plotted();
  std::vector<SampledCurve> curves;
  // Each curve's cached samples, read where they are.
  std::vector<const std::vector<CurvePoint>*> columns;
  std::vector<double> all;
  for (const Evaluators* evaluators : plotted) {
    columns.push_back(&evaluators->Columns(m_dMinX, m_dMaxX, std::max(width, 1)));
    for (const CurvePoint& point : *columns.back()) {
      all.push_back(point.valid ? point.value : std::nan(""));
    }
  }
  std::optional<double> tolerance;
  for (std::size_t k = 0; k < plotted.size(); ++k) {
    SampledCurve curve = SampledOf(*columns[k]);
    if (poles != nullptr && k < poles->size()) {
      curve.poles = (*poles)[k];
      curves.push_back(std::move(curve));
      continue;
    }
    if (!tolerance) {
      tolerance = PoleTolerance(all, m_nFitHeight);
    }
    curve.poles = PolesForFit(plotted[k]->Function(), *columns[k], m_dMinX, m_dMaxX, *tolerance);
    curves.push_back(std::move(curve));
  }
  return curves;
}

// y to f's bulk, and to the other curves' where they leave f room; those left out are
// clipped, which the legend says.
void CPlotView::FitModernY(QSize client) {
  m_nFitHeight = client.height();
  const std::vector<SampledCurve> curves = SampleForFit(client.width(), nullptr);
  const std::optional<FittedY> fitted = FitCurves(curves, m_dMaxX - m_dMinX);
  m_dMinY = fitted ? fitted->range.low : -1;
  m_dMaxY = fitted ? fitted->range.high : 1;
  m_bCentreOnF = true;
  m_bulks = BulkCache{m_dMinX,
                      m_dMaxX,
                      client.width(),
                      Plotted(),
                      fitted ? fitted->bulks : std::vector<std::optional<ValueRange>>{},
                      {}};
  for (const SampledCurve& curve : curves) {
    m_bulks.poles.push_back(curve.poles);
  }
  m_bRangeFitted = true;
  Changed();
}

const std::vector<std::optional<ValueRange>>& CPlotView::Bulks(int width) const {
  const std::vector<const Evaluators*> plotted = Plotted();
  if (m_bulks.minX != m_dMinX || m_bulks.maxX != m_dMaxX || m_bulks.width != width ||
      m_bulks.curves != plotted) {
    // After a move the poles of the last fit serve: they are where f has them, and a move
    // repaints too often to search for them again.
    const bool same = m_bulks.curves == plotted && m_bulks.width == width;
    std::vector<std::vector<double>> poles =
        same ? m_bulks.poles : std::vector<std::vector<double>>{};
    std::vector<std::optional<ValueRange>> bulks;
    for (const SampledCurve& curve : SampleForFit(width, same ? &poles : nullptr)) {
      // The clipping of the later curves is all that asks for a bulk here.
      bulks.push_back(bulks.empty() ? std::nullopt : BulkOf(curve, m_dMaxX - m_dMinX));
      if (!same) {
        poles.push_back(curve.poles);
      }
    }
    m_bulks = BulkCache{m_dMinX, m_dMaxX, width, plotted, std::move(bulks), std::move(poles)};
  }
  return m_bulks.bulks;
}

std::vector<std::size_t> CPlotView::ClippedCurves(QSize client) const {
  std::vector<std::size_t> clipped;
  if (!m_bModern || m_vExpressions.empty()) {
    return clipped;
  }
  const std::vector<std::optional<ValueRange>>& bulks = Bulks(client.width());
  for (std::size_t k = 1; k < bulks.size(); ++k) {
    if (bulks[k] && !HoldsBulk(ValueRange{m_dMinY, m_dMaxY}, *bulks[k])) {
      clipped.push_back(k);
    }
  }
  return clipped;
}

CPlotView::Painted CPlotView::Render(DeviceContext& dc, QSize client, const QRect& update,
                                     const QFont& font) const {
  Painted painted;
  dc.FillRect(update, Qt::white);
  const QFont previous = dc.SelectFont(font);
  if (m_bModern) {
    DrawModern(dc, client, painted);
  } else {
    const QRect area(QPoint(0, 0), client);
    DrawGrid(dc, area, painted);
    DrawCurves(dc, area, update);
    DrawOverlays(dc, area, update, painted);
  }
  dc.SelectFont(previous);
  return painted;
}

void CPlotView::DrawGrid(DeviceContext& dc, const QRect& client, Painted& painted) const {
  const int width = client.width();
  const int height = client.height();
  painted.formatX = LabelFormat((m_dMaxX - m_dMinX) / 10);
  painted.formatY = LabelFormat(m_dMaxY * 2 / 10);

  dc.SetTextColor(Qt::black);
  dc.SetBackgroundTransparent();
  const Pen previous = dc.SelectPen(Pen{kGridColor, 1});

  dc.SetTextAlign(kTextAlignCenter | kTextAlignTop);
  const double step = (m_dMaxX - m_dMinX) / 10;
  for (int k = 0; k < 10; ++k) {
    const double x = k * step + m_dMinX;
    const std::optional<int> column = ColumnOfX(x, m_dMinX, m_dMaxX, width);
    if (!column || !Near(*column)) {
      continue;
    }
    dc.MoveTo(*column, 0);
    dc.LineTo(*column, height);
    const std::string label = FormatLabel(painted.formatX, x);
    dc.TextOut(*column, height / 2, label);
    const QSize extent = dc.GetTextExtent(label);
    painted.gridLabels.push_back(QRect(QPoint(*column - extent.width() / 2, height / 2), extent));
  }

  const std::optional<int> axisX = ColumnOfX(0, m_dMinX, m_dMaxX, width);
  const bool axisNear = axisX && Near(*axisX);
  dc.SetTextAlign(kTextAlignBaseline | kTextAlignLeft);
  for (int k = -4; k <= 4; ++k) {
    if (k == 0) {
      continue;
    }
    const int row = height * k / 10 + height / 2;
    const double y = ValueOfRow(row, m_dMaxY, height);
    dc.MoveTo(0, row);
    dc.LineTo(width, row);
    if (axisNear) {
      const std::string label = FormatLabel(painted.formatY, y);
      dc.TextOut(*axisX + 2, row, label);
      painted.gridLabels.push_back(
          QRect(QPoint(*axisX + 2, row - dc.TextAscent()), dc.GetTextExtent(label)));
    }
  }

  dc.SelectPen(Pen{kAxisColor, 1});
  if (axisNear) {
    dc.MoveTo(*axisX, 0);
    dc.LineTo(*axisX, height);
  }
  dc.MoveTo(0, height / 2);
  dc.LineTo(width, height / 2);
  dc.SelectPen(previous);
}

void CPlotView::DrawCurves(DeviceContext& dc, const QRect& client, const QRect& update) const {
  const int width = client.width();
  const int height = client.height();
  dc.SetTextAlign(kTextAlignBottom | kTextAlignLeft);
  dc.SetTextColor(kFirstCurveColor);
  if (m_vExpressions.size() == 2) {
    const std::string statement = "d(" + m_vExpressions[0] + ")/dx = ";
    dc.TextOut(2, height - 1, statement);
    const int statementWidth = dc.GetTextExtent(statement).width();
    dc.SetTextColor(kLaterCurveColor);
    dc.TextOut(2 + statementWidth, height - 1, m_vExpressions[1]);
  } else if (m_vExpressions.size() == 1) {
    dc.TextOut(2, height - 1, m_vExpressions[0]);
  }

  // Columns on either edge of the update rectangle belong to it, so a segment that
  // enters the rectangle from its right neighbour is drawn too. Nothing is evaluated
  // outside it.
  const int firstColumn = std::max(update.left(), 0);
  const int lastColumn = std::min(update.left() + update.width(), width - 1);
  const std::vector<double> xs = ColumnXs(m_dMinX, m_dMaxX, firstColumn, lastColumn, width);
  std::vector<double> values(xs.size());
  std::vector<int> codes(xs.size());
  for (std::size_t i = 0; i < m_vEvaluators.size(); ++i) {
    m_vEvaluators[i]->drawing.EvaluateSweep(xs, values, codes);
    DrawColumnCurve(dc, ColumnCurve{firstColumn, values, codes, CurveColor(i), m_dMaxY, height,
                                    m_bDrawLines != 0});
  }
}

// Grid, labels (clear of the legend) on a light ground, the curves over them, so that no
// label hides a piece of a curve; the marks and their labels on a halo (clear of the legend
// and of the grid's labels), and the legend over everything.
void CPlotView::DrawModern(DeviceContext& dc, QSize client, Painted& painted) const {
  const PlotFrame frame{m_dMinX, m_dMaxX, m_dMinY, m_dMaxY, client.width(), client.height()};
  painted.modern = true;
  painted.readoutX = ReadoutFormat(m_dMinX, m_dMaxX);
  painted.readoutY = ReadoutFormat(m_dMinY, m_dMaxY);
  const ModernGrid grid = DrawModernGrid(dc, frame);

  std::vector<ModernCurve> curves;
  if (frame.Drawable()) {
    InkCurves(frame);
    for (std::size_t i = 0; i < m_vEvaluators.size(); ++i) {
      curves.push_back(m_vEvaluators[i]->Curve(frame, CurveColor(i), m_bDrawLines != 0));
    }
  }

  std::vector<LegendEntry> entries;
  for (std::size_t i = 0; i < m_vExpressions.size(); ++i) {
    std::string text = i > 0 && m_bTidyForms ? m_vEvaluators[i]->Tidy() : m_vExpressions[i];
    if (m_vExpressions.size() <= 2) {
      text.insert(0, i == 0 ? "f(x) = " : "f\xE2\x80\xB2(x) = ");
    }
    entries.push_back(LegendEntry{CurveColor(i), std::move(text)});
  }
  for (LegendEntry& entry : OverlayCaptions()) {
    entries.push_back(std::move(entry));
  }
  if (const std::vector<std::size_t> clipped = ClippedCurves(client); !clipped.empty()) {
    std::string names;
    for (std::size_t k = 0; k < clipped.size(); ++k) {
      names += (k == 0 ? "" : k + 1 == clipped.size() ? " and " : ", ") + CurveName(clipped[k]);
    }
    entries.push_back(LegendEntry{
        kAxisColor,
        names + (clipped.size() == 1 ? " is" : " are") + " clipped at the window's edge", false});
  }
  std::vector<std::string> shown;
  painted.legend = LayoutLegend(dc, frame, entries, shown);
  for (const LegendEntry& entry : entries) {
    painted.legendText += (painted.legendText.empty() ? "" : "\n") + entry.text;
  }
  std::vector<QRect> reserved;
  if (!painted.legend.isEmpty()) {
    reserved.push_back(painted.legend);
  }
  for (const PlacedLabel& label : DrawModernLabels(dc, frame, grid, reserved)) {
    painted.gridLabels.push_back(label.rect);
  }
  reserved.insert(reserved.end(), painted.gridLabels.begin(), painted.gridLabels.end());
  DrawModernCurves(dc, frame, curves);
  DrawModernOverlays(dc, frame);
  if (frame.Drawable() && m_overlays) {
    DrawMarks(dc, frame, MarkGroups(client), QRect(QPoint(0, 0), client), true);
    painted.markLabels = MarkLabels(dc, client, reserved);
    DrawMarkLabels(dc, painted.markLabels, QRect(QPoint(0, 0), client), m_overlays->halos);
    DrawMarksNote(dc, client, MarksNote(), true);
  }
  DrawLegend(dc, painted.legend, entries, shown);
}

void CPlotView::SetSecondDerivative(bool on) {
  m_bulks = {};
  m_bSecondDerivative = on;
  FormSecondDerivative();
  LinkSlopeCurves();
  Changed();
}

void CPlotView::FormSecondDerivative() {
  if (!m_bSecondDerivative || !m_overlays || m_overlays->secondFormed) {
    return;
  }
  m_overlays->secondFormed = true;
  const AnalysedTexts* texts = m_overlays->derivatives.Texts();
  if (texts == nullptr) {
    return;
  }
  m_overlays->second = std::make_unique<Evaluators>(texts->second);
  if (texts->third) {
    m_overlays->second->SetSlope(*texts->third);
  }
  m_overlays->second->slopeFormed = true;
}

std::string CPlotView::SecondDerivativeText() const {
  if (!m_bSecondDerivative || !m_overlays || !m_overlays->second) {
    return {};
  }
  return m_bTidyForms ? m_overlays->second->Tidy() : m_overlays->derivatives.Texts()->second;
}

void CPlotView::SetTidyForms(bool on) {
  m_bTidyForms = on;
  Changed();
}

std::vector<const CPlotView::Evaluators*> CPlotView::Plotted() const {
  std::vector<const Evaluators*> plotted;
  plotted.reserve(m_vEvaluators.size() + 1);
  for (const std::unique_ptr<Evaluators>& evaluators : m_vEvaluators) {
    plotted.push_back(evaluators.get());
  }
  if (m_bSecondDerivative && m_overlays && m_overlays->second) {
    plotted.push_back(m_overlays->second.get());
  }
  return plotted;
}

bool CPlotView::AddTangent(double a, std::string& message) {
  if (!m_overlays) {
    message = "Nothing is plotted";
    return false;
  }
  Tangent tangent;
  if (!m_overlays->derivatives.TangentAt(a, tangent, message)) {
    return false;
  }
  m_vTangents.push_back(tangent);
  Changed();
  return true;
}

void CPlotView::SetMarkPoints(bool on) {
  m_bMarkPoints = on;
  Changed();
}

const std::vector<MarkedPoint>& CPlotView::Marks(int width) const {
  static const std::vector<MarkedPoint> kNone;
  if (!m_bMarkPoints || !m_overlays || width <= 0) {
    return kNone;
  }
  return m_overlays->derivatives.Points(m_dMinX, m_dMaxX, width);
}

std::string CPlotView::MarksNote() const {
  return m_bMarkPoints && m_overlays ? m_overlays->derivatives.PointsNote() : std::string();
}

const std::vector<MarkGroup>& CPlotView::MarkGroups(QSize client) const {
  static const std::vector<MarkGroup> kNone;
  if (!m_bMarkPoints || !m_overlays) {
    return kNone;
  }
  const PlotFrame frame = Frame(client);
  Overlays::Grouped& grouped = m_overlays->grouped;
  const PlotFrame& last = grouped.frame;
  if (!grouped.done || last.minX != frame.minX || last.maxX != frame.maxX ||
      last.bottom != frame.bottom || last.top != frame.top || last.width != frame.width ||
      last.height != frame.height) {
    grouped.done = true;
    grouped.frame = frame;
    grouped.groups = GroupMarks(Marks(client.width()), frame);
    grouped.laidOut = false;
  }
  return grouped.groups;
}

const std::vector<PlacedLabel>& CPlotView::MarkLabels(DeviceContext& dc, QSize client,
                                                      const std::vector<QRect>& reserved) const {
  static const std::vector<PlacedLabel> kNone;
  const std::vector<MarkGroup>& groups = MarkGroups(client);
  if (groups.empty()) {
    return kNone;
  }
  Overlays::Grouped& grouped = m_overlays->grouped;
  const QSize probe = MarkLabelExtent(dc, "root, inflection");
  if (!grouped.laidOut || grouped.reserved != reserved || grouped.probe != probe) {
    grouped.laidOut = true;
    grouped.reserved = reserved;
    grouped.probe = probe;
    grouped.labels = LayoutMarkLabels(dc, grouped.frame, groups, reserved);
  }
  return grouped.labels;
}

std::vector<LegendEntry> CPlotView::OverlayCaptions() const {
  std::vector<LegendEntry> captions;
  if (const std::string second = SecondDerivativeText(); !second.empty()) {
    captions.push_back(LegendEntry{kSecondDerivativeColor, SecondDerivativeCaption(second)});
  }
  for (std::size_t k = 0; k < m_vTangents.size(); ++k) {
    captions.push_back(LegendEntry{TangentColor(k), TangentCaption(m_vTangents[k])});
  }
  return captions;
}

std::size_t CPlotView::CurveCount() const { return Plotted().size(); }

std::string CPlotView::CurveName(std::size_t curve) const {
  const std::size_t texts = m_vExpressions.size();
  if (curve >= texts) {
    return "f\xE2\x80\xB3(x)";
  }
  if (curve == 0) {
    return "f(x)";
  }
  if (curve == 1 && texts == 2) {
    return "f\xE2\x80\xB2(x)";
  }
  return m_vExpressions[curve];
}

QColor CPlotView::ColorOfCurve(std::size_t curve) const {
  return curve < m_vEvaluators.size() ? CurveColor(curve) : kSecondDerivativeColor;
}

int CPlotView::CurveValueAt(std::size_t curve, double x, double& value) const {
  const std::vector<const Evaluators*> plotted = Plotted();
  if (curve >= plotted.size()) {
    return kNotNumeric;
  }
  return plotted[curve]->drawing.EvaluateAt(x, value);
}

PlotFrame CPlotView::Frame(QSize client) const {
  return PlotFrame{m_dMinX, m_dMaxX, MinY(), m_dMaxY, client.width(), client.height()};
}

// Over the curves of the specified drawing, within the update rectangle as they are: f″
// one point a column, the tangents, the marks, and the lines naming f″ and the tangents
// above the caption.
void CPlotView::DrawOverlays(DeviceContext& dc, const QRect& client, const QRect& update,
                             Painted& painted) const {
  const PlotFrame frame = Frame(client.size());
  if (const std::vector<const Evaluators*> plotted = Plotted();
      plotted.size() > m_vEvaluators.size()) {
    const int firstColumn = std::max(update.left(), 0);
    const int lastColumn = std::min(update.left() + update.width(), client.width() - 1);
    const std::vector<double> xs =
        ColumnXs(m_dMinX, m_dMaxX, firstColumn, lastColumn, client.width());
    std::vector<double> values(xs.size());
    std::vector<int> codes(xs.size());
    plotted.back()->drawing.EvaluateSweep(xs, values, codes);
    DrawColumnCurve(dc, ColumnCurve{firstColumn, values, codes, kSecondDerivativeColor, m_dMaxY,
                                    client.height(), m_bDrawLines != 0});
  }
  for (std::size_t k = 0; k < m_vTangents.size(); ++k) {
    DrawStraightLine(dc, frame, m_vTangents[k].slope, m_vTangents[k].intercept, TangentColor(k),
                     false);
  }
  const QRect captions = DrawCaptionLines(dc, client.size(), OverlayCaptions());
  std::vector<QRect> reserved = painted.gridLabels;
  if (!m_vExpressions.empty()) {
    reserved.push_back(captions);
  }
  const std::vector<PlacedLabel>& labels = MarkLabels(dc, client.size(), reserved);
  DrawMarks(dc, frame, MarkGroups(client.size()), update, false);
  if (m_overlays) {
    DrawMarkLabels(dc, labels, update, m_overlays->halos);
  }
  DrawMarksNote(dc, client.size(), MarksNote(), false);
  painted.markLabels = labels;
}

// f″ traced as the other curves are, then the tangents.
void CPlotView::DrawModernOverlays(DeviceContext& dc, const PlotFrame& frame) const {
  if (!frame.Drawable()) {
    return;
  }
  if (const std::vector<const Evaluators*> plotted = Plotted();
      plotted.size() > m_vEvaluators.size()) {
    DrawModernCurves(dc, frame,
                     {plotted.back()->Curve(frame, kSecondDerivativeColor, m_bDrawLines != 0)});
  }
  for (std::size_t k = 0; k < m_vTangents.size(); ++k) {
    DrawStraightLine(dc, frame, m_vTangents[k].slope, m_vTangents[k].intercept, TangentColor(k),
                     true);
  }
}

void CPlotView::InkCurves(const PlotFrame& frame) const {
  if (m_bDrawLines == 0) {
    return;
  }
  std::vector<std::pair<const Evaluators*, std::size_t>> parts;
  for (const Evaluators* evaluators : Plotted()) {
    evaluators->StartInk(frame);
    for (const std::size_t part : evaluators->UnfinishedParts()) {
      parts.emplace_back(evaluators, part);
    }
  }
  // From the left, every curve's part of a stretch before the next stretch: a paint cut
  // short by the deadline has the curves inked as far as each other.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const auto& p, const auto& q) { return p.second < q.second; });
  const auto until = InkDeadline();
  for (const auto& [evaluators, part] : parts) {
    evaluators->InkPart(part, until);
    if (std::chrono::steady_clock::now() >= until) {
      break;
    }
  }
}

std::chrono::steady_clock::time_point CPlotView::InkDeadline() const {
  return m_bStepwise ? m_inkUntil : std::chrono::steady_clock::time_point::max();
}

void CPlotView::SetStepwise(bool stepwise) { m_bStepwise = stepwise; }

bool CPlotView::Inked(QSize client) const {
  if (!m_bModern || m_bDrawLines == 0) {
    return true;
  }
  const PlotFrame frame = Frame(client);
  if (!frame.Drawable()) {
    return true;
  }
  for (const Evaluators* evaluators : Plotted()) {
    if (!evaluators->InkedFully(frame)) {
      return false;
    }
  }
  return true;
}

void CPlotView::InkFor(std::chrono::nanoseconds time) {
  m_inkUntil = std::chrono::steady_clock::now() + time;
  Changed();
}

double CPlotView::XAt(int column, int width) const {
  return XOfColumn(m_dMinX, m_dMaxX, column, width);
}

double CPlotView::YAt(int row, int height) const {
  if (!m_bModern) {
    return ValueOfRow(row, m_dMaxY, height);
  }
  return m_dMaxY - (m_dMaxY - m_dMinY) * row / height;
}

}  // namespace dervala
