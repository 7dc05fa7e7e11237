#include "curve.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "context/context.h"
#include "language/language.h"
#include "modern_drawing.h"
#include "options_dialog.h"
#include "parameters_dialog.h"
#include "plot_geometry.h"
#include "plot_image.h"
#include "plot_overlays.h"
#include "plot_settings.h"
#include "ticks.h"
#include "value_table_dialog.h"

namespace dervala {

namespace {

// One notch of a mouse wheel in QWheelEvent's eighths of a degree.
constexpr int kWheelNotch = 120;

const QString kPngFilter = QStringLiteral("PNG image (*.png)");
const QString kSvgFilter = QStringLiteral("SVG image (*.svg)");

}  // namespace

CCurve::CCurve(Profile& profile, QWidget* parent) : QWidget(parent), m_profile(profile) {
  RunFirstRunStep(m_profile);
  m_view.SetDrawLines(ReadDrawLines(m_profile));
  m_view.SetModern(ReadModernDrawing(m_profile));
  m_view.SetSecondDerivative(ReadSwitch(m_profile, PlotAction::kSecondDerivative));
  m_view.SetMarkPoints(ReadSwitch(m_profile, PlotAction::kMarkPoints));
  m_bTrace = ReadSwitch(m_profile, PlotAction::kTrace);
  m_view.SetEqualAxes(ReadSwitch(m_profile, PlotAction::kEqualAxes));
  m_nTaylorOrder = ReadTaylorOrder(m_profile);
  LoadRange();
  m_view.SetParameters(ReadStoredParameters(m_profile));
  RestoreFunctions();

  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::StrongFocus);
}

CCurve::~CCurve() = default;

void CCurve::LoadRange() {
  const StoredRange stored = ReadStoredRange(m_profile);
  m_view.LoadRange(stored.minX, stored.maxX, stored.maxY);
  m_bStoredRange = true;
}

// A new plot starts with no history: the ranges left belonged to the old one.
void CCurve::ClearExpressions() {
  LoadRange();
  const bool several = m_view.FunctionCount() > 1;
  m_view.ClearExpressions();
  m_vHistory.clear();
  InvalidateRect(rect());
  if (several) {
    WriteStoredFunctions(m_profile, {});
    emit FunctionsChanged();
  }
}

void CCurve::AddExpression(const std::string& text) {
  m_view.AddExpression(text);
  InvalidateRect(rect());
}

// A list that a damaged profile holds keeps only the texts that are expressions, as the
// input would.
void CCurve::RestoreFunctions() {
  for (const StoredFunction& stored : ReadStoredFunctions(m_profile)) {
    if (stored.text.size() > kMaxExpressionLength || CheckSyntax(stored.text).code != 0) {
      continue;
    }
    FunctionChoices choices = stored.choices;
    if (m_view.FunctionCount() == 0) {
      choices.second = m_view.SecondDerivative();
    }
    m_view.AddFunction(stored.text, choices);
  }
  if (m_view.FunctionCount() == 1) {
    m_view.SetChoices(0, FunctionChoices{true, m_view.Choices(0).first, m_view.SecondDerivative()});
  }
}

void CCurve::ShowNote(const std::string& message) {
  ShowMessage(message, m_ptMouse.value_or(QPoint(0, 0)));
}

bool CCurve::AddFunction(const std::string& text) {
  if (!m_view.AddFunction(text)) {
    ShowNote("The plot holds " + std::to_string(kMaxFunctions) +
             " functions at most: remove one to add another");
    return false;
  }
  FunctionsEdited();
  return true;
}

// A list of one shows its function, since nothing beside the plot could show it again.
void CCurve::RemoveFunction(std::size_t index) {
  if (index >= m_view.FunctionCount()) {
    return;
  }
  const bool second = m_view.SecondDerivative();
  m_view.RemoveFunction(index);
  if (m_view.FunctionCount() == 1 && !m_view.Choices(0).shown) {
    FunctionChoices choices = m_view.Choices(0);
    choices.shown = true;
    m_view.SetChoices(0, choices);
  }
  if (m_view.SecondDerivative() != second) {
    WriteSwitch(m_profile, PlotAction::kSecondDerivative, m_view.SecondDerivative());
  }
  FunctionsEdited();
}

void CCurve::SetFunctionChoices(std::size_t index, FunctionChoices choices) {
  if (index >= m_view.FunctionCount() || m_view.Choices(index) == choices) {
    return;
  }
  const bool second = m_view.SecondDerivative();
  m_view.SetChoices(index, choices);
  if (m_view.SecondDerivative() != second) {
    WriteSwitch(m_profile, PlotAction::kSecondDerivative, m_view.SecondDerivative());
  }
  FunctionsEdited();
}

void CCurve::SetParameters(const std::vector<PlotParameter>& parameters) {
  WriteStoredParameters(m_profile, parameters);
  m_view.SetParameters(parameters);
  InvalidateRect(rect());
  if (isVisible()) {
    UpdateWindow();
  }
  emit FunctionsChanged();
}

// Inked as after a zoom, so that a drag over many values never waits for a hard input.
void CCurve::SetParameterValue(std::size_t index, double value) {
  if (!m_view.SetParameterValue(index, value)) {
    return;
  }
  WriteStoredParameters(m_profile, m_view.Parameters());
  InkStepwise();
  InvalidateRect(rect());
  if (isVisible()) {
    UpdateWindow();
  }
  if (m_bTrace && m_ptMouse && rect().contains(*m_ptMouse)) {
    OnMouseMove(*m_ptMouse);
  }
}

