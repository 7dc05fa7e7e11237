#include "device_context.h"

#include <QFontMetrics>
#include <QImage>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dervala {

namespace {

// Lines are clipped a little outside the target, so their visible part is unchanged.
constexpr int kClipMargin = 4;

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Liang-Barsky: clips the segment to the rectangle; false when nothing of it is inside.
//
// With `exactly`, a segment with both ends beyond one edge is refused outright, an end that
// the clip keeps is the end itself, and the ends are held within the rectangle. A pole's
// values reach 1e30, where the point worked out along the segment keeps no digit across
// the window: (x, -8.6e30) to (x, -1.3e8) came back as a dot at (x, 0), inside the window,
// and (x, -2.8e32) to (x, 7.5e8) as a line that stopped at 0. The smooth line asks for
// this; the thin lines keep the clip they always had.
bool ClipSegment(QLineF& line, const QRectF& box, bool exactly = false) {
  const double x0 = line.x1();
  const double y0 = line.y1();
  if (exactly &&
      ((x0 < box.left() && line.x2() < box.left()) ||
       (x0 > box.right() && line.x2() > box.right()) || (y0 < box.top() && line.y2() < box.top()) ||
       (y0 > box.bottom() && line.y2() > box.bottom()))) {
    return false;
  }
  const double dx = line.x2() - x0;
  const double dy = line.y2() - y0;
  double enter = 0.0;
  double leave = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - box.left(), box.right() - x0, y0 - box.top(), box.bottom() - y0};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) {
        return false;
      }
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
  }
  if (enter > leave) {
    return false;
  }
  if (!exactly) {
    line = QLineF(x0 + enter * dx, y0 + enter * dy, x0 + leave * dx, y0 + leave * dy);
    return true;
  }
  const auto within = [&](QPointF point) {
    return QPointF(std::clamp(point.x(), box.left(), box.right()),
                   std::clamp(point.y(), box.top(), box.bottom()));
  };
  line = QLineF(within(enter == 0 ? line.p1() : QPointF(x0 + enter * dx, y0 + enter * dy)),
                within(leave == 1 ? line.p2() : QPointF(x0 + leave * dx, y0 + leave * dy)));
  return true;
}

// round(numerator / denominator) with halves rounded up; the denominator is positive.
long long RoundedQuotient(long long numerator, long long denominator) {
  const long long twice = 2 * numerator + denominator;
  const long long divisor = 2 * denominator;
  return twice >= 0 ? twice / divisor : -((-twice + divisor - 1) / divisor);
}

}  // namespace

DeviceContext::DeviceContext(QImage& image)
    : m_bRaster(true), m_size(image.deviceIndependentSize().toSize()) {
  m_painter.begin(&image);
  m_font = m_painter.font();
  const qreal ratio = image.devicePixelRatio();
  const QImage::Format format = image.format();
  // Painting holds the image's only copy of its pixels (a copy taken now is a deep one), so
  // the memory stays where it is until the painter ends.
  if (m_painter.isActive() && ratio >= 1 && ratio == std::floor(ratio) &&
      (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
       format == QImage::Format_ARGB32_Premultiplied)) {
    m_pixels = image.bits();
    m_bPremultiplied = format != QImage::Format_ARGB32;
    m_nBytesPerLine = image.bytesPerLine();
    m_nScale = static_cast<int>(ratio);
    m_rcImage = image.rect();
    m_rcPixels = m_rcImage;
  }
}

DeviceContext::DeviceContext(QPaintDevice& device, QSize logicalSize) : m_size(logicalSize) {
  m_painter.begin(&device);
  m_font = m_painter.font();
}

DeviceContext::~DeviceContext() { m_painter.end(); }

void DeviceContext::SetClipRect(const QRect& rect) {
  m_painter.setClipRect(rect);
  if (m_pixels != nullptr) {
    m_rcPixels = QRect(rect.x() * m_nScale, rect.y() * m_nScale, rect.width() * m_nScale,
                       rect.height() * m_nScale)
                     .intersected(m_rcImage);
  }
}

