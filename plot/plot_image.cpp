#include "plot_image.h"

#include <QFile>
#include <QSvgGenerator>

#include "curve.h"
#include "device_context.h"

namespace dervala {

namespace {

bool WritePng(CCurve& curve, QSize size, const QString& path) {
  const QImage image = RenderPlotImage(curve, size);
  return !image.isNull() && image.save(path, "PNG");
}

bool WriteSvg(CCurve& curve, QSize size, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return false;
  }
  QSvgGenerator generator;
  generator.setOutputDevice(&file);
  generator.setSize(size);
  generator.setViewBox(QRect(QPoint(0, 0), size));
  generator.setTitle("Dervala");
  // The resolution of an image, so that text has the size it has in a PNG.
  generator.setResolution(QImage(1, 1, QImage::Format_RGB32).logicalDpiX());
  {
    DeviceContext dc(generator, size);
    curve.Render(dc, size);
  }
  file.close();
  return file.error() == QFileDevice::NoError;
}

}  // namespace

QImage RenderPlotImage(CCurve& curve, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  if (image.isNull()) {
    return image;
  }
  {
    DeviceContext dc(image);
    curve.Render(dc, size);
  }
  return image;
}

bool WritePlotImage(CCurve& curve, QSize size, const QString& path, PlotImageFormat format) {
  return format == PlotImageFormat::kSvg ? WriteSvg(curve, size, path)
                                         : WritePng(curve, size, path);
}

}  // namespace dervala
