#include "curve.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "calculate.h"
#include "expression_stack.h"
#include "options_dialog.h"
#include "plot_geometry.h"
#include "plot_image.h"

namespace dervala {

namespace {

constexpr std::string_view kCurveSection = "Options\\Curve";

const QColor kGridColor(224, 224, 224);
const QColor kAxisColor(0, 0, 0);
const QColor kFirstCurveColor(0, 192, 0);
const QColor kLaterCurveColor(255, 0, 0);

// Where a label or line would stand beyond kFarOutside, it is not drawn: nothing there
// shows, and the arithmetic on it stays inside 32 bits.
bool Near(int position) { return position > -kFarOutside && position < kFarOutside; }

// One notch of a mouse wheel in QWheelEvent's eighths of a degree.
constexpr int kWheelNotch = 120;

const QString kPngFilter = QStringLiteral("PNG image (*.png)");
const QString kSvgFilter = QStringLiteral("SVG image (*.svg)");

}  // namespace

CCurve::CCurve(Profile& profile, QWidget* parent) : QWidget(parent), m_profile(profile) {
  if (m_profile.GetProfileInt(kCurveSection, "FirstTime", 1) == 1) {
    m_profile.WriteProfileString(kCurveSection, "MinX", "-20");
    m_profile.WriteProfileString(kCurveSection, "MaxX", "20");
    m_profile.WriteProfileInt(kCurveSection, "DrawLines", 1);
    m_profile.WriteProfileInt(kCurveSection, "FirstTime", 0);
  }
  m_bDrawLines = m_profile.GetProfileInt(kCurveSection, "DrawLines", 1);
  LoadRange();

  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::StrongFocus);
}

CCurve::~CCurve() = default;

void CCurve::LoadRange() {
  m_dMinX = ReadNumber(m_profile.GetProfileString(kCurveSection, "MinX", "-20"));
  m_dMaxX = ReadNumber(m_profile.GetProfileString(kCurveSection, "MaxX", "+20"));
  m_dMaxY = ReadNumber(m_profile.GetProfileString(kCurveSection, "MaxY", "32767"));
  m_bRangeFitted = false;
  m_bStoredRange = true;
}

// A new plot starts with no history: the ranges left belonged to the old one.
void CCurve::ClearExpressions() {
  LoadRange();
  m_vExpressions.clear();
  m_vEvaluators.clear();
  m_vHistory.clear();
  InvalidateRect(rect());
}

void CCurve::AddExpression(const std::string& text) {
  m_vExpressions.push_back(text);
  m_vEvaluators.push_back(
      std::make_unique<Evaluators>(Evaluators{PointEvaluator(text, 6), PointEvaluator(text, 32)}));
  InvalidateRect(rect());
}

void CCurve::SetRange(double minX, double maxX, double maxY) {
  m_dMinX = minX;
  m_dMaxX = maxX;
  m_dMaxY = maxY;
  m_bStoredRange = false;
  InvalidateRect(rect());
}

