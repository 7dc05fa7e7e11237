#include "plot_view.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "bulk_fit.h"
#include "curve_sampling.h"
#include "differentiate.h"
#include "modern_drawing.h"
#include "plot_geometry.h"
#include "point_evaluator.h"
#include "syntax_check.h"
#include "ticks.h"

namespace dervala {

namespace {

const QColor kGridColor(224, 224, 224);
const QColor kAxisColor(0, 0, 0);
const QColor kFirstCurveColor(0, 192, 0);
const QColor kLaterCurveColor(255, 0, 0);

// Where a label or line would stand beyond kFarOutside, it is not drawn: nothing there
// shows, and the arithmetic on it stays inside 32 bits.
bool Near(int position) { return position > -kFarOutside && position < kFarOutside; }

// x of the columns first to last.
std::vector<double> ColumnXs(double minX, double maxX, int first, int last, int width) {
  std::vector<double> xs;
  xs.reserve(static_cast<std::size_t>(std::max(0, last - first + 1)));
  for (int column = first; column <= last; ++column) {
    xs.push_back(XOfColumn(minX, maxX, column, width));
  }
  return xs;
}

// The readout of the modern drawing shows one decimal more than its grid's labels would.
TickFormat ReadoutFormat(double from, double to) {
  const double step = RoundStep(to - from, 10);
  return FinerTickFormat(step > 0 ? TickFormatOf(from, to, step) : TickFormat{});
}

}  // namespace

QColor CurveColor(std::size_t index) { return index == 0 ? kFirstCurveColor : kLaterCurveColor; }

// Each text prepared once for the "%f" substitution of the fit and the "%.32f" one of the
// drawing, and for the modern drawing its derivative.
struct CPlotView::Evaluators {
  PointEvaluator fitting;
  PointEvaluator drawing;
  std::unique_ptr<PointEvaluator> slope;
  bool slopeFormed = false;

  CurveFunction Function() const { return CurveFunction{&drawing, slope.get()}; }

  // The samples at the columns of the last range asked for: the fit and the paint that
  // follows it take the same ones.
  const std::vector<CurvePoint>& Columns(double minX, double maxX, int width) const {
    if (columns.points.empty() || columns.minX != minX || columns.maxX != maxX ||
        columns.width != width) {
      columns.points = SampleColumns(Function(), minX, maxX, width);
      columns.minX = minX;
      columns.maxX = maxX;
      columns.width = width;
    }
    return columns.points;
  }
  struct ColumnCache {
    double minX = 0;
    double maxX = 0;
    int width = 0;
    std::vector<CurvePoint> points;
  };
  mutable ColumnCache columns;
};

CPlotView::CPlotView() = default;
CPlotView::~CPlotView() = default;

void CPlotView::ClearExpressions() {
  m_vExpressions.clear();
  m_vEvaluators.clear();
  Changed();
}

void CPlotView::AddExpression(const std::string& text) {
  m_vExpressions.push_back(text);
  m_vEvaluators.push_back(
      std::make_unique<Evaluators>(Evaluators{PointEvaluator(text, 6), PointEvaluator(text, 32)}));
  if (m_bModern) {
    FormSlopes();
  }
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
    if (CheckSyntax(m_vExpressions[k]).code != 0) {
      continue;
    }
    const CalculatedDerivative formed = CalculateAndDifferentiate(m_vExpressions[k], true, false);
    if (formed.failure == 0) {
      evaluators.slope = std::make_unique<PointEvaluator>(formed.derivative, 32);
    }
  }
}