void CCurve::FunctionsEdited() {
  std::vector<StoredFunction> stored;
  for (std::size_t k = 0; k < m_view.FunctionCount(); ++k) {
    stored.push_back(StoredFunction{m_view.FunctionText(k), m_view.Choices(k)});
  }
  WriteStoredFunctions(m_profile, stored);
  if (m_view.RangeFitted()) {
    m_view.FitY(size());
  }
  // A window not yet shown has no size to fit its range to.
  InvalidateRect(rect());
  if (isVisible()) {
    UpdateWindow();
  }
  if (m_bTrace && m_ptMouse && rect().contains(*m_ptMouse)) {
    OnMouseMove(*m_ptMouse);
  }
  emit FunctionsChanged();
}

void CCurve::SetRange(double minX, double maxX, double maxY) {
  m_view.SetRange(minX, maxX, maxY);
  m_bStoredRange = false;
  InvalidateRect(rect());
}

void CCurve::SetDrawLines(bool drawLines) {
  m_view.SetDrawLines(drawLines ? 1 : 0);
  InvalidateRect(rect());
}

void CCurve::SetModernDrawing(bool modern) {
  if (modern == m_view.Modern()) {
    return;
  }
  m_view.SetModern(modern);
  WriteModernDrawing(m_profile, modern);
  if (m_view.RangeFitted()) {
    m_view.FitY(size());
  }
  InvalidateRect(rect());
}

void CCurve::SetSecondDerivative(bool on) {
  if (on == m_view.SecondDerivative()) {
    return;
  }
  m_view.SetSecondDerivative(on);
  WriteSwitch(m_profile, PlotAction::kSecondDerivative, on);
  if (m_view.RangeFitted()) {
    m_view.FitY(size());
  }
  InvalidateRect(rect());
  if (m_view.FunctionCount() > 1) {
    FunctionsEdited();
  }
}

void CCurve::SetMarkPoints(bool on) {
  if (on == m_view.MarkPoints()) {
    return;
  }
  m_view.SetMarkPoints(on);
  WriteSwitch(m_profile, PlotAction::kMarkPoints, on);
  InvalidateRect(rect());
}

void CCurve::SetTidyForms(bool on) {
  if (on != m_view.TidyForms()) {
    m_view.SetTidyForms(on);
    InvalidateRect(rect());
  }
}

void CCurve::SetEqualAxes(bool on) {
  if (on == m_view.EqualAxes()) {
    return;
  }
  m_view.SetEqualAxes(on);
  WriteSwitch(m_profile, PlotAction::kEqualAxes, on);
  if (!on && m_view.RangeFitted()) {
    m_view.FitY(size());
  }
  InvalidateRect(rect());
}

// Switched on, the trace shows at once where the cursor was last seen; switched off, its
// marker and text go.
void CCurve::SetTrace(bool on) {
  if (on == m_bTrace) {
    return;
  }
  m_bTrace = on;
  WriteSwitch(m_profile, PlotAction::kTrace, on);
  if (on) {
    if (m_ptMouse && rect().contains(*m_ptMouse)) {
      OnMouseMove(*m_ptMouse);
    }
    return;
  }
  MoveTraceMarker(nullptr);
  if (!m_rcReadout.isEmpty()) {
    InvalidateRect(m_rcReadout);
    m_rcReadout = QRect();
    m_strReadout.clear();
    UpdateWindow();
  }
}

// While tracing, at the trace's x: a mark's own x when the trace has gone to one.
// With several functions, to the one whose curve is nearest.
bool CCurve::AddTangentAt(QPoint position) {
  const TraceReading reading = ReadTrace(m_view, position, size());
  const double a = m_bTrace ? reading.x : m_view.XAt(position.x(), width());
  std::string message;
  if (!m_view.AddTangentTo(reading.function, a, message)) {
    ShowMessage("No tangent at x = " + SignificantNumber(a, kReadoutDigits) + ": " + message,
                position);
    return false;
  }
  Repaint();
  if (m_bTrace && m_ptMouse) {
    OnMouseMove(*m_ptMouse);
  }
  return true;
}

bool CCurve::AddTaylorAt(QPoint position) {
  const TraceReading reading = ReadTrace(m_view, position, size());
  double a = m_bTrace ? reading.x : m_view.XAt(position.x(), width());
  // Around the shortest number that the clicked column reads as, so that the polynomial
  // has short coefficients ("(x-2)" rather than "(x-2.0041365046535677)"); the trace's x
  // may be a mark's, which stays exact.
  if (!m_bTrace) {
    const std::string shortest =
        ApartText(a, m_view.XAt(position.x() - 1, width()), m_view.XAt(position.x() + 1, width()));
    ReadDecimal(shortest, a);
  }
  std::string message;
  if (!m_view.SetTaylor(reading.function, a, m_nTaylorOrder, message)) {
    ShowMessage(message, position);
    return false;
  }
  Repaint();
  return true;
}

void CCurve::SetTaylorOrder(int order) {
  m_nTaylorOrder = std::clamp(order, 0, kMaxTaylorOrder);
  WriteTaylorOrder(m_profile, m_nTaylorOrder);
  if (const std::optional<TaylorOverlay> shown = m_view.Taylor()) {
    std::string message;
    if (!m_view.SetTaylor(shown->function, shown->at, m_nTaylorOrder, message)) {
      m_view.ClearTaylor();
      ShowNote(message);
    }
    Repaint();
  }
}

