#include "application_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>
#include <memory>

#include "icon_images.h"

namespace dervala {

namespace {

// The SVG, read the first time a size is asked for that the build did not draw.
class IconSvg {
 public:
  QSvgRenderer& Renderer() {
    if (!m_renderer) {
      m_renderer = std::make_unique<QSvgRenderer>(QStringLiteral(":/dervala/dervala.svg"));
    }
    return *m_renderer;
  }

 private:
  std::unique_ptr<QSvgRenderer> m_renderer;
};

// The sizes that the build drew, as images that share the program's own data.
QImage PreparedImage(QSize size) {
  for (const PreparedIconImage& prepared : kPreparedIconImages) {
    if (size == QSize(prepared.size, prepared.size)) {
      return QImage(reinterpret_cast<const uchar*>(prepared.pixels), prepared.size, prepared.size,
                    prepared.size * 4, QImage::Format_ARGB32_Premultiplied);
    }
  }
  return {};
}

// The icon at any size, sharp without the SVG icon plugin: the sizes the window system asks
// for while the window opens as the build drew them, any other drawn from the SVG.
class PreparedIconEngine : public QIconEngine {
 public:
  explicit PreparedIconEngine(std::shared_ptr<IconSvg> svg) : m_svg(std::move(svg)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    m_svg->Renderer().render(painter, rect);
    if (mode == QIcon::Disabled) {
      FadeDisabledIcon(*painter, rect);
    }
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    QImage image = PreparedImage(size);
    if (image.isNull()) {
      image = DrawIconImage(m_svg->Renderer(), size);
    }
    if (mode == QIcon::Disabled) {
      // Drawing into the image copies the program's data first.
      QPainter painter(&image);
      FadeDisabledIcon(painter, image.rect());
    }
    return QPixmap::fromImage(image);
  }

  QIconEngine* clone() const override { return new PreparedIconEngine(m_svg); }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int size : kIconSizes) {
      sizes.append(QSize(size, size));
    }
    return sizes;
  }

 private:
  std::shared_ptr<IconSvg> m_svg;
};

}  // namespace

QIcon ApplicationIcon() { return QIcon(new PreparedIconEngine(std::make_shared<IconSvg>())); }

}  // namespace dervala