void DeviceContext::FillRect(const QRect& rect, const QColor& color) {
  const QPainter::CompositionMode mode = m_painter.compositionMode();
  m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  m_painter.fillRect(
      rect.intersected(QRect(QPoint(-kClipMargin, -kClipMargin),
                             m_size.grownBy({kClipMargin, kClipMargin, kClipMargin, kClipMargin}))),
      color);
  m_painter.setCompositionMode(mode);
}

QFont DeviceContext::SelectFont(const QFont& font) {
  QFont previous = m_font;
  m_font = font;
  m_painter.setFont(font);
  return previous;
}

Pen DeviceContext::SelectPen(const Pen& pen) {
  Pen previous = m_pen;
  m_pen = pen;
  m_nPenPixel = pen.color.rgba64().toArgb32();
  m_bPenOpaque = pen.color.alpha() == 255;
  if (m_painterPen == PainterPen::kLine) {
    m_painterPen = PainterPen::kNone;
  }
  return previous;
}

QColor DeviceContext::SetTextColor(const QColor& color) {
  QColor previous = m_textColor;
  m_textColor = color;
  if (m_painterPen == PainterPen::kText) {
    m_painterPen = PainterPen::kNone;
  }
  return previous;
}

// Text is always drawn without a background box.
void DeviceContext::SetBackgroundTransparent() { m_painter.setBackgroundMode(Qt::TransparentMode); }

unsigned DeviceContext::SetTextAlign(unsigned flags) {
  const unsigned previous = m_textAlign;
  m_textAlign = flags;
  return previous;
}

RasterOperation DeviceContext::SetRasterOperation(RasterOperation operation) {
  const RasterOperation previous = m_rasterOperation;
  m_rasterOperation = operation;
  const bool raster = m_painter.paintEngine() != nullptr &&
                      m_painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
  if (raster) {
    m_painter.setCompositionMode(operation == RasterOperation::kXor
                                     ? QPainter::RasterOp_SourceXorDestination
                                     : QPainter::CompositionMode_SourceOver);
  }
  return previous;
}