// Over the x range shown; the dialog goes with the window, and a new one replaces it.
void CCurve::OnTableOfValues(QPoint position) {
  const std::size_t function = ReadTrace(m_view, position, size()).function;
  if (function >= m_view.FunctionCount()) {
    return;
  }
  for (CValueTableDialog* old : findChildren<CValueTableDialog*>()) {
    old->close();
  }
  auto* dialog =
      new CValueTableDialog(m_view.PreparedText(function), m_view.MinX(), m_view.MaxX(), this);
  dialog->setWindowFlag(Qt::Window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
}

void CCurve::OnMarkClick(QPoint position) {
  if (const std::optional<MarkGroup> mark = MarkAt(m_view, position, size())) {
    ShowMessage(MarkCoordinates(*mark), position);
  }
}

void CCurve::ShowMessage(const std::string& message, QPoint position) {
  m_strMessage = message;
  m_ptMessage = position;
  OnMouseMove(position);
}

// The old place and the new one are repainted apart unless they are close, so that a
// marker far from the readout does not make the repaint cover the window.
void CCurve::MoveTraceMarker(const TraceReading* reading) {
  const bool show = reading != nullptr && reading->marker && !m_bCapture;
  const QRect old = m_bMarkerShown ? TraceMarkerArea(m_ptMarker) : QRect();
  const QRect next = show ? TraceMarkerArea(reading->markerAt) : QRect();
  m_bMarkerShown = false;
  if (!old.isEmpty() && !(show && old.intersects(next.adjusted(-16, -16, 16, 16)))) {
    InvalidateRect(old);
    UpdateWindow();
  }
  if (show) {
    m_bMarkerShown = true;
    m_ptMarker = reading->markerAt;
    m_markerColor = reading->color;
    m_nMarkerGeneration = m_view.Generation();
    InvalidateRect(old.isEmpty() ? next : next.united(old));
    UpdateWindow();
  }
}

QFont CCurve::ParentFont() const {
  return parentWidget() != nullptr ? parentWidget()->font() : font();
}

// The client image has the window's size in device pixels; a new one is all invalid.
bool CCurve::EnsureImage() {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (pixels.isEmpty()) {
    m_image = QImage();
    return false;
  }
  if (m_image.size() != pixels || m_image.devicePixelRatio() != ratio) {
    m_image = QImage(pixels, QImage::Format_RGB32);
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(Qt::white);
    m_rcInvalid = rect();
  }
  return true;
}

void CCurve::InvalidateRect(const QRect& area) {
  m_rcInvalid = m_rcInvalid.united(area.intersected(rect()));
  update(area);
}

void CCurve::UpdateWindow() {
  if (!m_rcInvalid.isEmpty()) {
    OnPaint();
  }
}

void CCurve::Repaint() {
  InvalidateRect(rect());
  UpdateWindow();
}

const QImage& CCurve::CleanImage() {
  if (m_cleanImage.size() != m_image.size() ||
      m_cleanImage.devicePixelRatio() != m_image.devicePixelRatio() ||
      m_nCleanGeneration != m_view.Generation()) {
    m_cleanImage = QImage(m_image.size(), QImage::Format_RGB32);
    m_cleanImage.setDevicePixelRatio(m_image.devicePixelRatio());
    DeviceContext dc(m_cleanImage);
    Paint(dc, rect(), rect());
    m_nCleanGeneration = m_view.Generation();
  }
  return m_cleanImage;
}

// The specified drawing repaints the update rectangle itself; the modern one copies it
// from its plot without overlays, drawn anew only when the view has changed.
void CCurve::OnPaint() {
  if (!EnsureImage()) {
    return;
  }
  ++m_nPaints;
  const QRect update = m_rcInvalid;
  m_rcInvalid = QRect();
  DeviceContext dc(m_image);
  dc.SetClipRect(update);
  if (m_view.Modern()) {
    m_view.FitIfNeeded(size());
    m_view.SetStepwise(m_bInkStepwise);
    dc.CopyImage(CleanImage(), update);
    m_view.SetStepwise(false);
    ContinueInking();
  } else {
    Paint(dc, rect(), update);
  }
  if (m_bCapture) {
    // The band is part of what the screen shows until the button goes up; a partial
    // repaint restores it, so that the next XOR removes exactly what was drawn.
    DrawBand(dc, m_rcBand);
  }
  if (m_bMarkerShown && m_nMarkerGeneration == m_view.Generation() &&
      update.intersects(TraceMarkerArea(m_ptMarker))) {
    DrawTraceMarker(dc, m_ptMarker, m_markerColor);
  }
}

// After a zoom or a move, each frame inks the curves' columns for a share of a frame's time
// and shows the rest as lines between the columns' ends, so that the window answers at once;
// a zero timer inks on between events, frame by frame.
void CCurve::InkStepwise() {
  m_bInkStepwise = true;
  m_view.InkFor(kInkStep);
}

void CCurve::ContinueInking() {
  if (!m_bInkStepwise || m_bInkQueued) {
    return;
  }
  if (m_view.Inked(size())) {
    m_bInkStepwise = false;
    return;
  }
  m_bInkQueued = true;
  QTimer::singleShot(0, this, [this] {
    m_bInkQueued = false;
    if (m_bInkStepwise) {
      m_view.InkFor(kInkStep);
      Repaint();
    }
  });
}

void CCurve::Render(DeviceContext& dc, QSize size) {
  const QRect client(QPoint(0, 0), size);
  Paint(dc, client, client);
}

// Fits the range first, so that the grid and the curves of one paint use the same one.
void CCurve::Paint(DeviceContext& dc, const QRect& client, const QRect& update) {
  m_view.FitIfNeeded(client.size());
  const CPlotView::Painted painted = m_view.Render(dc, client.size(), update, ParentFont());
  m_strFormatX = painted.formatX;
  m_strFormatY = painted.formatY;
  m_bModernReadout = painted.modern;
  m_readoutX = painted.readoutX;
  m_readoutY = painted.readoutY;
  m_rcLegend = painted.legend;
  m_strLegend = painted.legendText;
  if (update == client) {
    m_vMarkLabels = painted.markLabels;
  }
}

// The modern readout writes its numbers as its labels do.
std::string CCurve::ReadoutText(QPoint position) const {
  if (m_bTrace) {
    return ReadTrace(m_view, position, size()).text;
  }
  const double x = m_view.XAt(position.x(), width());
  const double y = m_view.YAt(position.y(), height());
  if (m_bModernReadout) {
    return ReadoutLabel(x, m_readoutX) + ", " + ReadoutLabel(y, m_readoutY);
  }
  return FormatLabel(m_strFormatX, x) + ", " + FormatLabel(m_strFormatY, y);
}

QRect CCurve::BandArea(const BandRect& band) const {
  const int left = std::clamp(std::min(band.left, band.right), -1, width() + 1);
  const int right = std::clamp(std::max(band.left, band.right), -1, width() + 1);
  return QRect(QPoint(left, 0), QPoint(right, height())).intersected(rect());
}

// The specified band inverts what it covers and is taken away by inverting it again; the
// modern one is a translucent strip over the plot, taken away by repainting what it covers.
void CCurve::DrawBand(DeviceContext& dc, const BandRect& band) {
  if (m_view.Modern()) {
    DrawModernBand(dc, band.left, band.right, band.bottom);
    return;
  }
  const RasterOperation previous = dc.SetRasterOperation(RasterOperation::kXor);
  dc.Rectangle(band.left, band.top, band.right, band.bottom);
  dc.SetRasterOperation(previous);
}

void CCurve::OnLButtonDown(QPoint position) {
  m_bCapture = true;
  m_rcBand = BandRect{position.x(), 0, position.x(), height()};
}

// While tracing, or while a message is held, the area that the last such text covered is
// repainted too, so that a shorter text leaves nothing of a longer one.
void CCurve::OnMouseMove(QPoint position) {
  if (!EnsureImage()) {
    return;
  }
  m_ptMouse = position;
  if (!m_strMessage.empty() && (position - m_ptMessage).manhattanLength() > kMessageHold) {
    m_strMessage.clear();
  }
  std::optional<TraceReading> reading;
  if (m_bTrace && m_strMessage.empty()) {
    reading = ReadTrace(m_view, position, size(), m_bKeyTrace);
  }
  const std::string text = !m_strMessage.empty() ? m_strMessage
                           : reading             ? reading->text
                                                 : ReadoutText(position);
  m_strReadout = text;
  const QFont font = ParentFont();
  QRect area;
  {
    DeviceContext dc(m_image);
    dc.SelectFont(font);
    area = dc.DrawText(text, rect(), true);
  }
  const QRect measured = area;
  area.setWidth(area.width() * 3 / 2);
  QRect invalid = area;
  if (!m_rcReadout.isEmpty()) {
    invalid |= m_rcReadout;
  }
  m_rcReadout = reading || !m_strMessage.empty() ? area : QRect();
  MoveTraceMarker(reading ? &*reading : nullptr);
  const bool modernBand = m_bCapture && m_view.Modern();
  const BandRect previousBand = m_rcBand;
  if (modernBand) {
    // The band is repainted with the plot under it, already at its new place.
    m_rcBand = BandRect{m_rcBand.left, 0, position.x(), height()};
    InvalidateRect(BandArea(previousBand).united(BandArea(m_rcBand)));
  }
  InvalidateRect(invalid);
  UpdateWindow();

  DeviceContext dc(m_image);
  if (!m_rcReadout.isEmpty()) {
    // The trace's longer text on a ground of its own, so that no curve crosses it.
    dc.FillRect(measured.adjusted(0, 0, 2, 0), Qt::white);
  }
  dc.SetTextColor(Qt::black);
  dc.SetBackgroundTransparent();
  const QFont previous = dc.SelectFont(font);
  dc.DrawText(text, area, false);
  dc.SelectFont(previous);
  QRect shown = invalid;
  if (modernBand) {
    shown |= BandArea(previousBand) | BandArea(m_rcBand);
  } else if (m_bCapture) {
    shown |= BandArea(m_rcBand);
    DrawBand(dc, m_rcBand);
    m_rcBand = BandRect{m_rcBand.left, 0, position.x(), height()};
    DrawBand(dc, m_rcBand);
    shown |= BandArea(m_rcBand);
  }
  update(shown);
}

// Takes the band away: inverted once more, or repainted from the plot under it.
void CCurve::RemoveBand() {
  m_bCapture = false;
  if (m_view.Modern()) {
    InvalidateRect(BandArea(m_rcBand));
    UpdateWindow();
  } else if (EnsureImage()) {
    DeviceContext dc(m_image);
    DrawBand(dc, m_rcBand);
  }
  update(BandArea(m_rcBand));
}

void CCurve::OnLButtonUp(QPoint) {
  if (!m_bCapture) {
    return;
  }
  RemoveBand();
  const int width = this->width();
  const double x1 = m_view.XAt(m_rcBand.left, width);
  const double x2 = m_view.XAt(m_rcBand.right, width);
  if (x2 == x1) {
    return;
  }
  PushRange(CurrentRange());
  m_view.SetXRange(std::min(x1, x2), std::max(x1, x2), true);
  InkStepwise();
  m_bStoredRange = false;
  InvalidateRect(rect());
  UpdateWindow();
}

void CCurve::OnCancelDrag() {
  if (m_bCapture) {
    RemoveBand();
  }
  if (m_bPanning) {
    const bool moved = m_bPanPushed;
    m_bPanning = false;
    m_bPanPushed = false;
    if (moved) {
      if (!m_vHistory.empty()) {
        m_vHistory.pop_back();
      }
      m_view.RestoreRange(m_panStart.range);
      m_bStoredRange = m_panStart.stored;
      Repaint();
    }
  }
}

CCurve::ShownRange CCurve::CurrentRange() const {
  return ShownRange{m_view.CurrentRange(), m_bStoredRange};
}

void CCurve::PushRange(const ShownRange& range) {
  if (m_vHistory.size() == kRangeHistoryDepth) {
    m_vHistory.erase(m_vHistory.begin());
  }
  m_vHistory.push_back(range);
}

// A range that rounding alone tells from one shown before is that one: so a zoom out and
// one in give back the range exactly.
void CCurve::ZoomAround(double x, double scale, bool out) {
  double minX = out ? x - (x - m_view.MinX()) * scale : x - (x - m_view.MinX()) / scale;
  double maxX = out ? x + (m_view.MaxX() - x) * scale : x + (m_view.MaxX() - x) / scale;
  const auto rounding = [](double a, double b) {
    return std::fabs(a - b) <=
           8 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(a), std::fabs(b));
  };
  for (auto shown = m_vHistory.rbegin(); shown != m_vHistory.rend(); ++shown) {
    if (rounding(shown->range.minX, minX) && rounding(shown->range.maxX, maxX)) {
      minX = shown->range.minX;
      maxX = shown->range.maxX;
      break;
    }
  }
  if (!std::isfinite(minX) || !std::isfinite(maxX) || minX == maxX ||
      (minX == m_view.MinX() && maxX == m_view.MaxX()) || !ZoomWidthAllowed(minX, maxX)) {
    return;
  }
  PushRange(CurrentRange());
  m_view.SetXRange(minX, maxX, false);
  m_view.FitY(size());
  InkStepwise();
  m_bStoredRange = false;
  Repaint();
}