void CCurve::SetDrawLines(bool drawLines) {
  m_bDrawLines = drawLines ? 1 : 0;
  InvalidateRect(rect());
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

void CCurve::OnPaint() {
  if (!EnsureImage()) {
    return;
  }
  ++m_nPaints;
  const QRect update = m_rcInvalid;
  m_rcInvalid = QRect();
  DeviceContext dc(m_image);
  dc.SetClipRect(update);
  Paint(dc, rect(), update);
  if (m_bCapture) {
    // The band is part of what the screen shows until the button goes up; a partial
    // repaint restores it, so that the next XOR removes exactly what was drawn.
    DrawBand(dc, m_rcBand);
  }
}

void CCurve::Render(DeviceContext& dc, QSize size) {
  const QRect client(QPoint(0, 0), size);
  Paint(dc, client, client);
}

// Fits the range first, so that the grid and the curves of one paint use the same one.
void CCurve::Paint(DeviceContext& dc, const QRect& client, const QRect& update) {
  if (!m_bRangeFitted && !m_vExpressions.empty()) {
    FitRange(client);
  }
  dc.FillRect(update, Qt::white);
  const QFont previous = dc.SelectFont(ParentFont());
  DrawGrid(dc, client);
  DrawCurves(dc, client, update);
  dc.SelectFont(previous);
}

void CCurve::FitRange(const QRect& client) {
  const int width = client.width();
  double first = m_dMinX;
  double last = m_dMaxX;
  double peak = 0;
  bool haveFirst = false;
  bool anyBad = false;
  for (const std::unique_ptr<Evaluators>& evaluators : m_vEvaluators) {
    for (int column = 0; column < width; ++column) {
      const double x = XOfColumn(m_dMinX, m_dMaxX, column, width);
      double value = 0;
      if (evaluators->fitting.EvaluateAt(x, value) < 0 || std::fabs(value) > m_dMaxY) {
        anyBad = true;
        continue;
      }
      if (std::fabs(value) > peak) {
        peak = std::fabs(value) * 4 / 3;
      }
      if (!haveFirst) {
        first = x;
        haveFirst = true;
      } else {
        last = x;
      }
    }
  }
  if (anyBad) {
    const double margin = (last - first) / 10;
    m_dMinX = first - margin;
    m_dMaxX = last + margin;
  }
  m_dMaxY = peak;
  m_bRangeFitted = true;
}

void CCurve::DrawGrid(DeviceContext& dc, const QRect& client) {
  const int width = client.width();
  const int height = client.height();
  m_strFormatX = LabelFormat((m_dMaxX - m_dMinX) / 10);
  m_strFormatY = LabelFormat(m_dMaxY * 2 / 10);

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
    dc.TextOut(*column, height / 2, FormatLabel(m_strFormatX, x));
  }

  const std::optional<int> axisX = ColumnOfX(0, m_dMinX, m_dMaxX, width);
  const bool axisVisible = axisX && Near(*axisX);
  dc.SetTextAlign(kTextAlignBaseline | kTextAlignLeft);
  for (int k = -4; k <= 4; ++k) {
    const int row = (height * k) / 10 + height / 2;
    const double y = ValueOfRow(row, m_dMaxY, height);
    if (k == 0) {
      continue;
    }
    dc.MoveTo(0, row);
    dc.LineTo(width, row);
    if (axisVisible) {
      dc.TextOut(*axisX + 2, row, FormatLabel(m_strFormatY, y));
    }
  }

  dc.SelectPen(Pen{kAxisColor, 1});
  if (axisVisible) {
    dc.MoveTo(*axisX, 0);
    dc.LineTo(*axisX, height);
  }
  dc.MoveTo(0, height / 2);
  dc.LineTo(width, height / 2);
  dc.SelectPen(previous);
}