void DeviceContext::UseLinePen() {
  if (m_painterPen != PainterPen::kLine) {
    // On a vector target a flat cap ends the line at its end point, so consecutive lines
    // meet there (images get their lines pixel by pixel, see SetLinePixels).
    m_painter.setPen(QPen(m_pen.color, m_pen.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    m_painterPen = PainterPen::kLine;
  }
}

void DeviceContext::UseTextPen() {
  if (m_painterPen != PainterPen::kText) {
    m_painter.setPen(m_textColor);
    m_painterPen = PainterPen::kText;
  }
}

bool DeviceContext::Visible(int x, int y, int margin) const {
  return x >= -margin && y >= -margin && x <= m_size.width() + margin &&
         y <= m_size.height() + margin;
}

void DeviceContext::MoveTo(int x, int y) { m_position = QPoint(x, y); }

void DeviceContext::LineTo(int x, int y) {
  const QPoint from = m_position;
  m_position = QPoint(x, y);
  if (from == m_position) {
    return;
  }
  const bool near = Visible(from.x(), from.y(), kFarOutside) && Visible(x, y, kFarOutside);
  if (m_bRaster && m_pen.width == 1) {
    if (near) {
      SetLinePixels(from, m_position);
      return;
    }
    // Far out the exact pixels cannot show; the visible stretch is set from the ends of
    // the line clipped a little outside the target, whose end then lies outside too.
    QLineF line(from, m_position);
    const QRectF box(-kClipMargin, -kClipMargin, m_size.width() + 2.0 * kClipMargin,
                     m_size.height() + 2.0 * kClipMargin);
    if (ClipSegment(line, box)) {
      SetLinePixels(line.p1().toPoint(), line.p2().toPoint());
    }
    return;
  }
  UseLinePen();
  // Through the pixels' centres, as the pixels of an image are set.
  QLineF line(QPointF(from) + QPointF(0.5, 0.5), QPointF(m_position) + QPointF(0.5, 0.5));
  if (!near) {
    const QRectF box(-kClipMargin, -kClipMargin, m_size.width() + 2.0 * kClipMargin,
                     m_size.height() + 2.0 * kClipMargin);
    if (!ClipSegment(line, box)) {
      return;
    }
  }
  m_painter.drawLine(line);
}

// Both ends lie within kFarOutside of the target, so every product below fits 64 bits.
// Only the steps within the target (and its margin) are visited, and the pixels of one
// row or column are filled as one run.
void DeviceContext::SetLinePixels(QPoint from, QPoint to) {
  const long long dx = static_cast<long long>(to.x()) - from.x();
  const long long dy = static_cast<long long>(to.y()) - from.y();
  const bool alongX = std::llabs(dx) >= std::llabs(dy);
  const long long steps = alongX ? std::llabs(dx) : std::llabs(dy);
  if (steps == 0) {
    return;
  }
  const long long minor = alongX ? dy : dx;
  const int direction = (alongX ? dx : dy) > 0 ? 1 : -1;
  const int majorStart = alongX ? from.x() : from.y();
  const int minorStart = alongX ? from.y() : from.x();
  const int majorExtent = alongX ? m_size.width() : m_size.height();
  const int minorExtent = alongX ? m_size.height() : m_size.width();

  // The steps whose major coordinate lies within [-kClipMargin, extent + kClipMargin].
  const long long low = -kClipMargin;
  const long long high = static_cast<long long>(majorExtent) + kClipMargin;
  long long first = 0;
  long long last = steps - 1;
  if (direction > 0) {
    first = std::max(first, low - majorStart);
    last = std::min(last, high - majorStart);
  } else {
    first = std::max(first, majorStart - high);
    last = std::min(last, majorStart - low);
  }
  const auto fill = [&](long long runStart, long long runEnd, long long runMinor) {
    if (runMinor < -kClipMargin || runMinor > minorExtent + kClipMargin) {
      return;
    }
    const long long a = majorStart + direction * runStart;
    const long long b = majorStart + direction * runEnd;
    const int lowMajor = static_cast<int>(std::min(a, b));
    const int length = static_cast<int>(std::llabs(b - a)) + 1;
    const int at = static_cast<int>(runMinor);
    FillPixels(alongX ? QRect(lowMajor, at, length, 1) : QRect(at, lowMajor, 1, length),
               m_pen.color, m_nPenPixel, m_bPenOpaque);
  };
  if (first > last) {
    return;
  }
  if (minor == 0) {
    fill(first, last, minorStart);
    return;
  }
  // round(step * minor / steps) is floor((2 step minor + steps) / (2 steps)); from one step
  // to the next the numerator grows by 2 minor, at most the divisor, so the quotient moves
  // by one at most and the remainder says when.
  const long long divisor = 2 * steps;
  long long runStart = first;
  long long runMinor = minorStart + RoundedQuotient(first * minor, steps);
  long long remainder = 2 * first * minor + steps - (runMinor - minorStart) * divisor;
  for (long long step = first + 1; step <= last; ++step) {
    remainder += 2 * minor;
    long long offset = runMinor;
    if (remainder >= divisor) {
      remainder -= divisor;
      ++offset;
    } else if (remainder < 0) {
      remainder += divisor;
      --offset;
    }
    if (offset != runMinor) {
      fill(runStart, step - 1, runMinor);
      runStart = step;
      runMinor = offset;
    }
  }
  fill(runStart, last, runMinor);
}

void DeviceContext::SetPixel(int x, int y, const QColor& color) {
  if (!Visible(x, y, 0)) {
    return;
  }
  // One logical pixel, which a high-density image shows as a square of device pixels.
  FillPixels(QRect(x, y, 1, 1), color, color.rgba64().toArgb32(), color.alpha() == 255);
}

// An opaque colour copied over the image's 32-bit pixels is stored as its premultiplied
// ARGB value, which is what the painter writes for a fill of whole pixels too.
void DeviceContext::FillPixels(const QRect& rect, const QColor& color, quint32 pixel, bool opaque) {
  if (!Direct() || !opaque) {
    m_painter.fillRect(rect, color);
    return;
  }
  // Right and bottom exclusive, in device pixels, within the image and the clip.
  const int left = std::max(rect.x() * m_nScale, m_rcPixels.x());
  const int top = std::max(rect.y() * m_nScale, m_rcPixels.y());
  const int right =
      std::min((rect.x() + rect.width()) * m_nScale, m_rcPixels.x() + m_rcPixels.width());
  const int bottom =
      std::min((rect.y() + rect.height()) * m_nScale, m_rcPixels.y() + m_rcPixels.height());
  for (int y = top; y < bottom; ++y) {
    quint32* line = reinterpret_cast<quint32*>(m_pixels + y * m_nBytesPerLine);
    std::fill(line + left, line + std::max(left, right), pixel);
  }
}

QPoint DeviceContext::TextOrigin(int x, int y, const QString& text) {
  const QFontMetrics metrics = m_painter.fontMetrics();
  int left = x;
  if ((m_textAlign & kTextAlignCenter) != 0) {
    left = x - metrics.horizontalAdvance(text) / 2;
  } else if ((m_textAlign & kTextAlignRight) != 0) {
    left = x - metrics.horizontalAdvance(text);
  }
  int baseline = y + metrics.ascent();
  if ((m_textAlign & kTextAlignBaseline) != 0) {
    baseline = y;
  } else if ((m_textAlign & kTextAlignBottom) != 0) {
    baseline = y - metrics.descent();
  }
  return QPoint(left, baseline);
}

void DeviceContext::TextOut(int x, int y, std::string_view text) {
  if (text.empty() || !Visible(x, y, kFarOutside)) {
    return;
  }
  const QString string = ToQString(text);
  UseTextPen();
  m_painter.drawText(TextOrigin(x, y, string), string);
}

QSize DeviceContext::GetTextExtent(std::string_view text) {
  const QFontMetrics metrics = m_painter.fontMetrics();
  return QSize(metrics.horizontalAdvance(ToQString(text)), metrics.height());
}

void DeviceContext::Rectangle(int left, int top, int right, int bottom) {
  if (left > right) {
    std::swap(left, right);
  }
  if (top > bottom) {
    std::swap(top, bottom);
  }
  const QRect bounds(QPoint(-kClipMargin, -kClipMargin),
                     m_size.grownBy({kClipMargin, kClipMargin, kClipMargin, kClipMargin}));
  const int l = std::clamp(left, bounds.left(), bounds.right() + 1);
  const int t = std::clamp(top, bounds.top(), bounds.bottom() + 1);
  const int r = std::clamp(right, bounds.left(), bounds.right() + 1);
  const int b = std::clamp(bottom, bounds.top(), bounds.bottom() + 1);
  if (right <= left || bottom <= top) {
    return;
  }
  // The outline: a black pen, which XOR leaves unchanged.
  const QColor outline = Qt::black;
  const auto edge = [&](int x0, int y0, int x1, int y1) {
    if (x1 > x0 && y1 > y0) {
      m_painter.fillRect(QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)), outline);
    }
  };
  if (left == l) {
    edge(l, t, l + 1, b);
  }
  if (right == r) {
    edge(r - 1, t, r, b);
  }
  if (top == t) {
    edge(l, t, r, t + 1);
  }
  if (bottom == b) {
    edge(l, b - 1, r, b);
  }
  const int innerLeft = left == l ? l + 1 : l;
  const int innerTop = top == t ? t + 1 : t;
  const int innerRight = right == r ? r - 1 : r;
  const int innerBottom = bottom == b ? b - 1 : b;
  if (innerRight > innerLeft && innerBottom > innerTop) {
    m_painter.fillRect(QRect(QPoint(innerLeft, innerTop), QPoint(innerRight - 1, innerBottom - 1)),
                       Qt::white);
  }
}