void CCurve::MoveRange(double minX, double maxX) {
  if (!std::isfinite(minX) || !std::isfinite(maxX) ||
      (minX == m_view.MinX() && maxX == m_view.MaxX())) {
    return;
  }
  PushRange(CurrentRange());
  m_view.SetXRange(minX, maxX, false);
  InkStepwise();
  m_bStoredRange = false;
  Repaint();
}

void CCurve::ZoomYAround(double y, double scale, bool out) {
  if (m_view.EqualAxes()) {
    ZoomAround(m_view.MinX() / 2 + m_view.MaxX() / 2, scale, out);
    return;
  }
  const ShownRange left = CurrentRange();
  if (!m_view.ZoomY(y, scale, out)) {
    return;
  }
  PushRange(left);
  m_bStoredRange = false;
  Repaint();
}

void CCurve::MoveYRange(double share) {
  const ShownRange left = CurrentRange();
  if (!m_view.MoveY(share)) {
    return;
  }
  PushRange(left);
  m_bStoredRange = false;
  Repaint();
}

// Stepping by keys goes to a mark only in the mark's own column, so that it passes over
// the columns beside it.
void CCurve::MoveTrace(int columns) {
  if (width() <= 0) {
    return;
  }
  const QPoint from = m_ptMouse.value_or(rect().center());
  m_bKeyTrace = true;
  OnMouseMove(QPoint(std::clamp(from.x() + columns, 0, width() - 1), from.y()));
  m_bKeyTrace = false;
}