void CPlotView::LoadRange(double minX, double maxX, double maxY) {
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
  m_bModern = modern;
  if (modern) {
    FormSlopes();
  }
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
  if (m_bRangeFitted || m_vExpressions.empty()) {
    return;
  }
  if (m_bModern) {
    FitModernY(client);
  } else {
    FitRange(client);
  }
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
  for (const std::unique_ptr<Evaluators>& evaluators : m_vEvaluators) {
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
  for (const std::unique_ptr<Evaluators>& evaluators : m_vEvaluators) {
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
void CPlotView::FitModernY(QSize client) {
  std::vector<SampledCurve> curves;
  std::vector<std::vector<CurvePoint>> columns;
  std::vector<double> all;
  for (const std::unique_ptr<Evaluators>& evaluators : m_vEvaluators) {
    columns.push_back(evaluators->Columns(m_dMinX, m_dMaxX, std::max(client.width(), 1)));
    for (const CurvePoint& point : columns.back()) {
      all.push_back(point.valid ? point.value : std::nan(""));
    }
  }
  const std::optional<ValueRange> middle = MiddleValues(all);
  const double spread = middle ? middle->high - middle->low : 0;
  const double scale = spread > 0 ? spread : middle ? std::max(std::fabs(middle->low), 1e-300) : 1;
  const double tolerance = scale / std::max(client.height(), 1) / 2;
  for (std::size_t k = 0; k < m_vEvaluators.size(); ++k) {
    SampledCurve curve;
    for (const CurvePoint& point : columns[k]) {
      curve.xs.push_back(point.x);
      curve.values.push_back(point.valid ? point.value : std::nan(""));
    }
    // A pole just beyond an edge sets the values beside it as one inside does, so the
    // search looks as far beyond each edge as the values beside a pole are left out.
    const CurveFunction function = m_vEvaluators[k]->Function();
    const double beyond = (m_dMaxX - m_dMinX) * kPoleMargin;
    std::vector<CurvePoint> reach;
    reach.reserve(columns[k].size() + 2);
    reach.push_back(function.At(m_dMinX - beyond));
    reach.insert(reach.end(), columns[k].begin(), columns[k].end());
    reach.push_back(function.At(m_dMaxX + beyond));
    curve.poles = FindPoles(reach, function, tolerance);
    curves.push_back(std::move(curve));
  }
  const std::optional<ValueRange> bulk = FitToBulk(curves, m_dMaxX - m_dMinX);
  m_dMinY = bulk ? bulk->low : -1;
  m_dMaxY = bulk ? bulk->high : 1;
  m_bRangeFitted = true;
  Changed();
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
    dc.TextOut(*column, height / 2, FormatLabel(painted.formatX, x));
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
      dc.TextOut(*axisX + 2, row, FormatLabel(painted.formatY, y));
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
    const QColor color = CurveColor(i);
    const Pen previous = dc.SelectPen(Pen{color, 1});
    m_vEvaluators[i]->drawing.EvaluateSweep(xs, values, codes);
    bool gap = true;
    for (std::size_t k = 0; k < xs.size(); ++k) {
      const int column = firstColumn + static_cast<int>(k);
      if (codes[k] < 0) {
        gap = true;
        continue;
      }
      const std::optional<int> row = RowOfValue(values[k], m_dMaxY, height);
      if (!row || *row < 0 || *row > height) {
        gap = true;
        continue;
      }
      if (m_bDrawLines != 0) {
        if (gap) {
          dc.MoveTo(column, *row);
          gap = false;
        } else {
          dc.LineTo(column, *row);
        }
      } else {
        dc.SetPixel(column, *row, color);
      }
    }
    dc.SelectPen(previous);
  }
}

// Grid, labels (clear of the legend) on a light ground, the curves over them, so that no
// label hides a piece of a curve, and the legend over everything.
void CPlotView::DrawModern(DeviceContext& dc, QSize client, Painted& painted) const {
  const PlotFrame frame{m_dMinX, m_dMaxX, m_dMinY, m_dMaxY, client.width(), client.height()};
  painted.modern = true;
  painted.readoutX = ReadoutFormat(m_dMinX, m_dMaxX);
  painted.readoutY = ReadoutFormat(m_dMinY, m_dMaxY);
  const ModernGrid grid = DrawModernGrid(dc, frame);

  std::vector<ModernCurve> curves;
  if (frame.Drawable()) {
    const double tolerance = std::fabs(m_dMaxY - m_dMinY) / client.height() / 2;
    for (std::size_t i = 0; i < m_vEvaluators.size(); ++i) {
      const CurveFunction function = m_vEvaluators[i]->Function();
      const std::vector<CurvePoint>& columns =
          m_vEvaluators[i]->Columns(m_dMinX, m_dMaxX, client.width());
      ModernCurve curve{{}, CurveColor(i), m_bDrawLines != 0};
      if (curve.lines) {
        curve.pieces = TraceCurve(columns, function, tolerance, m_dMinY, m_dMaxY);
      } else {
        CurvePiece& dots = curve.pieces.emplace_back();
        for (std::size_t k = 0; k + 1 < columns.size(); ++k) {
          if (columns[k].valid) {
            dots.push_back(PlotPoint{columns[k].x, columns[k].value});
          }
        }
      }
      curves.push_back(std::move(curve));
    }
  }

  std::vector<LegendEntry> entries;
  for (std::size_t i = 0; i < m_vExpressions.size(); ++i) {
    std::string text = m_vExpressions[i];
    if (m_vExpressions.size() <= 2) {
      text.insert(0, i == 0 ? "f(x) = " : "f\xE2\x80\xB2(x) = ");
    }
    entries.push_back(LegendEntry{CurveColor(i), std::move(text)});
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
  DrawModernLabels(dc, frame, grid, reserved);
  DrawModernCurves(dc, frame, curves);
  DrawLegend(dc, painted.legend, entries, shown);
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