QRect DeviceContext::DrawText(std::string_view text, const QRect& rect, bool measure) {
  const QSize extent = GetTextExtent(text);
  if (measure) {
    return QRect(rect.topLeft(), extent);
  }
  if (!text.empty() && Visible(rect.left(), rect.top(), kFarOutside)) {
    m_painter.save();
    m_painter.setClipRect(rect, Qt::IntersectClip);
    UseTextPen();
    m_painter.drawText(QPoint(rect.left(), rect.top() + m_painter.fontMetrics().ascent()),
                       ToQString(text));
    m_painter.restore();
    m_painterPen = PainterPen::kNone;
  }
  return rect;
}

void DeviceContext::DrawSmoothPolyline(const std::vector<QPointF>& points, const QColor& color,
                                       qreal width) {
  if (points.size() < 2) {
    return;
  }
  const double margin = kClipMargin + width;
  const QRectF box(-margin, -margin, m_size.width() + 2 * margin, m_size.height() + 2 * margin);
  // The segments near the target, clipped to it; a segment with an end that is not finite
  // is left out.
  std::vector<QLineF> segments;
  segments.reserve(points.size() - 1);
  for (std::size_t k = 1; k < points.size(); ++k) {
    QLineF segment(points[k - 1], points[k]);
    if (!std::isfinite(segment.x1()) || !std::isfinite(segment.y1()) ||
        !std::isfinite(segment.x2()) || !std::isfinite(segment.y2()) ||
        !ClipSegment(segment, box, true)) {
      continue;
    }
    segments.push_back(segment);
  }
  if (segments.empty()) {
    return;
  }
  if (Direct() && m_nScale == 1 && m_bPremultiplied && color.alpha() == 255) {
    // A 2 px curve across a 1920 pixel window that turns a few hundred times (sin(10*x))
    // costs the painter's stroker ten milliseconds, and its coverage laid here well under one.
    m_stroke.Begin(m_pixels, m_nBytesPerLine, m_rcPixels, width);
    for (const QLineF& segment : segments) {
      m_stroke.AddSegment(segment.p1(), segment.p2());
    }
    m_stroke.Blend(color.rgba());
    return;
  }
  m_painter.save();
  m_painter.setRenderHint(QPainter::Antialiasing, true);
  m_painter.setBrush(Qt::NoBrush);
  // Polylines of a few dozen points with round joins meet seamlessly with their round ends;
  // one that crosses itself thousands of times costs the stroker far more.
  m_painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  constexpr qsizetype kPiece = 32;
  QPolygonF run;
  const auto draw = [&] {
    for (qsizetype first = 0; first + 1 < run.size(); first += kPiece) {
      const qsizetype count = std::min(kPiece + 1, run.size() - first);
      m_painter.drawPolyline(run.constData() + first, static_cast<int>(count));
    }
    run.clear();
  };
  for (const QLineF& segment : segments) {
    if (run.isEmpty() || run.back() != segment.p1()) {
      draw();
      run << segment.p1();
    }
    run << segment.p2();
  }
  draw();
  m_painter.restore();
  m_painterPen = PainterPen::kNone;
}

