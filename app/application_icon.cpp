#include "application_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>
#include <memory>

namespace dervala {

namespace {

// Draws the SVG at whatever size is asked for, so the icon is sharp at every scale
// without the SVG icon plugin being installed.
class SvgIconEngine : public QIconEngine {
 public:
  explicit SvgIconEngine(std::shared_ptr<QSvgRenderer> renderer)
      : m_renderer(std::move(renderer)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    m_renderer->render(painter, rect);
    if (mode == QIcon::Disabled) {
      painter->save();
      painter->setCompositionMode(QPainter::CompositionMode_SourceAtop);
      painter->fillRect(rect, QColor(255, 255, 255, 128));
      painter->restore();
    }
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    painter.end();
    return QPixmap::fromImage(image);
  }

  QIconEngine* clone() const override { return new SvgIconEngine(m_renderer); }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
  }

 private:
  std::shared_ptr<QSvgRenderer> m_renderer;
};

}  // namespace

QIcon ApplicationIcon() {
  auto renderer = std::make_shared<QSvgRenderer>(QStringLiteral(":/dervala/dervala.svg"));
  if (!renderer->isValid()) {
    return {};
  }
  return QIcon(new SvgIconEngine(std::move(renderer)));
}

}  // namespace dervala