void CCurve::ResetRange() {
  if (m_bStoredRange) {
    return;
  }
  PushRange(CurrentRange());
  LoadRange();
  Repaint();
}

void CCurve::PreviousRange() {
  if (m_vHistory.empty()) {
    return;
  }
  const ShownRange range = m_vHistory.back();
  m_vHistory.pop_back();
  m_view.RestoreRange(range.range);
  m_bStoredRange = range.stored;
  Repaint();
}

void CCurve::OnMouseWheel(int notches, QPoint position, Qt::KeyboardModifiers modifiers) {
  if (m_bCapture || m_bPanning || notches == 0) {
    return;
  }
  const double scale = std::pow(kZoomStep, std::abs(notches));
  if (modifiers & Qt::ShiftModifier) {
    MoveYRange(0.1 * notches);
  } else if (modifiers & Qt::ControlModifier) {
    ZoomYAround(m_view.YAt(position.y(), height()), scale, notches < 0);
  } else {
    ZoomAround(m_view.XAt(position.x(), width()), scale, notches < 0);
  }
}

void CCurve::OnMButtonDown(QPoint position) {
  if (m_bCapture) {
    return;
  }
  m_bPanning = true;
  m_bPanPushed = false;
  m_ptPanStart = position;
  m_panStart = CurrentRange();
}

// The x under the cursor when the button went down stays under the cursor. The range is
// set here and painted by the readout's repaint that follows, so each move paints once.
// The range of the press goes into the history once, at the first move that changes it.
void CCurve::OnMButtonMove(QPoint position) {
  const int width = this->width();
  if (width <= 0) {
    return;
  }
  const CPlotView::Range& start = m_panStart.range;
  const double shift = (start.maxX - start.minX) * (position.x() - m_ptPanStart.x()) / width;
  const double minX = start.minX - shift;
  const double maxX = start.maxX - shift;
  if (!std::isfinite(minX) || !std::isfinite(maxX) ||
      (minX == m_view.MinX() && maxX == m_view.MaxX())) {
    return;
  }
  if (!m_bPanPushed) {
    PushRange(m_panStart);
    m_bPanPushed = true;
  }
  m_view.SetXRange(minX, maxX, false);
  InkStepwise();
  m_bStoredRange = false;
  InvalidateRect(rect());
}

// A drag that ends where it began leaves the history as it was.
void CCurve::OnMButtonUp() {
  if (!m_bPanning) {
    return;
  }
  m_bPanning = false;
  if (m_bPanPushed && !m_vHistory.empty() && m_view.MinX() == m_panStart.range.minX &&
      m_view.MaxX() == m_panStart.range.maxX) {
    m_vHistory.pop_back();
    m_bStoredRange = m_panStart.stored;
  }
  m_bPanPushed = false;
}