void DeviceContext::DrawColumnRuns(const std::vector<ColumnRun>& runs, const QColor& color) {
  if (runs.empty()) {
    return;
  }
  const double height = m_size.height();
  if (Direct() && m_bPremultiplied && color.alpha() == 255) {
    const int scale = m_nScale;
    const QRgb rgb = color.rgba();
    for (const ColumnRun& run : runs) {
      const double top = std::max(run.top, -1.0) * scale;
      const double bottom = std::min(run.bottom, height + 1) * scale;
      if (!(top < bottom)) {
        continue;
      }
      const int left = std::max(run.column * scale, m_rcPixels.left());
      const int right = std::min(run.column * scale + scale - 1, m_rcPixels.right());
      const int first = std::max(static_cast<int>(std::floor(top)), m_rcPixels.top());
      const int last = std::min(static_cast<int>(std::ceil(bottom)) - 1, m_rcPixels.bottom());
      // The rows wholly inside take the colour as it is; only the two ends are mixed.
      const int wholeFirst = std::max(static_cast<int>(std::ceil(top)), first);
      const int wholeLast = std::min(static_cast<int>(std::floor(bottom)) - 1, last);
      for (int row = first; row <= last; ++row) {
        if (row == wholeFirst && wholeFirst < wholeLast) {
          for (; row <= wholeLast; ++row) {
            auto* pixels = reinterpret_cast<quint32*>(m_pixels + row * m_nBytesPerLine);
            std::fill(pixels + left, pixels + right + 1, rgb);
          }
          --row;
          continue;
        }
        const double covered =
            std::min(bottom, row + 1.0) - std::max(top, static_cast<double>(row));
        const auto level = static_cast<quint32>(std::lround(std::clamp(covered, 0.0, 1.0) * 255));
        if (level == 0) {
          continue;
        }
        auto* pixels = reinterpret_cast<quint32*>(m_pixels + row * m_nBytesPerLine);
        for (int column = left; column <= right; ++column) {
          pixels[column] = level == 255 ? rgb : MixCoverage(pixels[column], rgb, level);
        }
      }
    }
    return;
  }
  m_painter.save();
  m_painter.setRenderHint(QPainter::Antialiasing, true);
  for (const ColumnRun& run : runs) {
    const double top = std::max(run.top, -1.0);
    const double bottom = std::min(run.bottom, height + 1);
    if (top < bottom) {
      m_painter.fillRect(QRectF(run.column, top, 1, bottom - top), color);
    }
  }
  m_painter.restore();
  m_painterPen = PainterPen::kNone;
}