void CCurve::DrawCurves(DeviceContext& dc, const QRect& client, const QRect& update) {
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
  // enters the rectangle from its right neighbour is drawn too.
  const int firstColumn = update.left();
  const int lastColumn = update.left() + update.width();
  for (std::size_t i = 0; i < m_vEvaluators.size(); ++i) {
    const QColor color = i == 0 ? kFirstCurveColor : kLaterCurveColor;
    const Pen previous = dc.SelectPen(Pen{color, 1});
    const PointEvaluator& evaluator = m_vEvaluators[i]->drawing;
    bool gap = true;
    for (int column = 0; column < width; ++column) {
      if (column < firstColumn || column > lastColumn) {
        gap = true;
        continue;
      }
      double value = 0;
      if (evaluator.EvaluateAt(XOfColumn(m_dMinX, m_dMaxX, column, width), value) < 0) {
        gap = true;
        continue;
      }
      const std::optional<int> row = RowOfValue(value, m_dMaxY, height);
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

std::string CCurve::ReadoutText(QPoint position) const {
  const int width = this->width();
  const int height = this->height();
  const double x = XOfColumn(m_dMinX, m_dMaxX, position.x(), width);
  const double y = ValueOfRow(position.y(), m_dMaxY, height);
  return FormatLabel(m_strFormatX, x) + ", " + FormatLabel(m_strFormatY, y);
}

QRect CCurve::BandArea(const BandRect& band) const {
  const int left = std::clamp(std::min(band.left, band.right), -1, width() + 1);
  const int right = std::clamp(std::max(band.left, band.right), -1, width() + 1);
  return QRect(QPoint(left, 0), QPoint(right, height())).intersected(rect());
}

void CCurve::DrawBand(DeviceContext& dc, const BandRect& band) {
  const RasterOperation previous = dc.SetRasterOperation(RasterOperation::kXor);
  dc.Rectangle(band.left, band.top, band.right, band.bottom);
  dc.SetRasterOperation(previous);
}

void CCurve::OnLButtonDown(QPoint position) {
  m_bCapture = true;
  m_rcBand = BandRect{position.x(), 0, position.x(), height()};
}

void CCurve::OnMouseMove(QPoint position) {
  if (!EnsureImage()) {
    return;
  }
  const std::string text = ReadoutText(position);
  const QFont font = ParentFont();
  QRect area;
  {
    DeviceContext dc(m_image);
    dc.SelectFont(font);
    area = dc.DrawText(text, rect(), true);
  }
  area.setWidth(area.width() * 3 / 2);
  InvalidateRect(area);
  UpdateWindow();

  DeviceContext dc(m_image);
  dc.SetTextColor(Qt::black);
  dc.SetBackgroundTransparent();
  const QFont previous = dc.SelectFont(font);
  dc.DrawText(text, area, false);
  dc.SelectFont(previous);
  QRect shown = area;
  if (m_bCapture) {
    shown |= BandArea(m_rcBand);
    DrawBand(dc, m_rcBand);
    m_rcBand = BandRect{m_rcBand.left, 0, position.x(), height()};
    DrawBand(dc, m_rcBand);
    shown |= BandArea(m_rcBand);
  }
  update(shown);
}

void CCurve::OnLButtonUp(QPoint) {
  if (!m_bCapture) {
    return;
  }
  m_bCapture = false;
  if (EnsureImage()) {
    DeviceContext dc(m_image);
    DrawBand(dc, m_rcBand);
  }
  update(BandArea(m_rcBand));
  const int width = this->width();
  const double x1 = XOfColumn(m_dMinX, m_dMaxX, m_rcBand.left, width);
  const double x2 = XOfColumn(m_dMinX, m_dMaxX, m_rcBand.right, width);
  if (x2 == x1) {
    return;
  }
  PushRange(CurrentRange());
  m_dMinX = std::min(x1, x2);
  m_dMaxX = std::max(x1, x2);
  m_bRangeFitted = false;
  m_bStoredRange = false;
  InvalidateRect(rect());
  UpdateWindow();
}

CCurve::ShownRange CCurve::CurrentRange() const {
  return ShownRange{m_dMinX, m_dMaxX, m_dMaxY, m_bRangeFitted, m_bStoredRange};
}

void CCurve::PushRange(const ShownRange& range) {
  if (m_vHistory.size() == kRangeHistoryDepth) {
    m_vHistory.erase(m_vHistory.begin());
  }
  m_vHistory.push_back(range);
}

// A range that no column can tell apart, or one beyond the doubles, is not zoomed to.
void CCurve::ZoomAround(double x, double scale) {
  const double minX = x - (x - m_dMinX) * scale;
  const double maxX = x + (m_dMaxX - x) * scale;
  if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(maxX - minX) || minX == maxX ||
      (minX == m_dMinX && maxX == m_dMaxX)) {
    return;
  }
  PushRange(CurrentRange());
  m_dMinX = minX;
  m_dMaxX = maxX;
  m_bRangeFitted = false;
  m_bStoredRange = false;
  Repaint();
}

void CCurve::MoveRange(double minX, double maxX) {
  if (!std::isfinite(minX) || !std::isfinite(maxX) || (minX == m_dMinX && maxX == m_dMaxX)) {
    return;
  }
  PushRange(CurrentRange());
  m_dMinX = minX;
  m_dMaxX = maxX;
  m_bStoredRange = false;
  Repaint();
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
  m_dMinX = range.minX;
  m_dMaxX = range.maxX;
  m_dMaxY = range.maxY;
  m_bRangeFitted = range.fitted;
  m_bStoredRange = range.stored;
  Repaint();
}

void CCurve::OnMouseWheel(int notches, QPoint position) {
  if (m_bCapture || m_bPanning || notches == 0) {
    return;
  }
  const double x = XOfColumn(m_dMinX, m_dMaxX, position.x(), width());
  ZoomAround(x, std::pow(kZoomStep, -notches));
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
  const double shift =
      (m_panStart.maxX - m_panStart.minX) * (position.x() - m_ptPanStart.x()) / width;
  const double minX = m_panStart.minX - shift;
  const double maxX = m_panStart.maxX - shift;
  if (!std::isfinite(minX) || !std::isfinite(maxX) || (minX == m_dMinX && maxX == m_dMaxX)) {
    return;
  }
  if (!m_bPanPushed) {
    PushRange(m_panStart);
    m_bPanPushed = true;
  }
  m_dMinX = minX;
  m_dMaxX = maxX;
  m_bStoredRange = false;
  InvalidateRect(rect());
}

// A drag that ends where it began leaves the history as it was.
void CCurve::OnMButtonUp() {
  if (!m_bPanning) {
    return;
  }
  m_bPanning = false;
  if (m_bPanPushed && !m_vHistory.empty() && m_dMinX == m_panStart.minX &&
      m_dMaxX == m_panStart.maxX) {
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
  QAction* options = popup->addAction("&Options ...");
  options->setData(kOptionsCommand);
  popup->addSeparator();
  popup->addAction("Reset range")->setData(kResetRangeCommand);
  QAction* previous = popup->addAction("Previous range");
  previous->setData(kPreviousRangeCommand);
  previous->setEnabled(HasPreviousRange());
  popup->addAction("Save image ...")->setData(kSaveImageCommand);
  popup->addAction("Copy image")->setData(kCopyImageCommand);
  return popup;
}

void CCurve::OnRButtonDown(QPoint screenPosition) {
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
  } else if (command == kOptionsCommand) {
    OnOptions();
  } else if (command == kResetRangeCommand) {
    ResetRange();
  } else if (command == kPreviousRangeCommand) {
    PreviousRange();
  } else if (command == kSaveImageCommand) {
    OnSaveImage();
  } else if (command == kCopyImageCommand) {
    OnCopyImage();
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

void CCurve::OnOptions() {
  COptionsDialog dialog(window());
  dialog.m_dMinX = m_dMinX;
  dialog.m_dMaxX = m_dMaxX;
  dialog.m_bDrawLines = m_bDrawLines;
  dialog.m_dMaxY = m_dMaxY;
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  const ShownRange left = CurrentRange();
  if (dialog.m_dMinX != m_dMinX || dialog.m_dMaxX != m_dMaxX || dialog.m_dMaxY != m_dMaxY) {
    PushRange(left);
    m_bStoredRange = false;
  }
  m_dMinX = dialog.m_dMinX;
  m_dMaxX = dialog.m_dMaxX;
  m_dMaxY = dialog.m_dMaxY;
  m_bDrawLines = dialog.m_bDrawLines;
  InvalidateRect(rect());
}

// PNG or SVG by the chosen filter; the filter's suffix is added to a name without it.
void CCurve::OnSaveImage() {
  static QString folder;
  if (folder.isEmpty()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) {
      folder = QDir::homePath();
    }
  }
  QFileDialog dialog(window(), "Save image", folder);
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
  folder = QFileInfo(path).absolutePath();
  if (!WritePlotImage(*this, size(), path, svg ? PlotImageFormat::kSvg : PlotImageFormat::kPng)) {
    QMessageBox::warning(window(), QGuiApplication::applicationDisplayName(),
                         QString("Cannot write %1.").arg(QDir::toNativeSeparators(path)));
  }
}

void CCurve::OnCopyImage() {
  if (!size().isEmpty()) {
    QGuiApplication::clipboard()->setImage(RenderPlotImage(*this, size()));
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
}

// The whole window is drawn anew whenever its size changes.
void CCurve::resizeEvent(QResizeEvent*) { InvalidateRect(rect()); }

// While the band or a drag is on, a press of another button is ignored.
void CCurve::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    if (!m_bPanning) {
      OnLButtonDown(event->position().toPoint());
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

void CCurve::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    OnLButtonUp(event->position().toPoint());
  } else if (event->button() == Qt::MiddleButton) {
    OnMButtonUp();
  }
}

// Whole notches only: a touchpad's small steps add up to one.
void CCurve::wheelEvent(QWheelEvent* event) {
  event->accept();
  m_nWheelDelta += event->angleDelta().y();
  const int notches = m_nWheelDelta / kWheelNotch;
  m_nWheelDelta -= notches * kWheelNotch;
  OnMouseWheel(notches, event->position().toPoint());
}

// Keys with Ctrl, Alt or Meta go on to the dialog (its shortcuts and mnemonics).
void CCurve::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers other =
      event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (other != Qt::NoModifier || m_bCapture || m_bPanning) {
    QWidget::keyPressEvent(event);
    return;
  }
  const double middle = m_dMinX / 2 + m_dMaxX / 2;
  const double tenth = (m_dMaxX - m_dMinX) / 10;
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:  // "+" without Shift on many keyboards
      ZoomAround(middle, 1 / kZoomStep);
      break;
    case Qt::Key_Minus:
      ZoomAround(middle, kZoomStep);
      break;
    case Qt::Key_Left:
      MoveRange(m_dMinX - tenth, m_dMaxX - tenth);
      break;
    case Qt::Key_Right:
      MoveRange(m_dMinX + tenth, m_dMaxX + tenth);
      break;
    case Qt::Key_Home:
      ResetRange();
      break;
    case Qt::Key_Backspace:
      PreviousRange();
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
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

}  // namespace dervala