std::unique_ptr<QMenu> CCurve::BuildContextMenu() const {
  auto popup = std::make_unique<QMenu>();
  QMenu* functions = popup->addMenu("&Function");
  for (int entry = 1; entry < kFunctionCount; ++entry) {
    QAction* action = functions->addAction(QString::fromStdString(FunctionOfX(entry)));
    action->setData(kFirstFunctionCommand + entry - 1);
  }
  for (const PlotActionDeclaration& row : PlotActions()) {
    if (row.command == 0) {
      continue;
    }
    if (row.separatorBefore) {
      popup->addSeparator();
    }
    if (row.action == PlotAction::kTaylorOrder) {
      QMenu* orders = popup->addMenu(QString::fromStdString(MenuTextOf(row)));
      for (int order = 0; order <= kMaxTaylorOrder; ++order) {
        QAction* item = orders->addAction(QStringLiteral("Order %1").arg(order));
        item->setData(kFirstTaylorOrderCommand + order);
        item->setCheckable(true);
        item->setChecked(order == m_nTaylorOrder);
      }
      continue;
    }
    QAction* action = popup->addAction(QString::fromStdString(MenuTextOf(row)));
    action->setData(row.command);
    if (!row.profileName.empty()) {
      action->setCheckable(true);
      action->setChecked(SwitchOn(row.action));
    }
    action->setEnabled(ActionEnabled(row.action));
  }
  return popup;
}

void CCurve::OnRButtonDown(QPoint screenPosition) {
  m_ptMenu = mapFromGlobal(screenPosition);
  const std::unique_ptr<QMenu> popup = BuildContextMenu();
  popup->ensurePolished();
  // Right-aligned to the cursor.
  const QPoint corner(screenPosition.x() - popup->sizeHint().width(), screenPosition.y());
  if (QAction* chosen = popup->exec(corner); chosen != nullptr) {
    OnCommand(chosen->data().toInt());
  }
}

void CCurve::OnCommand(int command) {
  if (command >= kFirstFunctionCommand && command <= kLastFunctionCommand) {
    OnFunction(command);
  } else if (command >= kFirstTaylorOrderCommand && command <= kLastTaylorOrderCommand) {
    SetTaylorOrder(command - kFirstTaylorOrderCommand);
  } else if (const PlotActionDeclaration* row = DeclarationOfCommand(command)) {
    RunAction(row->action);
  }
}

bool CCurve::SwitchOn(PlotAction action) const {
  switch (action) {
    case PlotAction::kModernDrawing:
      return m_view.Modern();
    case PlotAction::kSecondDerivative:
      return m_view.SecondDerivative();
    case PlotAction::kTrace:
      return m_bTrace;
    case PlotAction::kMarkPoints:
      return m_view.MarkPoints();
    case PlotAction::kEqualAxes:
      return m_view.EqualAxes();
    case PlotAction::kOptions:
    case PlotAction::kResetRange:
    case PlotAction::kPreviousRange:
    case PlotAction::kSaveImage:
    case PlotAction::kCopyImage:
    case PlotAction::kTangentHere:
    case PlotAction::kTaylorHere:
    case PlotAction::kTaylorOrder:
    case PlotAction::kRemoveTaylor:
    case PlotAction::kAddToPlot:
    case PlotAction::kParameters:
    case PlotAction::kCurveSketch:
    case PlotAction::kTableOfValues:
    case PlotAction::kZoomIn:
    case PlotAction::kZoomOut:
    case PlotAction::kZoomYIn:
    case PlotAction::kZoomYOut:
    case PlotAction::kMoveLeft:
    case PlotAction::kMoveRight:
    case PlotAction::kMoveFarLeft:
    case PlotAction::kMoveFarRight:
    case PlotAction::kMoveUp:
    case PlotAction::kMoveDown:
    case PlotAction::kOpenMenu:
      return false;
  }
  return false;
}

bool CCurve::ActionEnabled(PlotAction action) const {
  if (action == PlotAction::kPreviousRange) {
    return HasPreviousRange();
  }
  if (action == PlotAction::kTangentHere || action == PlotAction::kTaylorHere ||
      action == PlotAction::kCurveSketch || action == PlotAction::kTableOfValues) {
    return m_view.ShownFunctions() > 0;
  }
  if (action == PlotAction::kRemoveTaylor) {
    return m_view.Taylor().has_value();
  }
  return true;
}