void DeviceContext::DrawSmoothDots(const std::vector<QPointF>& points, const QColor& color,
                                   qreal diameter) {
  const QRectF box(-diameter, -diameter, m_size.width() + 2 * diameter,
                   m_size.height() + 2 * diameter);
  m_painter.save();
  m_painter.setRenderHint(QPainter::Antialiasing, true);
  m_painter.setPen(Qt::NoPen);
  m_painter.setBrush(color);
  for (const QPointF& point : points) {
    if (box.contains(point)) {
      m_painter.drawEllipse(point, diameter / 2, diameter / 2);
    }
  }
  m_painter.restore();
  m_painterPen = PainterPen::kNone;
}

// On an image the ring is drawn once and copied to each place, at its pixel's centre: a
// jump's dozens of rings cost the painter's stroke once.
void DeviceContext::DrawSmoothRings(const std::vector<QPointF>& points, const QColor& outline,
                                    const QColor& fill, qreal diameter, qreal width) {
  const QRectF box(-diameter, -diameter, m_size.width() + 2 * diameter,
                   m_size.height() + 2 * diameter);
  const qreal radius = (diameter - width) / 2;
  const auto ring = [&](QPainter& painter, QPointF centre) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(outline, width));
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);
  };
  const auto* image = dynamic_cast<const QImage*>(m_painter.device());
  if (image == nullptr) {
    m_painter.save();
    for (const QPointF& point : points) {
      if (box.contains(point)) {
        ring(m_painter, point);
      }
    }
    m_painter.restore();
    m_painterPen = PainterPen::kNone;
    return;
  }
  const int side = static_cast<int>(std::ceil(diameter)) + 2;
  const qreal ratio = image->devicePixelRatio();
  QImage sprite(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
  sprite.setDevicePixelRatio(ratio);
  sprite.fill(Qt::transparent);
  {
    QPainter painter(&sprite);
    ring(painter, QPointF(side / 2.0, side / 2.0));
  }
  for (const QPointF& point : points) {
    if (box.contains(point)) {
      m_painter.drawImage(QPointF(std::floor(point.x()) + 0.5 - side / 2.0,
                                  std::floor(point.y()) + 0.5 - side / 2.0),
                          sprite);
    }
  }
}

