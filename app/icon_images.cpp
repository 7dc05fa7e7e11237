/*
 * Renders the SVG icon into an image and whitens a painted icon to look disabled.
 */
#include "icon_images.h"

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QSvgRenderer>

namespace dervala {

QImage DrawIconImage(QSvgRenderer& renderer, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter, QRect(QPoint(0, 0), size));
  return image;
}

void FadeDisabledIcon(QPainter& painter, const QRect& rect) {
  painter.save();
  // This mode keeps the target's alpha, so transparent pixels stay clear instead of turning white.
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.fillRect(rect, QColor(255, 255, 255, 128));
  painter.restore();
}

}  // namespace dervala