void CCurve::RunAction(PlotAction action) {
  const double minX = m_view.MinX();
  const double maxX = m_view.MaxX();
  const double middle = minX / 2 + maxX / 2;
  const double tenth = (maxX - minX) / 10;
  switch (action) {
    case PlotAction::kOptions:
      OnOptions();
      break;
    case PlotAction::kResetRange:
      ResetRange();
      break;
    case PlotAction::kPreviousRange:
      PreviousRange();
      break;
    case PlotAction::kSaveImage:
      OnSaveImage();
      break;
    case PlotAction::kCopyImage:
      OnCopyImage();
      break;
    case PlotAction::kModernDrawing:
      SetModernDrawing(!m_view.Modern());
      UpdateWindow();
      break;
    case PlotAction::kSecondDerivative:
      SetSecondDerivative(!m_view.SecondDerivative());
      UpdateWindow();
      break;
    case PlotAction::kTrace:
      SetTrace(!m_bTrace);
      break;
    case PlotAction::kMarkPoints:
      SetMarkPoints(!m_view.MarkPoints());
      UpdateWindow();
      break;
    case PlotAction::kTangentHere:
      AddTangentAt(m_ptMenu);
      break;
    case PlotAction::kTaylorHere:
      AddTaylorAt(m_ptMenu);
      break;
    case PlotAction::kTaylorOrder:
      break;
    case PlotAction::kRemoveTaylor:
      m_view.ClearTaylor();
      Repaint();
      break;
    case PlotAction::kCurveSketch:
      if (const std::size_t function = ReadTrace(m_view, m_ptMenu, size()).function;
          function < m_view.FunctionCount()) {
        emit SketchRequested(QString::fromStdString(m_view.PreparedText(function)), m_view.MinX(),
                             m_view.MaxX());
      }
      break;
    case PlotAction::kTableOfValues:
      OnTableOfValues(m_ptMenu);
      break;
    case PlotAction::kEqualAxes:
      SetEqualAxes(!m_view.EqualAxes());
      UpdateWindow();
      break;
    case PlotAction::kAddToPlot:
      emit AddToPlotRequested();
      break;
    case PlotAction::kParameters:
      OnParameters();
      break;
    case PlotAction::kZoomIn:
      ZoomAround(middle, kZoomStep, false);
      break;
    case PlotAction::kZoomOut:
      ZoomAround(middle, kZoomStep, true);
      break;
    case PlotAction::kZoomYIn:
    case PlotAction::kZoomYOut:
      ZoomYAround(m_view.MinY() / 2 + m_view.MaxY() / 2, kZoomStep,
                  action == PlotAction::kZoomYOut);
      break;
    case PlotAction::kMoveLeft:
    case PlotAction::kMoveFarLeft:
      if (m_bTrace) {
        MoveTrace(action == PlotAction::kMoveLeft ? -1 : -kFarTraceStep);
      } else {
        MoveRange(minX - tenth, maxX - tenth);
      }
      break;
    case PlotAction::kMoveRight:
    case PlotAction::kMoveFarRight:
      if (m_bTrace) {
        MoveTrace(action == PlotAction::kMoveRight ? 1 : kFarTraceStep);
      } else {
        MoveRange(minX + tenth, maxX + tenth);
      }
      break;
    case PlotAction::kMoveUp:
    case PlotAction::kMoveDown:
      MoveYRange(action == PlotAction::kMoveUp ? 0.1 : -0.1);
      break;
    case PlotAction::kOpenMenu:
      OnRButtonDown(mapToGlobal(QPoint(width() / 2, height() / 2)));
      break;
  }
}

void CCurve::OnFunction(int command) {
  const int entry = command - (kFirstFunctionCommand - 1);
  if (entry < 1 || entry >= kFunctionCount) {
    return;
  }
  ClearExpressions();
  AddExpression(FunctionOfX(entry));
}

// Beside the specified fields, the dialog offers the modern drawing. There a field left
// as the dialog showed it keeps its value exactly (the dialog writes 15 digits), an x range
// entered gets y fitted to it, and a "Max y:" entered is kept exactly, from -Max y to Max y.
void CCurve::OnOptions() {
  COptionsDialog dialog(window());
  dialog.m_dMinX = m_view.MinX();
  dialog.m_dMaxX = m_view.MaxX();
  dialog.m_bDrawLines = m_view.DrawLinesMode();
  dialog.m_dMaxY = m_view.MaxY();
  dialog.m_bModernDrawing = m_view.Modern();
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  const ShownRange left = CurrentRange();
  if (dialog.m_bModernDrawing || m_view.Modern()) {
    const auto edited = [](double entered, double before) {
      double shown = before;
      return !ScanDialogNumber(FormatDialogNumber(before), shown) || entered != shown;
    };
    const bool xEdited =
        edited(dialog.m_dMinX, left.range.minX) || edited(dialog.m_dMaxX, left.range.maxX);
    const bool yEdited = edited(dialog.m_dMaxY, left.range.maxY);
    if (xEdited || yEdited) {
      PushRange(left);
      m_bStoredRange = false;
    }
    const bool wasModern = m_view.Modern();
    m_view.SetModern(dialog.m_bModernDrawing);
    WriteModernDrawing(m_profile, dialog.m_bModernDrawing);
    if (yEdited || (!dialog.m_bModernDrawing && xEdited)) {
      m_view.SetRange(dialog.m_dMinX, dialog.m_dMaxX, dialog.m_dMaxY);
    } else if (xEdited) {
      m_view.SetXRange(dialog.m_dMinX, dialog.m_dMaxX, false);
      m_view.FitY(size());
    } else if (m_view.Modern() != wasModern && m_view.RangeFitted()) {
      m_view.FitY(size());
    }
  } else {
    if (dialog.m_dMinX != m_view.MinX() || dialog.m_dMaxX != m_view.MaxX() ||
        dialog.m_dMaxY != m_view.MaxY()) {
      PushRange(left);
      m_bStoredRange = false;
    }
    m_view.SetRange(dialog.m_dMinX, dialog.m_dMaxX, dialog.m_dMaxY);
  }
  m_view.SetDrawLines(dialog.m_bDrawLines);
  InvalidateRect(rect());
}

void CCurve::OnParameters() {
  CParametersDialog dialog(window());
  dialog.m_vParameters = m_view.Parameters();
  if (dialog.exec() == QDialog::Accepted) {
    SetParameters(dialog.m_vParameters);
  }
}

// PNG or SVG by the chosen filter; the filter's suffix is added to a name without it. The
// dialog opens where the last picture went, at first in the pictures folder.
void CCurve::OnSaveImage() {
  if (m_strImageFolder.isEmpty()) {
    m_strImageFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (m_strImageFolder.isEmpty() || !QDir(m_strImageFolder).exists()) {
      m_strImageFolder = QDir::homePath();
    }
  }
  QFileDialog dialog(window(), "Save image", m_strImageFolder);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({kPngFilter, kSvgFilter});
  dialog.setDefaultSuffix("png");
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    dialog.setDefaultSuffix(filter == kSvgFilter ? "svg" : "png");
  });
  dialog.selectFile("plot.png");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return;
  }
  const bool svg = dialog.selectedNameFilter() == kSvgFilter;
  QString path = dialog.selectedFiles().front();
  const QString suffix = svg ? ".svg" : ".png";
  if (!path.endsWith(suffix, Qt::CaseInsensitive)) {
    path += suffix;
  }
  m_strImageFolder = QFileInfo(path).absolutePath();
  if (!WritePlotImage(m_view, size(), ParentFont(), path,
                      svg ? PlotImageFormat::kSvg : PlotImageFormat::kPng)) {
    QMessageBox::warning(window(), QGuiApplication::applicationDisplayName(),
                         QString("Cannot write %1.").arg(QDir::toNativeSeparators(path)));
  }
}