// Few at a time (where curves meet), so each is stroked where it stands.
void DeviceContext::DrawSmoothDiamonds(const std::vector<QPointF>& points, const QColor& fill,
                                       const QColor& outline, qreal diagonal, qreal halo) {
  if (points.empty()) {
    return;
  }
  const qreal reach = diagonal / 2;
  const QRectF box(-diagonal, -diagonal, m_size.width() + 2 * diagonal,
                   m_size.height() + 2 * diagonal);
  m_painter.save();
  m_painter.setRenderHint(QPainter::Antialiasing, true);
  m_painter.setPen(QPen(outline, halo, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  m_painter.setBrush(fill);
  for (const QPointF& point : points) {
    if (box.contains(point)) {
      const QPointF corners[] = {point + QPointF(0, -reach), point + QPointF(reach, 0),
                                 point + QPointF(0, reach), point + QPointF(-reach, 0)};
      m_painter.drawPolygon(corners, 4);
    }
  }
  m_painter.restore();
  m_painterPen = PainterPen::kNone;
}

void DeviceContext::DrawDashedColumn(int column, const QColor& color, int dash) {
  if (column < 0 || column >= m_size.width() || dash <= 0) {
    return;
  }
  const quint32 pixel = color.rgba64().toArgb32();
  for (int top = 0; top < m_size.height(); top += 2 * dash) {
    FillPixels(QRect(column, top, 1, dash), color, pixel, color.alpha() == 255);
  }
}

const HaloCache::Halo* HaloCache::Find(const QString& key) const {
  const auto found = m_halos.find(key);
  return found == m_halos.end() ? nullptr : &found->second;
}

// A few labels repeat; a drawing of many different texts starts afresh now and then.
void HaloCache::Keep(const QString& key, Halo halo) {
  constexpr std::size_t kMostHalos = 256;
  if (m_halos.size() >= kMostHalos) {
    m_halos.clear();
  }
  m_halos[key] = std::move(halo);
}

namespace {

// The largest of `from`'s values within `reach` pixels along a row (`across`) or a column.
QImage Widened(const QImage& from, int reach, bool across) {
  QImage to(from.size(), QImage::Format_Alpha8);
  for (int row = 0; row < from.height(); ++row) {
    uchar* out = to.scanLine(row);
    for (int column = 0; column < from.width(); ++column) {
      uchar most = 0;
      for (int step = -reach; step <= reach; ++step) {
        const int c = across ? column + step : column;
        const int r = across ? row : row + step;
        if (c >= 0 && c < from.width() && r >= 0 && r < from.height()) {
          most = std::max(most, from.constScanLine(r)[c]);
        }
      }
      out[column] = most;
    }
  }
  return to;
}

// The halo of `text` in `font` on an image like `like`: the text's coverage drawn into a
// mask and widened by a maximum over a square of the halo's size, which the painter's
// text gives the same pixels every time.
HaloCache::Halo MakeHalo(const QImage& like, const QFont& font, const QString& text,
                         const QColor& background, qreal halo) {
  const qreal ratio = like.devicePixelRatio();
  const int margin = static_cast<int>(std::ceil(halo)) + 1;
  const QRect box =
      QFontMetrics(font, &like).boundingRect(text).adjusted(-margin, -margin, margin, margin);
  const QSize pixels = (QSizeF(box.size()) * ratio).toSize();
  if (pixels.isEmpty()) {
    return {};
  }
  QImage mask(pixels, QImage::Format_Alpha8);
  mask.setDevicePixelRatio(ratio);
  mask.setDotsPerMeterX(like.dotsPerMeterX());
  mask.setDotsPerMeterY(like.dotsPerMeterY());
  mask.fill(0);
  {
    QPainter painter(&mask);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(-box.topLeft(), text);
  }
  const int reach = static_cast<int>(std::ceil(halo * ratio));
  const QImage widened = Widened(Widened(mask, reach, true), reach, false);
  QImage ground(pixels, QImage::Format_ARGB32_Premultiplied);
  ground.setDevicePixelRatio(ratio);
  const QRgb colour = background.rgb();
  for (int row = 0; row < ground.height(); ++row) {
    auto* out = reinterpret_cast<QRgb*>(ground.scanLine(row));
    const uchar* cover = widened.constScanLine(row);
    for (int column = 0; column < ground.width(); ++column) {
      const int alpha = cover[column] * background.alpha() / 255;
      out[column] = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha));
    }
  }
  return HaloCache::Halo{ground, box.topLeft()};
}

}  // namespace