void CCurve::OnCopyImage() {
  if (!size().isEmpty()) {
    QGuiApplication::clipboard()->setImage(RenderPlotImage(m_view, size(), ParentFont()));
  }
}

void CCurve::paintEvent(QPaintEvent* event) {
  if (!EnsureImage()) {
    return;
  }
  if (!m_rcInvalid.isEmpty()) {
    OnPaint();
  }
  QPainter painter(this);
  const QRect area = event->rect();
  const qreal ratio = m_image.devicePixelRatio();
  painter.drawImage(
      area, m_image,
      QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
  // The focus frame is the screen's alone: the image, pictures and tests stay as drawn.
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), kFocusFrameWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = kFocusFrameWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
  }
}

void CCurve::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void CCurve::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

// The whole window is drawn anew whenever its size changes.
void CCurve::resizeEvent(QResizeEvent*) { InvalidateRect(rect()); }

// While the band or a drag is on, a press of another button is ignored.
void CCurve::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    if (!m_bPanning) {
      OnLButtonDown(event->position().toPoint());
      m_ptTangentPress.reset();
      m_ptTaylorPress.reset();
      const Qt::KeyboardModifiers modifiers = event->modifiers();
      if ((modifiers & Qt::ControlModifier) && (modifiers & Qt::ShiftModifier)) {
        m_ptTaylorPress = event->position().toPoint();
      } else if (modifiers & Qt::ControlModifier) {
        m_ptTangentPress = event->position().toPoint();
      }
    }
  } else if (event->button() == Qt::RightButton) {
    if (!m_bPanning && !m_bCapture) {
      OnRButtonDown(event->globalPosition().toPoint());
    }
  } else if (event->button() == Qt::MiddleButton) {
    if (!m_bPanning) {
      OnMButtonDown(event->position().toPoint());
    }
  }
}

void CCurve::mouseMoveEvent(QMouseEvent* event) {
  if (m_bPanning) {
    OnMButtonMove(event->position().toPoint());
  }
  OnMouseMove(event->position().toPoint());
}

// Ctrl and a left click that drew no band: a tangent where the button went down; a plain
// click on a mark shows its coordinates.
void CCurve::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const bool click = m_bCapture && m_rcBand.left == m_rcBand.right;
    const std::optional<QPoint> tangent = click ? m_ptTangentPress : std::nullopt;
    const std::optional<QPoint> taylor = click ? m_ptTaylorPress : std::nullopt;
    m_ptTangentPress.reset();
    m_ptTaylorPress.reset();
    OnLButtonUp(event->position().toPoint());
    if (tangent) {
      AddTangentAt(*tangent);
    } else if (taylor) {
      AddTaylorAt(*taylor);
    } else if (click) {
      OnMarkClick(QPoint(m_rcBand.left, event->position().toPoint().y()));
    }
  } else if (event->button() == Qt::MiddleButton) {
    OnMButtonUp();
  }
}

// Whole notches only: a touchpad's small steps add up to one. Some systems turn a wheel
// with Shift into a sideways one.
void CCurve::wheelEvent(QWheelEvent* event) {
  event->accept();
  const QPoint angle = event->angleDelta();
  const bool shifted = (event->modifiers() & Qt::ShiftModifier) != 0;
  m_nWheelDelta += shifted && angle.y() == 0 ? angle.x() : angle.y();
  const int notches = m_nWheelDelta / kWheelNotch;
  m_nWheelDelta -= notches * kWheelNotch;
  OnMouseWheel(notches, event->position().toPoint(), event->modifiers());
}

// The keys of the action table; every other key, Ctrl, Alt or Meta with one of those
// included, goes on to the dialog (its shortcuts and mnemonics). While a button drags,
// Escape cancels the drag instead of closing the window, and no other key acts.
void CCurve::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && (m_bCapture || m_bPanning)) {
    OnCancelDrag();
    event->accept();
    return;
  }
  const PlotActionDeclaration* row = m_bCapture || m_bPanning ? nullptr : DeclarationOfKey(*event);
  // Escape takes a Taylor polynomial away; with none it goes on to the dialog.
  if (row != nullptr && row->action == PlotAction::kRemoveTaylor && !m_view.Taylor()) {
    row = nullptr;
  }
  if (row == nullptr) {
    QWidget::keyPressEvent(event);
    return;
  }
  RunAction(row->action);
  event->accept();
}

// The right button opens the menu on its press; this serves the menu key.
void CCurve::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() != QContextMenuEvent::Mouse) {
    OnRButtonDown(mapToGlobal(QPoint(width() / 2, height() / 2)));
  }
}

// A hidden window loses the mouse, so a button-up elsewhere zooms nothing; the band
// left in the image goes with the next paint.
void CCurve::hideEvent(QHideEvent* event) {
  if (m_bCapture) {
    m_bCapture = false;
    InvalidateRect(rect());
  }
  OnMButtonUp();
  QWidget::hideEvent(event);
}

// The legend's full text, where it is cut short or not.
bool CCurve::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    if (!m_rcLegend.isEmpty() && m_rcLegend.contains(help->pos())) {
      QToolTip::showText(help->globalPos(), QString::fromStdString(m_strLegend), this, m_rcLegend);
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace dervala