// Elsewhere than on an image (SVG) the halo is the glyphs' outlines stroked.
void DeviceContext::TextOutWithHalo(int x, int y, std::string_view text, const QColor& background,
                                    qreal halo, HaloCache* halos) {
  if (text.empty() || !Visible(x, y, kFarOutside)) {
    return;
  }
  const QString string = ToQString(text);
  const QPoint origin = TextOrigin(x, y, string);
  const auto* image = dynamic_cast<const QImage*>(m_painter.device());
  if (image == nullptr) {
    QPainterPath path;
    path.addText(origin, m_painter.font(), string);
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.strokePath(path,
                         QPen(background, 2 * halo, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_painter.fillPath(path, background);
    m_painter.restore();
  } else {
    const QString key = string + QChar(0) + m_painter.font().key() + QChar(0) +
                        QString::number(background.rgba()) + QChar(0) + QString::number(halo) +
                        QChar(0) + QString::number(image->devicePixelRatio());
    const HaloCache::Halo* known = halos != nullptr ? halos->Find(key) : nullptr;
    HaloCache::Halo made;
    if (known == nullptr) {
      made = MakeHalo(*image, m_painter.font(), string, background, halo);
      known = &made;
    }
    if (!known->image.isNull()) {
      m_painter.drawImage(origin + known->offset, known->image);
    }
    if (halos != nullptr && known == &made) {
      halos->Keep(key, std::move(made));
    }
  }
  m_painterPen = PainterPen::kNone;
  UseTextPen();
  m_painter.drawText(origin, string);
}

void DeviceContext::DrawRoundedRect(const QRectF& rect, qreal radius, const QColor& fill,
                                    const QColor& outline) {
  m_painter.save();
  m_painter.setRenderHint(QPainter::Antialiasing, true);
  // An outline that shows nothing is not stroked: the same pixels, for half the work.
  if (outline.alpha() == 0) {
    m_painter.setPen(Qt::NoPen);
  } else {
    m_painter.setPen(QPen(outline, 1));
  }
  m_painter.setBrush(fill);
  m_painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  m_painter.restore();
  m_painterPen = PainterPen::kNone;
}

std::string DeviceContext::ElideText(std::string_view text, int width) {
  return m_painter.fontMetrics()
      .elidedText(ToQString(text), Qt::ElideRight, std::max(0, width))
      .toStdString();
}

int DeviceContext::TextAscent() { return m_painter.fontMetrics().ascent(); }

void DeviceContext::CopyImage(const QImage& source, const QRect& rect) {
  const QPainter::CompositionMode mode = m_painter.compositionMode();
  m_painter.setCompositionMode(QPainter::CompositionMode_Source);
  const qreal ratio = source.devicePixelRatio();
  const QRect area = rect.intersected(QRect(QPoint(0, 0), m_size));
  m_painter.drawImage(
      QRectF(area), source,
      QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
  m_painter.setCompositionMode(mode);
}

}  // namespace dervala
